tarvello_fuzz(fuzz_reporttemplate LIBS reports)
