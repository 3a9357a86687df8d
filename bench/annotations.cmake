virelo_add_bench(annotations SOURCES annotations_bench.cpp LIBS virelo_annotations SQLite::SQLite3)
