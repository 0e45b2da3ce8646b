tarvello_bench(bench_dataset_csv LIBS engine schema platform)
