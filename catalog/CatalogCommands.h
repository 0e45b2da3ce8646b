#pragma once

#include "catalog/CatalogHost.h"

#include <QObject>

#include <memory>

class QDialog;

namespace shell {
class TFListaTab;
class TFTarvello;
} // namespace shell

namespace catalog {

class CatalogTree;

// The main window's "Tabelle" commands: each opens the list of a master
// table in edit mode with its record card ("Associazioni" opens the prefix
// editor). Lives as a child of the main window.
class CatalogCommands : public QObject {
    Q_OBJECT
public:
    explicit CatalogCommands(shell::TFTarvello &window);
    ~CatalogCommands() override;

    CatalogHost &host() { return m_host; }
    CatalogTree *tree() const { return m_tree; }

public Q_SLOTS:
    void TabellaMagazzinoExecute();
    void TabellaClientiExecute();
    void TabellaFornitoriExecute();
    void TabellaPagamentiExecute();
    void TabellaPromozioniExecute();
    void TabellaScontiRicarichiExtraExecute();
    void TabellaAgentiExecute();
    void TabellaBancheExecute();
    void TabellaCodiciIvaExecute();
    void TabellaAssociazioniExecute();
    void TabellaListiniExecute();
    // "Stampa listino" of the File menu.
    void FileStampaListinoExecute();

private:
    // What a "Tabelle" command sets on its list window.
    struct ListSpec {
        QString caption;
        engine::Table *table = nullptr;
        QStringList columns, titles;
        QString keyIndex, keyField, secondIndex, secondField;
        QString report;
        QString filter;
        bool keepOpen = false;
        bool askCode = true;
        // Columns of amounts of money (two decimals, thousands separators)
        // and of unit prices (two to four decimals, thousands separators).
        QStringList money, prices;
    };
    void showList(const ListSpec &spec, QDialog &card, shell::TFListaTab *list = nullptr);

    shell::TFTarvello &m_window;
    CatalogHost m_host;
    CatalogTree *m_tree = nullptr;
};

} // namespace catalog
