# gzip_file(FILE VARIABLE): FILE.gz, made by the build beside FILE, for installing where Debian
# wants files compressed; VARIABLE is set to its path. gzip -n leaves the name and time stamp out,
# so every build makes the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
function(gzip_file file variable)
  add_custom_command(OUTPUT ${file}.gz COMMAND ${GZIP_PROGRAM} -9nkf ${file} DEPENDS ${file}
                     VERBATIM)
  get_filename_component(name ${file} NAME)
  add_custom_target(gzip_${name} ALL DEPENDS ${file}.gz)
  set(${variable} ${file}.gz PARENT_SCOPE)
endfunction()
