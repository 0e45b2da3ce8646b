tarvello_bench(bench_doclist LIBS documents core engine schema platform SQLite::SQLite3)
