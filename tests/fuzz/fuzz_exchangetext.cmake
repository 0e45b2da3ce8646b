tarvello_fuzz(fuzz_exchangetext LIBS core platform)
