virelo_add_bench(display SOURCES display_bench.cpp LIBS virelo_traces)
