virelo_add_bench(notes_export SOURCES notes_export_bench.cpp LIBS virelo_export SQLite::SQLite3)
