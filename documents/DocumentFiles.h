#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace documents {

class DocumentCommands;

// The open document's files: the exchange files that carry a document to
// another installation ("Esporta documento", "Importa documento"), the
// work-block files ("Salva come blocco", "Inserisci blocco"), and the import
// of an exchange file set as a new stored document. Made by the document
// commands; it also lends them to the print commands (header form,
// recalculation, read-only rule).
class DocumentFiles : public QObject {
    Q_OBJECT
public:
    explicit DocumentFiles(DocumentCommands &commands);

    // Chooses a file to write (title, filter, default suffix); none when
    // cancelled. A Qt file dialog unless a test sets it.
    std::function<std::optional<QString>(const QString &, const QString &, const QString &)> chooseSaveFile;

    // Writes the open document as the three exchange files of a base name
    // (the name without its extension): ".es1" with the window's caption,
    // " (Testata).txt" and " (Dettaglio).txt". False when a file failed.
    bool ExportDocument(const QString &fileName);
    // Overwrites the open document's header fields and replaces its lines with
    // those of an exchange file set; the stored lines go at the next save.
    // A damaged file changes nothing and says where it is damaged.
    bool ImportIntoCurrentDocument(const QString &fileName);
    // Stores a new document from the file set of a prefix (a bare prefix is
    // read from the program folder), in one transaction with its stock
    // movements; a type given numbers it as the next of that type in the
    // working year. Its internal number; -1 when nothing was stored.
    qint64 ImportDocumentFiles(const QString &prefix, const QString &type, bool copyCustomer);
    // Shows a block file in the preview; true when the user chose "Importa".
    bool PreviewWorkBlock(const QString &fileName, const QString &extension);

public Q_SLOTS:
    void FileEsportaExecute();
    void FileImportaExecute();
    void FileSalvaBloccoExecute();
    void InserisciBloccoExecute();

private:
    bool haveDocument();
    std::optional<QString> chooseOpen(const QString &title, const QString &filter, const QString &suffix);

    DocumentCommands &m_commands;
};

} // namespace documents
