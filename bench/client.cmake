# The recorder library as an outside program uses it: nothing of the
# project's code linked, the library loaded from the benchmark's folder.
virelo_add_bench(client_readdata SOURCES client_readdata_bench.cpp LIBS virelo_bench_anchors dl)
add_dependencies(bench_client_readdata vx310d VX310E)
