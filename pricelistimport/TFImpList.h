#pragma once

#include "pricelistimport/LisSettings.h"
#include "pricelistimport/PriceListImport.h"

#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace engine {
class Database;
}
namespace platform {
class IUserInteraction;
}

namespace pricelistimport {

class TWScegliLimiti;

// A file chooser behind an interface, so that tests never wait on a dialog.
class IFileChooser {
public:
    virtual ~IFileChooser() = default;
    // The chosen file; empty when the user cancels.
    virtual QString chooseFile(QWidget *parent, const QString &caption, const QString &start) = 0;
};

// The import form: the supplier's settings, the field grid and the import
// with its progress, counters and "Interrompi".
class TFImpList : public QDialog, public IImportMonitor {
    Q_OBJECT
public:
    // One row of the field grid.
    struct FieldRow {
        QString NomeCampo;
        QString SignificatoCampo;
        int Dal = 0;
        int Al = 0;
        QString Tipo;
        QString VAlDefault;
    };

    TFImpList(engine::Database &db, platform::IUserInteraction &ui, QWidget *parent = nullptr);
    ~TFImpList() override;

    // Set by the start form before showing.
    QString SupplierAbbreviation;
    QString SettingsFile;
    // The program folder's Tarvello.ini (index definitions of the price lists).
    QString ProgramSettingsFile;
    void setFileChooser(IFileChooser *chooser) { m_chooser = chooser; }
    // Where the folder of the last chosen data file is remembered: empty for
    // the user's settings of the suite, else a settings file (tests).
    QString RegistryFile;
    // The folder proposed when the settings name no data file: the folder of
    // the last chosen data file when it still exists, else the home folder.
    QString ProposedFolder() const;

    bool Busy = false;
    bool AbortRequested = false;

    const QList<FieldRow> &fieldRows() const { return m_rows; }
    // Which setting of the form first differs from the file: 251 starting
    // line, 250 data file, 248 thousands separator, 249 decimal separator,
    // r for field row r (1-based), 0 when none does.
    int FirstChangedSetting() const;
    // Asks and writes the changed settings back, or fills the form again from
    // the file when the user declines.
    void SaveChangedSettings();
    // The field definitions as the form holds them.
    QList<FieldDefinition> fieldDefinitions() const;
    const ImportResult &lastResult() const { return m_result; }
    bool detailsShown() const;
    // The field-limits dialog while it is open.
    TWScegliLimiti *limitsDialog() const { return m_limits; }

    // Controls, named as the form's components.
    QPushButton *BitBtn1 = nullptr;   // OK
    QPushButton *BitBtn2 = nullptr;   // Annulla / Abort
    QPushButton *Button1 = nullptr;   // details
    QPushButton *BrowseButton = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *LabelFine = nullptr;
    QLabel *LabelElaborati = nullptr;
    QLabel *LabelDaElaborare = nullptr;
    QLabel *StatusBar1 = nullptr;
    QCheckBox *CheckBoxSigla = nullptr;
    QCheckBox *CheckBoxConnessioni = nullptr;
    QCheckBox *CheckBoxCancella = nullptr;
    QGroupBox *Dettagli = nullptr;
    QLineEdit *EditFornitore = nullptr;
    QSpinBox *SpinRiga = nullptr;
    QLineEdit *EditFile = nullptr;
    QComboBox *ComboMigliaia = nullptr;
    QComboBox *ComboDecimali = nullptr;
    QTableWidget *DBGrid1 = nullptr;

public Q_SLOTS:
    // Reads the settings file into the form; false when it cannot be read.
    bool FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void Button1Click();
    void DBGrid1DblClick();
    void BrowseClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

    // IImportMonitor
    void status(const QString &text) override;
    void progress(qint64 done, qint64 total) override;
    bool cancelRequested() override;

private:
    bool loadSettings(LisSettingsFile &settings);
    void fillGrid();
    void setDetailsShown(bool shown);
    void setRunning(bool running);
    void gridCellChanged(int row, int column);
    void limitsClosed();
    // The data file the form showed for the settings: theirs, or the
    // proposed folder when they name none.
    QString shownDataFile() const;

    engine::Database &m_db;
    platform::IUserInteraction &m_ui;
    IFileChooser *m_chooser = nullptr;
    QList<FieldRow> m_rows;
    LisSettingsFile m_file;
    QString m_proposal; // the folder shown in place of no data file
    bool m_filling = false;
    bool m_shown = false;
    TWScegliLimiti *m_limits = nullptr;
    int m_limitsRow = -1;
    ImportResult m_result;
    QElapsedTimer m_clock;
    QDateTime m_start;
    qint64 m_lastDone = 0;
};

} // namespace pricelistimport
