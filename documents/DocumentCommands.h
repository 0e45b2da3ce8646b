#pragma once

#include "documents/Host.h"

#include <QDate>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;

namespace catalog {
struct CatalogNodeData;
}
namespace core {
class Stock;
class StockMoveAcrossYears;
}
namespace engine {
class DataSource;
class Dataset;
} // namespace engine

namespace documents {

class LinesGrid;
struct DocumentType;

// The open document's commands of the main window: creating, opening,
// saving, deleting, re-heading, protecting and transforming the document;
// its lines (the lines grid, the line editor, insertion of articles and
// comments, copy and paste, folding); the calculation commands and the
// running total. Made once for the main window after its modules: it wires
// the window's document actions, its lines grid and the start-up's
// first-document services.
class DocumentCommands : public QObject {
    Q_OBJECT
public:
    explicit DocumentCommands(shell::TFTarvello &window);
    ~DocumentCommands() override;

    Host &host() { return m_host; }
    shell::TFTarvello &main() { return m_host.main; }
    LinesGrid &linesGrid() { return *m_grid; }

    // --- The document as a whole --------------------------------------------
    bool NewDocumentDialog(const QString &kindFilter = {}, const QString &customer = {},
                           const QString &destinationCustomer = {}, const QString &job = {},
                           const QString &jobDescription = {});
    bool CreateDocument(const DocumentType &type, const QString &year, const QString &customer,
                        const QString &destinationCustomer, const QString &job, const QString &jobDescription,
                        int previous);
    bool OpenDocumentDialog();
    void InsertNoteLines(const QString &type, const QString &customer);
    // True, after the reason was shown, when the open document takes no
    // change: read-only, or (with BloccoDoc) taken over by the due dates or
    // the books.
    bool IsDocumentReadOnly();
    // The same reason, not shown; empty when the document may change.
    QString ReadOnlyReason();
    // Moves the stored lines of the open header by a causal (+1 applies, -1 takes back).
    void ApplyStoredLinesStock(const QString &causal, int sign);
    // The same for the header DocT00 is on now, inside the caller's transaction.
    // Where the document opens its year (or lies before the latest opened
    // one) under the causal taken back or the one applied, the applying
    // counts the stock anew instead.
    void moveStoredLinesStock(const QString &causal, int sign, core::Stock *stock = nullptr);
    // Runs the save question when the document changed; false only when the
    // user asked to save and the save failed. "No" leaves the document
    // changed: whatever replaces it next clears the flag.
    bool SavePrompt();
    // Whether a document is open; without one, says that one is needed first.
    bool DocumentNeeded();
    // The save; true when saved.
    bool SaveDocument();
    // Runs a command's work: an error that escapes it is shown and the program goes on.
    void guarded(const std::function<void()> &work);
    // The header form on the open document in its edit mode; true on OK.
    bool EditHeader();
    // Copies a customer's data into a header in insert or edit state, as a new
    // document takes them (with its payment terms); false when not found.
    bool FillHeaderCustomer(engine::Dataset &header, const QString &customer, bool withIban = false);
    // Puts the headers table on the open document's header; false when it is gone.
    bool PositionHeader();

    // The type chooser; none when cancelled.
    std::optional<DocumentType> chooseType(const QString &caption, const QString &kindFilter,
                                           const QString &excluded, bool showVatInclusive);

    // --- Lines ---------------------------------------------------------------
    bool InsertWarehouseLine(const QString &code, double &line, double quantity);
    bool InsertPriceListLine(const QString &priceList, const QString &code, double &line);
    bool InsertCommentLine(const QString &text, double &line);
    int LineGridColumnIndex(const QString &field) const;
    void TotalizeSelection(bool withBillOfMaterials);
    // Opens the line editor on the current working line (in insert or edit
    // state); true on OK.
    bool EditLine(int maxDescription = 0);
    // The line editor on a line just added (by its RIGA): Cancel removes the
    // line again. True on OK.
    bool EditNewLine(double riga);
    // The price of an article as a new line gets it (converted and VAT form).
    double ArticleLinePrice(double prz, const QString &articleCurrency, const QString &vatCode);

    // --- Totals --------------------------------------------------------------
    double ConvertVatInclusion(const QString &vatCode, bool fromInclusive, bool toInclusive, double amount);
    bool IsEuroDate(const QDate &date);
    void ShowHypotheticalTotal();
    void ShowEffectiveTotal();
    QString TotalText() const;
    QString TotalLabel() const;

