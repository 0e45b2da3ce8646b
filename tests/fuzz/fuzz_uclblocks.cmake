tarvello_fuzz(fuzz_uclblocks LIBS platform)
