if(TARGET testdataserver OR TARVELLO_TESTS)
  tarvello_bench(bench_gateway LIBS core engine schema platform testdataserver SQLite::SQLite3)
endif()
