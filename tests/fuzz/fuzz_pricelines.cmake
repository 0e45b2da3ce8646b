tarvello_fuzz(fuzz_pricelines LIBS core platform)
# Only the reading of settings and lines, without the import program's forms.
target_sources(fuzz_pricelines PRIVATE
  ${CMAKE_SOURCE_DIR}/pricelistimport/LisSettings.cpp
  ${CMAKE_SOURCE_DIR}/pricelistimport/PriceLineReader.cpp)
