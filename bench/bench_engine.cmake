tarvello_bench(bench_engine LIBS engine schema platform SQLite::SQLite3)
