tarvello_fuzz(fuzz_csvstream LIBS engine schema platform)
