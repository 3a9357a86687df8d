virelo_add_bench(readdata SOURCES readdata_bench.cpp LIBS virelo_acquisition vx310_block)
add_dependencies(bench_readdata vx310d VX310E)
