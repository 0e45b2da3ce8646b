/*
 * Quick entry of document lines. OK looks up the typed code, either as a warehouse article by code
 * or barcode or as a supplier article by price list, prefix and code, and hands the article to
 * DocumentCommands, which inserts the line into the working document. Importa reads a
 * barcode-quantity file, checks every line with CheckBarcodeQtyFile, and then inserts the lines
 * the same way. Both paths end by showing the hypothetical total and putting focus back on the
 * code box, so the dialog stays open for the next entry. The price list box is filled on the first
 * show, and through isWarehouse it decides which lookup runs and which controls are enabled.
 */
#include "documents/TFIns.h"

#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/WorkingCopy.h"
#include "documents/DocumentCommands.h"
#include "documents/Host.h"
#include "documents/Rows.h"
#include "documents/WorkingLines.h"
#include "engine/SqlStatement.h"
#include "engine/Table.h"
#include "platform/NumberText.h"
#include "platform/UserInteraction.h"
#include "shell/MessageDialog.h"
#include "shell/TFTarvello.h"
#include "ui/DBSupport.h"
#include "ui/FormUtil.h"
#include "ui/TextInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace documents {

namespace {

// First entry of the price list box. Choosing it, in any letter case and with blanks around it,
// switches OK to the Listino lookups and enables the barcode box.
const QString Warehouse = QStringLiteral("MAGAZZINO");

// The items of one line by the comma-text rules: commas and blanks separate
// items, an item holding either is written in double quotes (a quote inside
// doubled).
QStringList CommaTextItems(const QString &line)
{
    QStringList items;
    int i = 0;
    const int n = int(line.size());
    // Every character up to and including a blank counts as a separator, so tabs and other control
    // characters do too.
    auto skipBlanks = [&] {
        while (i < n && line[i] <= QLatin1Char(' '))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        // A quoted item runs to the closing quote and may hold commas and blanks. A doubled quote
        // gives one quote, and a missing closing quote takes the rest of the line.
        if (line[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (line[i] == QLatin1Char('"')) {
                    if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += line[i++];
            }
        } else {
            // An unquoted item stops at the first blank or comma. So "ABC 3" and "ABC,3" both give
            // ABC and 3, while "ABC,1,5" gives three items.
            while (i < n && line[i] > QLatin1Char(' ') && line[i] != QLatin1Char(','))
                item += line[i++];
        }
        items << item;
        skipBlanks();
        // Only one comma is consumed per separator, so "A,,B" yields A, an empty item and B.
        if (i < n && line[i] == QLatin1Char(',')) {
            ++i;
            skipBlanks();
            if (i >= n)
                items << QString(); // a comma at the end leaves an empty item
        }
    }
    return items;
}

// Returns the reading of the first locale that accepts the trimmed text, so the workstation's
// notation wins over the other two whenever it accepts the text.
std::optional<double> NumberOf(const QString &text)
{
    // The workstation's notation first, then the Italian decimal comma, then a point.
    for (const QLocale &locale : {QLocale::system(), QLocale(QLocale::Italian, QLocale::Italy), QLocale::c()}) {
        bool ok = false;
        const double v = locale.toDouble(text.trimmed(), &ok);
        if (ok)
            return v;
    }
    return std::nullopt;
}

} // namespace

BarcodeQtyCheck CheckBarcodeQtyFile(const QByteArray &content, const std::function<bool(const QString &)> &exists)
{
    BarcodeQtyCheck check;
    QStringList errors;
    // Bytes that do not survive a UTF-8 round trip are not valid UTF-8 and are read again as
    // Latin-1, so files in either encoding are accepted.
    QString text = QString::fromUtf8(content);
    if (text.toUtf8() != content)
        text = QString::fromLatin1(content);
    // Windows, Unix and old Mac line ends all split lines, so the line numbers in the messages
    // match what a text editor shows.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // The drop happens only when the text ends in \n. Any other empty line, including one left by
    // a final lone \r, has no items and is reported as a line without code or quantity.
    if (!lines.isEmpty() && lines.last().isEmpty() && text.endsWith(QLatin1Char('\n')))
        lines.removeLast(); // the end of the last line, not a line of its own
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList items = CommaTextItems(lines[i]);
        const QString where = QStringLiteral("Riga %1: ").arg(i + 1);
        // Exactly two items are required. A quantity written with an unquoted decimal comma splits
        // into three items and is refused here.
        if (items.size() != 2) {
            errors << where + QStringLiteral("Attenzione. Riga senza codice o quantità.");
            continue;
        }
        // The number is checked before the barcode, so exists is queried only for lines whose
        // quantity reads. Each bad line gives exactly one message.
        const std::optional<double> quantity = NumberOf(items[1]);
        if (!quantity) {
            errors << where + QStringLiteral("Attenzione. ") + items[1] + QStringLiteral(" non è un numero valido.");
            continue;
        }
        if (!exists(items[0])) {
            errors << where + QStringLiteral("Attenzione. ") + items[0]
                          + QStringLiteral(" non è un codice barcode esistente.");
            continue;
        }
        check.lines.push_back({i + 1, items[0], *quantity});
    }
    // The messages of all bad lines are joined one per line, and any error also drops the good
    // lines, so a file is taken wholly or not at all.
    if (!errors.isEmpty()) {
        check.lines.clear();
        check.error = errors.join(QLatin1Char('\n'));
    }
    return check;
}

