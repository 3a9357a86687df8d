virelo_add_bench(marks SOURCES marks_bench.cpp LIBS virelo_app virelo_bench_recording)
