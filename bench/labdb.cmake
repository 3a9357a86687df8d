# The lab's shared annotations: the benchmark starts a PostgreSQL server of
# its own with the tests' helper.
add_library(virelo_bench_postgres STATIC
  ${PROJECT_SOURCE_DIR}/tests/labdb/test_postgres_server.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/temp_folder.cpp)
target_include_directories(virelo_bench_postgres PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(virelo_bench_postgres PUBLIC virelo_labdb)
virelo_add_bench(labdb SOURCES labdb_bench.cpp LIBS virelo_bench_postgres virelo_annotations
  virelo_labdb Threads::Threads)
