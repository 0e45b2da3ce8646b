#pragma once

#include <QDate>
#include <QObject>

#include <functional>
#include <memory>

class QDialog;

namespace shell {
class TFTarvello;
}

namespace warehouse {

class StockRecalc;
struct ToolHost;

// The main window's "Magazzino" commands: the stock recomputations, the
// year-end reset and the stock tools. Lives as a child of the main window.
class WarehouseCommands : public QObject {
    Q_OBJECT
public:
    explicit WarehouseCommands(shell::TFTarvello &window);
    ~WarehouseCommands() override;

    // Runs a tool window modally; exec() unless a test or the screenshot hook replaces it.
    std::function<int(QDialog &)> runModal;

public Q_SLOTS:
    void MagazzinoCalcoloEsistenzeExecute();
    void MagazzinoCalcoloEsistenzeAnnoCorrenteExecute();
    void MagazzinoAzzeramentiExecute();
    void MagazzinoGestioneSottoscorteExecute();
    void MagazzinoCalcoloInventarioExecute();
    void MagazzinoCalcoloStoricoExecute();
    void MagazzinoVerificaEsistenzeDocumentoExecute();

public:
    // What the tool windows use; tests replace its services.
    ToolHost &toolHost() { return *m_tools; }

private:
    // Runs one recomputation with the progress window, then refreshes the article views.
    void run(const std::function<void(StockRecalc &)> &work);
    int exec(QDialog &dialog) const;
    void ensureTools();
    void refreshToolHost();
    void runTool(QDialog &dialog);

    shell::TFTarvello &m_window;
    std::unique_ptr<ToolHost> m_tools;
};

} // namespace warehouse
