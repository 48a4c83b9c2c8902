# Cross build for s390x (see linux-gnu-cross.cmake).
set(CROSS_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
