tarvello_bench(bench_stock LIBS warehouse core engine schema platform SQLite::SQLite3)
