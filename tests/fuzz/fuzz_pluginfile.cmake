tarvello_fuzz(fuzz_pluginfile LIBS Qt6::Core)
target_sources(fuzz_pluginfile PRIVATE ${CMAKE_SOURCE_DIR}/plugins/LibraryCheck.cpp)
