# The instruction sets the fast kernels are built for, best first, and add_kernel_library, which
# compiles each kernel source once per instruction set.
#
# Every kernel source wraps its code in the namespace KERNEL_TARGET, which the build sets to the
# instruction set's name: the AVX2 build of a function is avx2::f, the baseline build baseline::f,
# so the linker never takes code built for one instruction set for another. At run time each
# family of kernels takes the first of these targets that the processor runs (see
# common/kernel_targets.h). The last target, baseline, is what the compiler builds for by default
# and runs on every processor of the build's kind (SSE2 on x86-64, NEON on aarch64).
#
# A target is its name, its compiler flags, the processor features it needs, as the compiler's
# __builtin_cpu_supports names them, and the width of the vectors each family of kernels computes
# with on it, with flags and features of their own for a family that needs more (kernel_target
# below); the run-time check and every family's table of paths are generated from them, so a new
# target is added here and nowhere else.

include(CMakeDependentOption)
option(WITH_AVX512
       "On x86-64, also build the fast kernels for AVX-512 (F, BW, VL), taken where the processor has it"
       ON)
cmake_dependent_option(WITH_AVX512_VBMI2
  "On x86-64, also build the kernels for AVX-512 with VBMI and VBMI2, the number reader's bulk path among them, taken where the processor has them"
  ON "WITH_AVX512" OFF)
option(WITH_AVX2 "On x86-64, also build the fast kernels for AVX2, taken where the processor has it"
       ON)
option(WITH_SSE4_1
       "On x86-64, also build the fast kernels for SSE4.1, taken where the processor has it" ON)

# kernel_target(NAME FLAGS flag... FEATURES feature... VECTOR_BYTES bytes
#               [FAMILY_VECTOR_BYTES family bytes...]
#               [FAMILY_NEEDS family "flag..." "feature..."...]):
# adds the target NAME after those added before it. VECTOR_BYTES is the width the kernels compute
# with on it, 32 bytes where AVX2 is there to carry them, else 16; FAMILY_VECTOR_BYTES gives the
# kernels of a family (as add_kernel_library names it) a width of their own there; FAMILY_NEEDS
# gives them more flags and processor features (each list one string, separated by blanks), which
# that family's path then needs besides the target's.
set(KERNEL_TARGETS "")
# The families built only for the targets that give them a width of their own: the number
# reader's bulk path, which reads faster than the reader does without it only with AVX-512 VBMI
# and VBMI2 or with AVX2 and BMI1.
set(KERNEL_OPTIONAL_FAMILIES read_ahead)
macro(kernel_target name)
  cmake_parse_arguments(KERNEL_TARGET_ARG "" "VECTOR_BYTES"
                        "FLAGS;FEATURES;FAMILY_VECTOR_BYTES;FAMILY_NEEDS" ${ARGN})
  list(APPEND KERNEL_TARGETS ${name})
  set(KERNEL_TARGET_FLAGS_${name} ${KERNEL_TARGET_ARG_FLAGS})
  set(KERNEL_TARGET_FEATURES_${name} ${KERNEL_TARGET_ARG_FEATURES})
  set(KERNEL_TARGET_VECTOR_BYTES_${name} ${KERNEL_TARGET_ARG_VECTOR_BYTES})
  set(family_widths ${KERNEL_TARGET_ARG_FAMILY_VECTOR_BYTES})
  while(family_widths)
    list(POP_FRONT family_widths family bytes)
    set(KERNEL_TARGET_VECTOR_BYTES_${name}_${family} ${bytes})
  endwhile()
  set(family_needs ${KERNEL_TARGET_ARG_FAMILY_NEEDS})
  while(family_needs)
    list(POP_FRONT family_needs family flags features)
    separate_arguments(KERNEL_TARGET_FLAGS_${name}_${family} UNIX_COMMAND "${flags}")
    separate_arguments(KERNEL_TARGET_FEATURES_${name}_${family} UNIX_COMMAND "${features}")
  endwhile()
