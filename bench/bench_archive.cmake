tarvello_bench(bench_archive LIBS archive ZLIB::ZLIB)
