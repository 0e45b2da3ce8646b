#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace documents {

class DocumentCommands;
struct Host;

// One line of a barcode-quantity file, checked.
struct BarcodeQtyLine {
    int line = 0; // 1-based
    QString barcode;
    double quantity = 0;
};

// Reads a barcode-quantity file: each line a barcode and a quantity (locale
// notation; a decimal comma needs double quotes), separated by a comma or
// blanks. The first bad line gives its message with its line number and no
// lines; `exists` tells whether a barcode belongs to a warehouse article.
struct BarcodeQtyCheck {
    QList<BarcodeQtyLine> lines;
    QString error; // empty when every line is good
};
BarcodeQtyCheck CheckBarcodeQtyFile(const QByteArray &content, const std::function<bool(const QString &)> &exists);

// "Inserimento veloce codice": lines typed one after another by price list,
// supplier prefix and code (or warehouse code or barcode) and quantity, and
// the import of a barcode-quantity file. Stays open until it is cancelled.
class TFIns : public QDialog {
    Q_OBJECT
public:
    TFIns(Host &host, DocumentCommands &commands, QWidget *parent = nullptr);
    ~TFIns() override;

    QComboBox *ComboBox1 = nullptr; // "Listino"
    QLineEdit *Edit2 = nullptr;     // "Sigla prodotto"
    QLineEdit *Edit1 = nullptr;     // "Codice prodotto"
    QLineEdit *Edit3 = nullptr;     // "Qtà"
    QCheckBox *CheckBox1 = nullptr; // "Barcode"
    QPushButton *BitBtn1 = nullptr; // OK
    QPushButton *BitBtn3 = nullptr; // "Importa"
    QPushButton *BitBtn2 = nullptr; // cancel

    // The quantity typed: empty counts as 1; none when it is no number.
    static std::optional<double> QuantityOf(const QString &text);

public Q_SLOTS:
    void BitBtn1Click();
    void BitBtn3Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool isWarehouse() const;
    void updateEnabled();
    // Adds a warehouse line (by code or barcode) with the quantity, through
    // the line editor when asked; false when the article does not exist.
    bool addWarehouseLine(const QString &code, bool byBarcode, double quantity, bool withEditor);
    bool addSupplierLine(double quantity);
    void setQuantity(double riga, double quantity);

    Host &m_host;
    DocumentCommands &m_commands;
    bool m_shown = false;
};

} // namespace documents