// Enter moves from the price list to the prefix and then to the code, and Enter in the code or
// quantity box runs OK, so a line can be entered without the mouse.
TFIns::TFIns(Host &host, DocumentCommands &commands, QWidget *parent)
    : QDialog(parent), m_host(host), m_commands(commands)
{
    setObjectName(QStringLiteral("FIns"));
    setWindowTitle(QStringLiteral("Inserimento veloce codice"));
    auto *g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Listino"), this), 0, 0);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    g->addWidget(ComboBox1, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Sigla prodotto"), this), 0, 1);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    ui::makeUpperCase(Edit2);
    g->addWidget(Edit2, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Codice prodotto"), this), 0, 2);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ui::makeUpperCase(Edit1);
    g->addWidget(Edit1, 1, 2);
    auto *quantityLabel = new QLabel(QStringLiteral("Qtà"), this);
    g->addWidget(quantityLabel, 0, 3);
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    ui::makeNumberEdit(Edit3);
    quantityLabel->setBuddy(Edit3);
    Edit3->setMaximumWidth(80);
    g->addWidget(Edit3, 1, 3);
    CheckBox1 = new QCheckBox(QStringLiteral("Barcode"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    g->addWidget(CheckBox1, 2, 0);
    g->setColumnStretch(2, 1);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn3 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("Importa"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Annulla"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Enter belongs to the edits (next field, or OK), never to a default button.
    for (QPushButton *b : {BitBtn1, BitBtn3, BitBtn2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addLayout(buttons);

    connect(ComboBox1->lineEdit(), &QLineEdit::returnPressed, this, [this] { Edit2->setFocus(); });
    connect(Edit2, &QLineEdit::returnPressed, this, [this] { Edit1->setFocus(); });
    connect(Edit1, &QLineEdit::returnPressed, this, &TFIns::BitBtn1Click);
    connect(Edit3, &QLineEdit::returnPressed, this, &TFIns::BitBtn1Click);
    // The barcode box and Importa follow both the price list choice and the barcode box; see
    // updateEnabled.
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &TFIns::updateEnabled);
    connect(CheckBox1, &QCheckBox::toggled, this, &TFIns::updateEnabled);
    connect(BitBtn1, &QPushButton::clicked, this, &TFIns::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFIns::BitBtn3Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 140);
}

TFIns::~TFIns() = default;

void TFIns::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Shows from the window system are ignored, and so is any show after the first, because
    // m_shown is never cleared in this file; the boxes then keep what they held.
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    ui::FitFormHeight(this);
    ComboBox1->clear();
    ComboBox1->addItem(Warehouse);
    // The lis00 descriptions follow the warehouse entry, trimmed, so index 0 set below selects the
    // warehouse.
    for (const QVariantMap &row : ReadRows(m_host.dati(), engine::SqlStatement(QStringLiteral("SELECT DESCRIZION FROM lis00"))))
        ComboBox1->addItem(row.value(QStringLiteral("DESCRIZION")).toString().trimmed());
    ComboBox1->setCurrentIndex(0);
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    Edit2->setMaxLength(3);  // SIGF
    Edit1->setMaxLength(20); // CODF
    updateEnabled();
    Edit1->setFocus();
}

bool TFIns::isWarehouse() const
{
    // Compared trimmed and upper-cased because the box is editable, so a typed "magazzino " also
    // counts as the warehouse.
    return ComboBox1->currentText().trimmed().toUpper() == Warehouse;
}

void TFIns::updateEnabled()
{
    // Barcode lookups exist only for warehouse articles, and file import goes by barcode, so
    // Importa needs both the warehouse choice and the checked barcode box.
    CheckBox1->setEnabled(isWarehouse());
    BitBtn3->setEnabled(CheckBox1->isChecked() && isWarehouse());
}

std::optional<double> TFIns::QuantityOf(const QString &text)
{
    // An empty box means one piece and skips ReadTypedNumber altogether.
    if (text.trimmed().isEmpty())
        return 1.0;
    return platform::ReadTypedNumber(text);
}

void TFIns::setQuantity(double riga, double quantity)
{
    // The line is found by its RIGA in the working document; a number that is not there leaves
    // everything untouched.
    engine::Table &d = *m_host.tmp().Documento;
    if (!d.locate(QStringLiteral("RIGA"), {riga}))
        return;
    d.edit();
    SetField(d, "QTA", quantity);
    // Totals are recomputed inside the same edit, so the posted record already carries them for
    // the new quantity.
    ComputeLineTotals(m_host, d);
    d.post();
}

bool TFIns::addWarehouseLine(const QString &code, bool byBarcode, double quantity, bool withEditor)
{
    // The typed code is matched against either BARCODE or CODICE of Listino as a bound value; the
    // article's own CODICE is what goes to the insert.
    engine::SqlStatement st(QStringLiteral("SELECT CODICE FROM Listino"));
    st.line(byBarcode ? QStringLiteral("WHERE BARCODE = ") : QStringLiteral("WHERE CODICE = ")).value(code);
    const auto article = ReadRow(m_host.dati(), st);
    // riga receives the new line's number from the insert and is meaningful only when the insert
    // succeeds.
    double riga = -1;
    if (!article || !m_commands.InsertWarehouseLine(article->value(QStringLiteral("CODICE")).toString(), riga, quantity))
        return false;
    // OK passes false here; the file import passes the user's one-by-one answer.
    if (withEditor)
        m_commands.EditNewLine(riga);
    return true;
}

bool TFIns::addSupplierLine(double quantity)
{
    // The supplier article is found in mag00 by list name, prefix and code, each trimmed and
    // upper-cased.
    const QString list = ComboBox1->currentText().trimmed().toUpper();
    engine::SqlStatement st(QStringLiteral("SELECT LISTINO, CODICE FROM mag00"));
    st.line(QStringLiteral("WHERE LISTINO = ")).value(list);
    st.add(QStringLiteral(" AND SIGF = ")).value(Edit2->text().trimmed().toUpper());
    st.add(QStringLiteral(" AND CODF = ")).value(Edit1->text().trimmed().toUpper());
    const auto article = ReadRow(m_host.dati(), st);
    double riga = -1;
    const QString priceList = article ? article->value(QStringLiteral("LISTINO")).toString() : QString();
    const QString code = article ? article->value(QStringLiteral("CODICE")).toString() : QString();
    if (!article || !m_commands.InsertPriceListLine(priceList, code, riga))
        return false;
    // Unlike the warehouse path, the quantity is set after insertion, on the line found by its
    // number.
    setQuantity(riga, quantity);
    engine::Table &d = *m_host.tmp().Documento;
    // When the new line is in the working document, opening the line editor is handed to
    // OfferConnection as a callback; otherwise the editor is opened directly.
    if (d.locate(QStringLiteral("RIGA"), {riga}))
        OfferConnection(m_host, priceList, code, [&] { return m_commands.EditNewLine(riga); });
    else
        m_commands.EditNewLine(riga);
    return true;
}

void TFIns::BitBtn1Click()
{
    // An empty refusal means the text is acceptable; only then is the quantity read.
    const QString refusal = platform::TypedNumberRefusal(ui::fieldCaption(Edit3), Edit3->text());
    const std::optional<double> typed = refusal.isEmpty() ? QuantityOf(Edit3->text()) : std::nullopt;
    if (!typed) {
        ui::showError(m_host.ui(), refusal);
        Edit3->setFocus();
        Edit3->selectAll();
        return;
    }
    const double quantity = *typed;
    // Runs inside runUserAction. A missing article only warns, and the form stays ready for the
    // next code.
    ui::runUserAction(m_host.ui(), [&] {
        const bool found = isWarehouse()
                               ? addWarehouseLine(Edit1->text().trimmed().toUpper(), CheckBox1->isChecked(), quantity,
                                                  false)
                               : addSupplierLine(quantity);
        if (!found)
            m_host.main.ShowWarning(QStringLiteral("Articolo non trovato !!!"));
    });
    // Shown whether or not a line was added. Selecting the code lets the next one overwrite it,
    // while price list, prefix and quantity stay as typed.
    m_commands.ShowHypotheticalTotal();
    Edit1->setFocus();
    Edit1->selectAll();
}

void TFIns::BitBtn3Click()
{
    const std::optional<QString> chosen = m_host.chooseFile(QStringLiteral("Importazione file distinta"),
                                                            QStringLiteral("File di testo (*.txt);;Tutti i files (*)"));
    // A cancelled or empty file choice does nothing.
    if (!chosen || chosen->isEmpty())
        return;
    auto read = [&](QByteArray *content) {
        QFile file(*chosen);
        if (!file.open(QIODevice::ReadOnly)) {
            m_host.main.ShowWarning(QStringLiteral("Impossibile aprire il file ") + *chosen + QStringLiteral("."));
            return false;
        }
        *content = file.readAll();
        return true;
    };
    // Queried for each line during the check, so every barcode is known to exist before anything
    // is inserted.
    auto exists = [&](const QString &barcode) {
        engine::SqlStatement st(QStringLiteral("SELECT CODICE FROM Listino"));
        st.line(QStringLiteral("WHERE BARCODE = ")).value(barcode);
        return ReadRow(m_host.dati(), st).has_value();
    };
    QByteArray content;
    if (!read(&content))
        return;
    const BarcodeQtyCheck check = CheckBarcodeQtyFile(content, exists);
    // All messages appear together, and no line is inserted.
    if (!check.error.isEmpty()) {
        m_host.main.AskQuestion(check.error, shell::mtError, shell::mbOK);
        return;
    }
    // Asked once for the whole file; yes opens the line editor for every inserted line.
    const bool oneByOne = m_host.ui()->askYesNo(QStringLiteral("Confermare inserimenti riga per riga?"));
    ui::runUserAction(m_host.ui(), [&] {
        // A barcode not found at insert time warns, and the next line is still added.
        for (const BarcodeQtyLine &l : check.lines)
            if (!addWarehouseLine(l.barcode, true, l.quantity, oneByOne))
                m_host.main.ShowWarning(QStringLiteral("Articolo non trovato !!!"));
    });
    m_commands.ShowHypotheticalTotal();
    Edit1->setFocus();
}

} // namespace documents
