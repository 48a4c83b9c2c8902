# Cross build for aarch64 (see linux-gnu-cross.cmake).
set(CROSS_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
