tarvello_fuzz(fuzz_archive LIBS archive)
