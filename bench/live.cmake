virelo_add_bench(live SOURCES live_bench.cpp LIBS virelo_acquisition)
add_dependencies(bench_live vx310d VX310E)
