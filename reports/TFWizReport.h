#pragma once

#include "reports/FieldAliasMap.h"
#include "reports/ReportLayout.h"

#include <QDialog>

#include <functional>
#include <memory>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace engine {
class Database;
class Dataset;
class Query;
} // namespace engine
namespace platform {
class IUserInteraction;
}

namespace reports {

class IReportDialogs;

// What the report wizard needs of the program.
struct WizardContext {
    engine::Database *db = nullptr;
    QString dataFolder;          // field-alias maps (TarvelloDir)
    QString programSettingsFile; // <DirPrg>/Tarvello.ini, section [Report]
    QString programFolder;       // where templates are saved (DirPrg)
    QString shippedFolder;       // the templates shipped beside the programs (read only)
    QString workstationFolder;   // Documento.pdf of the mail (DirPrgLoc)
    platform::IUserInteraction *ui = nullptr;
    IReportDialogs *dialogs = nullptr;
    QWidget *parent = nullptr;
    // Opens the mail form with an attachment; not set: "E-Mail" is disabled.
    std::function<void(const QString &attachment)> mail;
};

// "Wizard creazione report": filters and sorts a table through conditions
// made of a field, an operator and a value that goes into the statement as a
// bound parameter (never as SQL text), then previews, prints, designs or
// mails a report over the result. Over a dataset a report form has filled,
// it opens on its report page. The template of each report name is kept in
// [Report] of the program folder's Tarvello.ini.
class TFWizReport : public QDialog {
    Q_OBJECT
public:
    // A condition of the filter page.
    struct Condition {
        QString field;
        QString op; // "=", ">", ">=", "<", "<=", "<>", "Like"
        QString value;
        bool orWithPrevious = false;
        QString text() const; // "(RAGSOC Like 'A%')" as the list shows it
    };
    struct SortTerm {
        QString field;
        bool descending = false;
    };

    // Table mode: the wizard queries the table itself.
    TFWizReport(WizardContext context, const QString &tableName, const QString &reportName);
    // Dataset mode: the report runs over the dataset as it is.
    TFWizReport(WizardContext context, engine::Dataset &dataset, const QString &mapName, const QString &reportName);
    ~TFWizReport() override;

    // The three entry points: each shows the wizard modally.
    static void ShowReportWizard(const WizardContext &context, const QString &tableName, const QString &reportName);
    static void ShowDataSetReport(const WizardContext &context, engine::Dataset &dataset, const QString &mapName,
                                  const QString &reportName);
    static void ShowMemTableReport(const WizardContext &context, engine::Dataset &table, const QString &mapName,
                                   const QString &reportName);

    // The SQL lines the filter and sort make (values shown as typed), for display.
    QStringList SqlLines() const;
    // Runs the query (table mode); false (warned) when it fails.
    bool RunQuery();
    // The layout a report runs with: the template of [Report], else a plain list.
    ReportLayout CurrentLayout(bool *fromTemplate = nullptr);
    QString TemplateFile() const;
    // Its file: a bare name is the program folder's, taken from the templates
    // shipped beside the programs on first use.
    QString TemplatePath() const;
    engine::Dataset *Data() const;
    int CurrentPage() const;
    void GoToPage(int page);

    QList<Condition> conditions;
    QList<SortTerm> sortTerms;

    // Controls.
    QStackedWidget *Pages;
    QComboBox *ComboBox1, *ComboBox2, *ComboBox3;
    QLineEdit *Edit1, *Edit2;
    QRadioButton *RadioAnd, *RadioOr, *RadioAsc, *RadioDesc;
    QPushButton *AddCondition, *DeleteCondition, *AddSort, *DeleteSort;
    QListWidget *ListBox1, *ListBox2;
    QPushButton *BrowseTemplate, *ModificaReport, *Anteprima, *Stampa, *MapCampi, *EMail;
    QPushButton *Indietro, *Avanti, *Fine;

public Q_SLOTS:
    void AddConditionClick();
    void DeleteConditionClick();
    void AddSortClick();
    void DeleteSortClick();
    void AnteprimaClick();
    void StampaClick();
    void ModificaReportClick();
    void MapCampiClick();
    void EMailClick();

private:
    void build();
    void loadFields();
    void writeTemplateSetting();
    QString fieldOfAlias(const QString &alias) const;
    struct PageModel buildModel(const ReportLayout &layout);
    bool prepareData();

    WizardContext m_ctx;
    QString m_table;
    QString m_reportName;
    QString m_mapPath;
    engine::Dataset *m_dataset = nullptr;
    std::unique_ptr<engine::Query> m_query;
    QList<FieldAlias> m_view; // field, alias in the order of the field lists
};

} // namespace reports
