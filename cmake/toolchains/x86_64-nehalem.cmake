# A native x86-64 build whose tests and programs run on an emulated processor without AVX2
# (qemu-x86_64 -cpu Nehalem, package qemu-user): the programs take the paths such a processor
# runs. Named a cross build only so that CMake runs everything through the emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-x86_64 -cpu Nehalem)
# Such a processor never takes the AVX-512 kernels: this build leaves them out, so that its check
# of the kernel targets shows a build without them holds no AVX-512 instruction.
set(WITH_AVX512 OFF CACHE BOOL "")
