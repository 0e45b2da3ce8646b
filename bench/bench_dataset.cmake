tarvello_bench(bench_dataset LIBS engine schema platform SQLite::SQLite3)
