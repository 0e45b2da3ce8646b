tarvello_fuzz(fuzz_sqltranslator LIBS engine schema)
