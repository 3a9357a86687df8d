# The recorder library as an outside program uses it: nothing of the
# project's code linked, the library loaded from the benchmark's folder.
virelo_add_bench(readdata_client SOURCES readdata_client_bench.cpp LIBS virelo_bench_anchors dl)
add_dependencies(bench_readdata_client vx310d VX310E)
