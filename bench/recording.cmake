virelo_add_bench(recording SOURCES recording_bench.cpp
  LIBS virelo_wav virelo_analysis virelo_recording)
