#pragma once

// The main window with its document and catalogue commands on the sample
// company (see DocumentsFixture), started without a document.

#include "catalog/CatalogCommands.h"
#include "tests/documents/DocumentsFixture.h"

class WindowFixture : public DocumentsFixture {
protected:
    shell::TFTarvello &startCatalog()
    {
        // The start-up asks for a first document: left without one.
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        shell::TFTarvello &w = start();
        catalogue = new catalog::CatalogCommands(w);
        catalogue->host().runModal = [this](QDialog &d) { return runDialog(d); };
        answers.clear();
        return w;
    }
    catalog::CatalogCommands *catalogue = nullptr;
};
