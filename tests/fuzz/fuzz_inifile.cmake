tarvello_fuzz(fuzz_inifile LIBS platform)
