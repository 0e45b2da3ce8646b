tarvello_bench(bench_catalog LIBS engine schema platform SQLite::SQLite3)
