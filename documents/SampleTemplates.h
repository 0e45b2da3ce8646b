#pragma once

#include <QString>

#include <utility>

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

// The customer reports' templates, shipped beside the programs, for the
// report names that the report wizard keeps in [Report] of the program
// folder's Tarvello.ini ("Totale al cliente" and "Consegnato al cliente").
inline constexpr std::pair<const char *, const char *> SampleReportTemplates[] = {
    {"Stampa_Totale_Clienti", "Stampa_Totale_Clienti.rtm"},
    {"Consegnato_clienti", "Consegnato_clienti.rtm"},
};

// Names the customer reports' templates in [Report] of the program folder's
// Tarvello.ini by their bare file names, for the reports that have none, so
// that the user's own choices stay. False when the file could not be saved.
bool WriteSampleReportTemplates(const QString &programFolder);

} // namespace documents
