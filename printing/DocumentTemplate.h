#pragma once

#include "reports/ReportLayout.h"

namespace printing {

// The shipped document template (templates/Documento.rtm): an A4 page with
// the customer's address, the document's number and date, the lines, and a
// footer with totals, the VAT table and the instalments. Made here in code so
// that the shipped file can be written again from it.
reports::ReportLayout DefaultDocumentLayout();

} // namespace printing
