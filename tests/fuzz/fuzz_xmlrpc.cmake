tarvello_fuzz(fuzz_xmlrpc LIBS platform)
