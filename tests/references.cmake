# The plain readings that the tests and the fuzz targets hold the programs to, and the in-memory
# input they feed the reader: one library for both, without GoogleTest (the fuzz build has none).
set(dir ${CMAKE_CURRENT_LIST_DIR})
add_library(test_references STATIC ${dir}/plain_scan.cpp ${dir}/memory_source.cpp
                                   ${dir}/plain_closure.cpp ${dir}/plain_sorted.cpp
                                   ${dir}/plain_counting.cpp)
target_include_directories(test_references PUBLIC ${dir})
target_link_libraries(test_references PUBLIC batch_io tower_block closure_solver sorted_solver
                                             counting_solver)
