virelo_add_bench(export SOURCES export_bench.cpp LIBS virelo_export)
