virelo_add_bench(record SOURCES record_bench.cpp LIBS virelo_acquisition Qt6::Core)
add_dependencies(bench_record virelo-cli vx310d VX310E)
target_compile_definitions(bench_record PRIVATE VIRELO_CLI="$<TARGET_FILE:virelo-cli>")