endmacro()

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  if(WITH_AVX512_VBMI2)
    # The bulk number reader finds numbers by compressing byte positions (VBMI2), gathers their
    # digits from two registers by one byte permutation (VBMI) and counts them by the leading
    # zeros of 64-bit lanes (CD, which every processor with VBMI2 has); every other kernel is
    # built as for the avx512 target.
    kernel_target(avx512vbmi2
      FLAGS -mavx512f -mavx512bw -mavx512vl -mavx512cd -mavx512vbmi -mavx512vbmi2
      FEATURES avx512f avx512bw avx512vl avx512cd avx512vbmi avx512vbmi2
      VECTOR_BYTES 32
      FAMILY_VECTOR_BYTES lock_step 64 sieve 64 read_ahead 64)
  endif()
  if(WITH_AVX512)
    # 32-byte vectors but for the counting lanes in lock step and the sieve: the tower kernels do
    # not gain from 64-byte ones.
    kernel_target(avx512
      FLAGS -mavx512f -mavx512bw -mavx512vl
      FEATURES avx512f avx512bw avx512vl
      VECTOR_BYTES 32
      FAMILY_VECTOR_BYTES lock_step 64 sieve 64)
  endif()
  if(WITH_AVX2)
    # The bulk number reader counts the trailing zeros of bit masks, of 0 too, with BMI1's tzcnt;
    # without it each count takes a test and a branch, and the reader is about 15% slower. LZCNT
    # would gain it 1% more; it is left out, as clang 14's processor check cannot name it.
    kernel_target(avx2 FLAGS -mavx2 FEATURES avx2 VECTOR_BYTES 32
      FAMILY_VECTOR_BYTES read_ahead 32
      FAMILY_NEEDS read_ahead "-mbmi" "bmi")
  endif()
  if(WITH_SSE4_1)
    kernel_target(sse4_1 FLAGS -msse4.1 FEATURES sse4.1 VECTOR_BYTES 16)
  endif()
endif()
kernel_target(baseline VECTOR_BYTES 16)
message(STATUS "Kernel targets: ${KERNEL_TARGETS}")

# The lists for the sources, best first: X(name, "features", vector bytes) per target, the
# features separated by blanks ("" for the baseline); per optional family, X(name, "features",
# the family's width) per target that builds it; and CHECK("features", test) per target that
# needs any, the test asking the processor for each of them.
set(KERNEL_TARGET_LIST "")
set(KERNEL_TARGET_CHECKS "")
foreach(family IN LISTS KERNEL_OPTIONAL_FAMILIES)
  set(KERNEL_FAMILY_LIST_${family} "")
endforeach()
set(checked_features "")
# Appends to KERNEL_TARGET_CHECKS the check of the features of the list named by features_list,
# once for each set of features.
function(add_kernel_target_check features_list)
  list(JOIN ${features_list} " " features)
  if(NOT features OR features IN_LIST checked_features)
    return()
  endif()
  set(test "")
  foreach(feature IN LISTS ${features_list})
    if(test)
      string(APPEND test " && ")
    endif()
    string(APPEND test "__builtin_cpu_supports(\"${feature}\")")
  endforeach()
  string(APPEND KERNEL_TARGET_CHECKS " CHECK(\"${features}\", ${test})")
  list(APPEND checked_features "${features}")
  set(KERNEL_TARGET_CHECKS "${KERNEL_TARGET_CHECKS}" PARENT_SCOPE)
  set(checked_features "${checked_features}" PARENT_SCOPE)