    // The lines panel's status bar: panel 0 the total, panel 1 its label.
    QStatusBar *StatusBar1 = nullptr;

public Q_SLOTS:
    void FileNuovoExecute();
    void FileApriExecute();
    void FileSalvaExecute();
    void FileCancellaExecute();
    void FileTestataExecute();
    void FileSolaLetturaExecute();
    void DocumentoTrasformaExecute();
    void DocumentoNuovaRigaExecute();
    void DocumentoModificaRigaExecute();
    void DBGrid1DblClick();
    void DocumentoCancellaRigaExecute();
    void DocumentoCancellaDistintaExecute();
    void DocumentoBloccaSbloccaExecute();
    void DocumentoCopiaRigheExecute();
    void DocumentoIncollaRigheExecute();
    void DocumentoEliminaRigheExecute();
    void TotalizzaSelezioneConDistintaExecute();
    void TotalizzaSelezioneSenzaDistintaExecute();
    void Ripristinagriglia1Click();
    void PopupMenu1Popup();
    // "Vai a": the catalogue's article grids on the current line's article.
    void VaiA1Click();
    void PopupMenu3Popup();
    void CalcoliDocumentoExecute();
    // The save's calculation: the totals of the lines as they stand, no line repriced.
    void CalculateTotals();
    void CalcoliTotalizzaRigheExecute();
    void CalcoliAccorpaDocumentoExecute();
    void VisualizzaCodiceFornitoreExecute();
    // An article dragged onto the lines from an article grid (DBGrid2:
    // supplier articles, DBGrid3: warehouse articles; their current row) or
    // from the catalogue tree (TreeView1: its selected warehouse or supplier
    // article node) becomes a line; a supplier article offers its connection;
    // then the line editor opens on it (cancel removes it).
    void DBGrid1DragDrop(QObject *source);
    // The catalogue tree's pop-up on the "Documenti" branch, by the selected
    // node: the root runs the File commands; a type, year or customer node
    // makes a new document or lists its documents (open or delete mode)
    // with the node's year and customer; a document node opens, deletes or
    // prints that stored document.
    void Nuovodocumento1Click();
    void Apridocumento1Click();
    void Cancelladocumento2Click();
    void Stampadocumento1Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *action(const char *name) const;
    QAction *makeAction(const char *name, const QString &caption, void (DocumentCommands::*slot)());
    void wire(const char *name, void (DocumentCommands::*slot)());
    void buildLinesPanel();
    void buildPopupMenus();
    void wireSession();
    void restoreIdentity(int kind, const QString &type, const QString &description, bool vatInclusive);
    bool runDocumentList(const DocumentType &type, int mode, const QString &year = {}, const QString &customer = {});
    // What follows any new document: "Trasforma documento" by the VAT form,
    // the read-only mark cleared.
    void afterNewDocument();
    void wireTreePopup();
    catalog::CatalogNodeData selectedTreeNode() const;
    static DocumentType nodeType(const catalog::CatalogNodeData &node);
    bool runNodeList(const catalog::CatalogNodeData &node, int mode);
    double nextLineNumber();
    void markChanged();
    void appendLine(const std::function<void(engine::Dataset &)> &fill);
    void copyLine(engine::Dataset &from, engine::Dataset &to, const QStringList &skip);
    QList<qint64> selectedRowIds() const;
    void clearDocumentsNode();
    static bool locateRowid(engine::Dataset &d, qint64 rowid);
    void replaceLinesWithClip(const QStringList &skip, bool keepNumbers);
    // The open document's header fields by name; empty when there is none.
    std::function<QVariant(const char *)> openHeaderValues();
    // Whether documents of the type make due dates (DOC00 SCADENZE).
    bool typeMakesDueDates(const QString &type);
    // The working copy's question before any line is written.
    bool linesMayChange();

    Host m_host;
    // The document whose lines were last found free to change, for the
    // command under way; -1 when none.
    int m_linesFreeFor = -1;
    class LinesGridEditing *m_gridEditing = nullptr;
    std::unique_ptr<LinesGrid> m_grid;
    // The line commands that bring lines in and change many lines at once.
    std::unique_ptr<class LineCommands> m_lineCommands;
    std::unique_ptr<engine::DataSource> m_linesSource;
    QPoint m_dragStart;
    QLabel *m_totalPanel = nullptr;
    QLabel *m_labelPanel = nullptr;
    bool m_selectionMode = false;
    // The lines taken back (sign -1), seen from the years after theirs: the
    // applying (+1) ends it.
    std::unique_ptr<core::StockMoveAcrossYears> m_stockMove;
    qint64 m_stockMoveNumero = -1;
};

} // namespace documents
