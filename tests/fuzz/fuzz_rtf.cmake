tarvello_fuzz(fuzz_rtf LIBS reports Qt6::Gui)
