virelo_add_bench(cli SOURCES cli_bench.cpp LIBS virelo_recording virelo_bench_recording)
add_dependencies(bench_cli virelo-cli)
