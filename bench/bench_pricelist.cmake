tarvello_bench(bench_pricelist LIBS pricelistimport engine schema platform SQLite::SQLite3)
