tarvello_bench(bench_document LIBS core engine schema platform SQLite::SQLite3)
