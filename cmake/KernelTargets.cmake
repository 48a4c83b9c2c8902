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
# __builtin_cpu_supports names them, and the width of the vectors its kernels compute with (32
# bytes where AVX2 is there to carry them, else 16; the AVX-512 target keeps 32 but for the
# counting lanes, see lock_step_lanes.cpp); the run-time check is generated from them, so a
# new target is added here and nowhere else.

option(WITH_AVX512
       "On x86-64, also build the fast kernels for AVX-512 (F, BW, VL), taken where the processor has it"
       ON)

set(KERNEL_TARGETS "")
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  if(WITH_AVX512)
    list(APPEND KERNEL_TARGETS avx512)
    set(KERNEL_TARGET_FLAGS_avx512 -mavx512f -mavx512bw -mavx512vl)
    set(KERNEL_TARGET_VECTOR_BYTES_avx512 32)
    set(KERNEL_TARGET_FEATURES_avx512 avx512f avx512bw avx512vl)
  endif()
  if(WITH_AVX2)
    list(APPEND KERNEL_TARGETS avx2)
    set(KERNEL_TARGET_FLAGS_avx2 -mavx2)
    set(KERNEL_TARGET_VECTOR_BYTES_avx2 32)
    set(KERNEL_TARGET_FEATURES_avx2 avx2)
  endif()
  if(WITH_SSE4_1)
    list(APPEND KERNEL_TARGETS sse4_1)
    set(KERNEL_TARGET_FLAGS_sse4_1 -msse4.1)
    set(KERNEL_TARGET_VECTOR_BYTES_sse4_1 16)
    set(KERNEL_TARGET_FEATURES_sse4_1 sse4.1)
  endif()
endif()
list(APPEND KERNEL_TARGETS baseline)
set(KERNEL_TARGET_FLAGS_baseline "")
set(KERNEL_TARGET_FEATURES_baseline "")
set(KERNEL_TARGET_VECTOR_BYTES_baseline 16)
message(STATUS "Kernel targets: ${KERNEL_TARGETS}")

# The lists for the sources, best first: X(name, "features", vector bytes) per target, the
# features separated by blanks ("" for the baseline), and CHECK("features", test) per target that
# needs any, the test asking the processor for each of them.
set(KERNEL_TARGET_LIST "")
set(KERNEL_TARGET_CHECKS "")
foreach(target IN LISTS KERNEL_TARGETS)
  list(JOIN KERNEL_TARGET_FEATURES_${target} " " features)
  string(APPEND KERNEL_TARGET_LIST
                " X(${target}, \"${features}\", ${KERNEL_TARGET_VECTOR_BYTES_${target}})")
  if(features)
    set(test "")
    foreach(feature IN LISTS KERNEL_TARGET_FEATURES_${target})
      if(test)
        string(APPEND test " && ")
      endif()
      string(APPEND test "__builtin_cpu_supports(\"${feature}\")")
    endforeach()
    string(APPEND KERNEL_TARGET_CHECKS " CHECK(\"${features}\", ${test})")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/kernel_target_list.h.in
               ${PROJECT_BINARY_DIR}/generated/kernel_target_list.h @ONLY)

# add_kernel_library(NAME KERNELS source... SOURCES source... LINK library...): the static
# library NAME holds the KERNELS sources compiled once per kernel target, with that target's flags
# and KERNEL_TARGET set to its name, and the SOURCES (the path tables) compiled once. The calling
# folder and the LINK libraries are public to NAME and seen by every build of the kernels.
function(add_kernel_library name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "KERNELS;SOURCES;LINK")
  set(objects "")
  foreach(target IN LISTS KERNEL_TARGETS)
    add_library(${name}_${target} OBJECT ${ARG_KERNELS})
    # -Wno-psabi: wide vectors passed between functions of one source warn of an ABI change that
    # concerns only calls across sources built for different instruction sets, which never happen.
    target_compile_options(${name}_${target} PRIVATE ${KERNEL_TARGET_FLAGS_${target}} -Wno-psabi)
    target_compile_definitions(
      ${name}_${target} PRIVATE KERNEL_TARGET=${target}
                                KERNEL_VECTOR_BYTES=${KERNEL_TARGET_VECTOR_BYTES_${target}})
    target_include_directories(${name}_${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name}_${target} PRIVATE kernel_targets ${ARG_LINK})
    list(APPEND objects $<TARGET_OBJECTS:${name}_${target}>)
  endforeach()
  add_library(${name} STATIC ${ARG_SOURCES} ${objects})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC kernel_targets ${ARG_LINK})
endfunction()
