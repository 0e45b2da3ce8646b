tarvello_bench(bench_reports LIBS reports)