endfunction()
foreach(target IN LISTS KERNEL_TARGETS)
  list(JOIN KERNEL_TARGET_FEATURES_${target} " " features)
  string(APPEND KERNEL_TARGET_LIST
                " X(${target}, \"${features}\", ${KERNEL_TARGET_VECTOR_BYTES_${target}})")
  add_kernel_target_check(KERNEL_TARGET_FEATURES_${target})
  foreach(family IN LISTS KERNEL_OPTIONAL_FAMILIES)
    if(DEFINED KERNEL_TARGET_VECTOR_BYTES_${target}_${family})
      set(family_features ${KERNEL_TARGET_FEATURES_${target}}
                          ${KERNEL_TARGET_FEATURES_${target}_${family}})
      list(JOIN family_features " " joined)
      string(APPEND KERNEL_FAMILY_LIST_${family}
             " X(${target}, \"${joined}\", ${KERNEL_TARGET_VECTOR_BYTES_${target}_${family}})")
      add_kernel_target_check(family_features)
    endif()
  endforeach()
endforeach()
set(KERNEL_FAMILY_LISTS "")
foreach(family IN LISTS KERNEL_OPTIONAL_FAMILIES)
  string(TOUPPER ${family} name)
  string(APPEND KERNEL_FAMILY_LISTS
         "#define FOR_EACH_${name}_TARGET(X)${KERNEL_FAMILY_LIST_${family}}\n")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/kernel_target_list.h.in
               ${PROJECT_BINARY_DIR}/generated/kernel_target_list.h @ONLY)

# add_kernel_library(NAME [FAMILY family] KERNELS source... SOURCES source... LINK library...):
# the static library NAME holds the KERNELS sources compiled once per kernel target, with that
# target's flags, KERNEL_TARGET set to its name and KERNEL_VECTOR_BYTES to its vector width, and
# the SOURCES (the path tables) compiled once. A source takes the width the target gives its
# family, if it gives one: the family of its KERNEL_FAMILY property, else the library's. The
# kernels of an optional family are built only for the targets that give it a width. The calling
# folder and the LINK libraries are public to NAME and seen by every build of the kernels.
function(add_kernel_library name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "FAMILY" "KERNELS;SOURCES;LINK")
  set(objects "")
  foreach(target IN LISTS KERNEL_TARGETS)
    if(ARG_FAMILY IN_LIST KERNEL_OPTIONAL_FAMILIES
       AND NOT DEFINED KERNEL_TARGET_VECTOR_BYTES_${target}_${ARG_FAMILY})
      continue()
    endif()
    # The sources by the family whose width they take.
    set(groups "")
    foreach(source IN LISTS ARG_KERNELS)
      get_source_file_property(family ${source} KERNEL_FAMILY)
      if(NOT family)
        set(family "${ARG_FAMILY}")
      endif()
      if(NOT family)
        set(family kernels)
      endif()
      list(APPEND groups ${family})
      list(APPEND group_${family} ${source})
    endforeach()
    list(REMOVE_DUPLICATES groups)
    foreach(family IN LISTS groups)
      set(bytes ${KERNEL_TARGET_VECTOR_BYTES_${target}})
      if(DEFINED KERNEL_TARGET_VECTOR_BYTES_${target}_${family})
        set(bytes ${KERNEL_TARGET_VECTOR_BYTES_${target}_${family}})
      endif()
      set(objects_name ${name}_${target}_${family})
      add_library(${objects_name} OBJECT ${group_${family}})
      set(group_${family} "")
      # -Wno-psabi: wide vectors passed between functions of one source warn of an ABI change
      # that concerns only calls across sources built for different instruction sets, which never
      # happen.
      target_compile_options(${objects_name} PRIVATE ${KERNEL_TARGET_FLAGS_${target}}
                                                     ${KERNEL_TARGET_FLAGS_${target}_${family}}
                                                     -Wno-psabi)
      target_compile_definitions(${objects_name} PRIVATE KERNEL_TARGET=${target}
                                                         KERNEL_VECTOR_BYTES=${bytes})
      target_include_directories(${objects_name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
      target_link_libraries(${objects_name} PRIVATE kernel_targets ${ARG_LINK})
      list(APPEND objects $<TARGET_OBJECTS:${objects_name}>)
    endforeach()
  endforeach()
  add_library(${name} STATIC ${ARG_SOURCES} ${objects})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC kernel_targets ${ARG_LINK})
endfunction()
