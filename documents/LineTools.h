#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;

namespace engine {
class Dataset;
}
namespace ui {
class NumberBox;
}

namespace documents {

struct Host;

// The shape the "Fissa" dialogs share: "Dalla riga" and "Alla riga", filled
// with the first and last working line's RIGA, OK and "&Annulla". OK changes
// every working line whose RIGA lies in the range (each line edited and
// posted, so it is marked changed and the running total follows), unless
// the dialog refuses first; the dialog closes either way.
class TFRangeDialog : public QDialog {
    Q_OBJECT
public:
    TFRangeDialog(Host &host, const QString &caption, QWidget *parent = nullptr);

    QSpinBox *SpinEdit1 = nullptr; // "Dalla riga"
    QSpinBox *SpinEdit2 = nullptr; // "Alla riga"
    QPushButton *BitBtn1 = nullptr; // OK
    QPushButton *BitBtn2 = nullptr; // "&Annulla"

    // The lines changed by the last OK.
    int Changed() const { return m_changed; }

public Q_SLOTS:
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;
    // A message when the change is refused; empty to go on.
    virtual QString refusal() { return {}; }
    // What is typed in the window, refused with it open (the focus on the
    // field); empty when it may be taken.
    virtual QString typedRefusal() { return {}; }
    virtual void change(engine::Dataset &line) = 0;
    virtual void afterChange() {}
    // Where the dialog's own controls go, above the range.
    QWidget *body() const { return m_body; }

    Host &m_host;

private:
    QWidget *m_body = nullptr;
    int m_changed = 0;
};

// "Fissa il prezzo": FIX on or off.
class TFFixRighe : public TFRangeDialog {
    Q_OBJECT
public:
    TFFixRighe(Host &host, QWidget *parent = nullptr);
    QRadioButton *RadioFissa = nullptr;
    QRadioButton *RadioTogli = nullptr;

protected:
    void change(engine::Dataset &line) override;
};

// "Fissa la percentuale IVA": the VAT code, and FIX on.
class TFFixIVA : public TFRangeDialog {
    Q_OBJECT
public:
    TFFixIVA(Host &host, QWidget *parent = nullptr);
    QComboBox *ComboIva = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void change(engine::Dataset &line) override;
};

// "Fissa sconti e ricarichi di riga": SCONTO1 and RICARICO.
class TFFixScoRic : public TFRangeDialog {
    Q_OBJECT
public:
    TFFixScoRic(Host &host, QWidget *parent = nullptr);
    ui::NumberBox *EditSconto = nullptr;
    ui::NumberBox *EditRicarico = nullptr;

protected:
    void change(engine::Dataset &line) override;
};

// The range tools that set a code typed in a field or picked with its "..."
// button; the lines they change mark the document changed.
class TFRangeCodeDialog : public TFRangeDialog {
    Q_OBJECT
protected:
    TFRangeCodeDialog(Host &host, const QString &caption, const QString &label, const char *editName,
                      const char *buttonName, int maxLength, QWidget *parent);
    void afterChange() override;

    QLineEdit *m_code = nullptr;
    QPushButton *m_pick = nullptr;
};

// "Fissa riferimento commessa": the job code, refused when the header has one.
class TFFixComm : public TFRangeCodeDialog {
    Q_OBJECT
public:
    TFFixComm(Host &host, QWidget *parent = nullptr);
    QLineEdit *EditCommessa = nullptr;
    QPushButton *BtnCommessa = nullptr;

public Q_SLOTS:
    void CommessaLookup();

protected:
    QString refusal() override;
    void change(engine::Dataset &line) override;
};

// "Fissa contropartita contabile": the counter-account, refused when the
// document has none of its own.
class TFFixCausale : public TFRangeCodeDialog {
    Q_OBJECT
public:
    TFFixCausale(Host &host, QWidget *parent = nullptr);
    QLineEdit *EditConto = nullptr;
    QPushButton *BtnConto = nullptr;

public Q_SLOTS:
    void ContoLookup();

protected:
    QString typedRefusal() override;
    QString refusal() override;
    void change(engine::Dataset &line) override;
};

// "Commento lungo": a memo cut into lines of MaxRiga characters, appended as
// comment lines in upper case.
class TFLongComm : public QDialog {
    Q_OBJECT
public:
    TFLongComm(Host &host, QWidget *parent = nullptr);
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // OK
    QPushButton *BitBtn2 = nullptr; // "Annulla"

    // The memo as its displayed lines: each paragraph word-wrapped at width.
    static QStringList WrapLines(const QString &text, int width);

public Q_SLOTS:
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Host &m_host;
    int m_width = 50;
};

// "Gestione connessioni": the sources of the current working line (its
// warehouse article and the article's connections to supplier lists); OK
// makes the checked one the line's source (LISTEST, CODARTF, CSP), without
// repricing it.
class TFGestConn : public QDialog {
    Q_OBJECT
public:
    TFGestConn(Host &host, QWidget *parent = nullptr);
    QTreeWidget *ListView1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // OK
    QPushButton *BitBtn2 = nullptr; // "Annulla"

public Q_SLOTS:
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Host &m_host;
    bool m_checking = false;
};

} // namespace documents
