#pragma once

#include <QObject>

#include <functional>

class QAction;

namespace documents {

class DocumentCommands;
struct Host;

// The main window's commands that bring lines into the open document from
// elsewhere ("Inserisci documento", "Inserisci tutti i documenti",
// "Inserisci file PR4", "Inserimento veloce", "Commento lungo") and the line
// tools that change many lines at once (the "Fissa" commands) or re-source
// one line ("Proprietà connessione"). Made by the document commands, which
// own it.
class LineCommands : public QObject {
    Q_OBJECT
public:
    explicit LineCommands(DocumentCommands &commands);
    ~LineCommands() override;

public Q_SLOTS:
    void InserisciDocumentoExecute();
    void InserisciTuttiDocumentiExecute();
    void InserisciFilePR4Execute();
    void DocumentoInserimentoVeloceExecute();
    void DocumentoCommentoLungoExecute();
    void DocumentoFissaPrezziExecute();
    void DocumentoFissaIvaExecute();
    void DocumentoFissaScontiRicarichiRigaExecute();
    void DocumentoFissaCommessaExecute();
    void DocumentoFissaCausaleContabileExecute();
    void DocumentoProprietaConnessioneExecute();
    // Every supplier-list line whose article has a connected warehouse article
    // becomes that article's line.
    void DocumentoAssociaConnessioniExecute();

private:
    QAction *action(const char *name) const;
    void wire(const char *name, void (LineCommands::*slot)());
    // An open document that may be changed (the read-only rule says why not).
    bool canChange();
    void importDocuments(int mode);
    void markChanged();

    DocumentCommands &m_commands;
    Host &m_host;
};

} // namespace documents
