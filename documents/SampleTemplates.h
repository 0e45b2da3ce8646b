#pragma once

namespace engine {
class Database;
}

namespace documents {

// The sample company's own data (name, address, VAT number, fiscal code, SIA
// code and its bank account, with that bank's row) and a print template for
// every sample document type: the template shipped beside the programs, named
// by its bare file name so that it is found in the program folder wherever
// the programs are installed. Runs inside the sample's fill.
void FillSampleCompanyAndTemplates(engine::Database &db);

// The template the sample's document types print with.
inline constexpr const char *SampleDocumentTemplate = "Documento.rtm";

} // namespace documents
