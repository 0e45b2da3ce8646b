#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace engine {
class Table;
}

namespace documents {

struct Host;

// A document type as the chooser hands it over.
struct DocumentType {
    QString code;        // DOC
    QString description; // DESCRIZION (without the VAT-inclusive note)
    QString causal;      // CAUSALE, the warehouse causal
    int kind = 0;        // TIPO: -1 sale, 1 purchase, 0 both
    bool vatInclusive = false;
};

// Runs `action` on the stored row of a document type (table DOC00, found by
// its code), opening the table for it when it is closed; nothing runs when
// the type is not stored. A failure is shown to the person.
void withStoredDocumentType(Host &host, const QString &code, const std::function<void(engine::Table &)> &action);

// The document-type list and chooser. Every command that needs a type shows
// it with its own caption; its buttons also add, change and delete types.
class TFormTipi : public QDialog {
    Q_OBJECT
public:
    TFormTipi(Host &host, QWidget *parent = nullptr);

    // Set before showing.
    QString KindFilter;
    QString ExcludedType;
    bool ShowVatInclusive = true;

    // The selected type; none when no item is selected.
    std::optional<DocumentType> Selected() const;
    // Selects the item of a type code (as a click does); false when not listed.
    bool SelectCode(const QString &code);
    // Fills the list again (the chooser does it when shown).
    void FillList();

    QTreeWidget *ListView1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // OK
    QPushButton *BitBtn2 = nullptr; // "&Annulla"
    QPushButton *Aggiungi = nullptr;
    QPushButton *Modifica = nullptr;
    QPushButton *Cancella = nullptr;

public Q_SLOTS:
    void FormShow();
    void AggiungiClick();
    void ModificaClick();
    void CancellaClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    friend class TFScTipi;
    void setItem(QTreeWidgetItem *item, const QString &code, const QString &description, const QString &causal,
                 int kind, bool vatInclusive, const QString &icon);
    void openCard(bool isNew);
    void fitDescriptions();

    Host &m_host;
};

} // namespace documents
