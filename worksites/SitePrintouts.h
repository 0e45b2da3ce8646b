#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace core {
class TDati;
}
namespace engine {
class Dataset;
class MemTable;
} // namespace engine
namespace platform {
class IUserInteraction;
}
namespace reports {
class IRtfOpener;
class RtfTemplate;
} // namespace reports

namespace worksites {

// The VAT codes met by a printout with their amounts: at most five codes,
// each with its rate and description read from the VAT table. A code that is
// blank is ignored; a sixth code is refused with a message.
class VatTally {
public:
    struct Entry {
        QString code;
        double rate = 0;
        QString description;
        double amount = 0;
    };
    static constexpr int MaxEntries = 5;

    VatTally(core::TDati &dati, platform::IUserInteraction &ui) : m_dati(dati), m_ui(ui) {}
    void add(const QString &code, double amount);
    void clear() { m_entries.clear(); }
    const QList<Entry> &entries() const { return m_entries; }

private:
    core::TDati &m_dati;
    platform::IUserInteraction &m_ui;
    QList<Entry> m_entries;
};

// The three RTF printouts of the work-site window: the detailed report of the
// listed intervention reports, the merged report that adds their lines up per
// article, and the search of articles and labour used on sites. Each fills
// its template (the program folder's copy when there is one, else the one
// shipped beside the programs), writes the result into the per-workstation
// folder under the template's name wrapped in "~~" and opens it with the
// desktop's program for RTF. Reports of the type "Buono di lavoro" count as
// they are, every other report type (a "Buono di rientro") with its
// quantities and amounts negated.
class SitePrintouts {
public:
    static constexpr const char *DetailedTemplate = "Template verbali collegati dettagliata.Rtf";
    static constexpr const char *MergedTemplate = "Template verbali collegati accorpata.Rtf";
    static constexpr const char *SearchTemplate = "Template ricerca articoli.Rtf";
    static constexpr const char *WorkReport = "Buono di lavoro";

    // Options of the report page.
    struct ReportOptions {
        bool costs = false;            // "Costi" instead of "Prezzi"
        bool includeReferences = true; // "Includi riferimenti ai verbali"
        bool showCodes = true;         // "Mostra codici degli articoli"
        QString fromText, toText;      // the page's date boxes, as shown
    };

    // Options of the search page.
    enum class SearchOrder { SiteReport, ReportDate, ArticleReport };
    struct SearchOptions {
        bool onlySite = false; // "Estrai soltanto le righe del cantiere"
        int siteNumber = 0;
        QString siteCode, siteName;
        bool byCategory = false; // "Cerca soltanto per"
        QString category;        // "Tutte" for every category
        QString articleCode;
        QDate from, to;
        SearchOrder order = SearchOrder::SiteReport;
    };

    // outputFolder: the per-workstation folder; programFolder: where a user's
    // own copy of a template may be.
    SitePrintouts(core::TDati &dati, platform::IUserInteraction &ui, reports::IRtfOpener &opener,
                  const QString &outputFolder, const QString &programFolder);
    ~SitePrintouts();

    // "Dettagliata": `sites` on the current site, `reportList` the listed
    // reports (fields NUMERO and COMMESSE among them).
    bool printDetailed(engine::Dataset &sites, engine::Dataset &reportList, const ReportOptions &options);
    // "Accorpa": every listed report.
    bool printMerged(engine::Dataset &sites, engine::Dataset &reportList, const ReportOptions &options);
    // The search of articles and labour.
    bool printSearch(const SearchOptions &options);

    // The statement of the search (what it selects and in which order).
    static QString searchStatementText(const SearchOptions &options);

    // The sign of a report type: +1 for a work report, -1 for any other.
    static int signOf(const QString &commesse);
    // The output file of a template: its name wrapped in "~~".
    static QString outputName(const QString &templateName);
    // The template file used: the program folder's, else the shipped one.
    QString templatePath(const QString &templateName) const;
    // Where the shipped templates are (beside the programs unless set).
    QString shippedFolder;

    engine::MemTable &locDati() { return *m_locDati; }
    engine::MemTable &masterDati() { return *m_masterDati; }
    engine::MemTable &detailDati() { return *m_detailDati; }
    const VatTally &vatTally() const { return m_vat; }
    // The last document written.
    QString lastOutput() const { return m_lastOutput; }

    // The title of the search's group of a result row, by the order.
    static QString groupTitle(SearchOrder order, const QString &siteCode, const QString &siteName,
                              const QDate &date, const QString &article);

private:
    void fillReportLines(int reportNumber, int sign, const ReportOptions &options);
    bool mergeReportLines(engine::Dataset &reportList, const ReportOptions &options);
    bool loadSearchRows(const SearchOptions &options);
    using MoveHook = std::function<void(reports::RtfTemplate &, const QString &, engine::Dataset &)>;
    bool run(const QString &templateName, const QList<QPair<QString, engine::Dataset *>> &dataSets,
             const QList<QPair<QString, QVariant>> &variables, const MoveHook &onMove);
    QList<QVariantMap> reportLines(int number);

    core::TDati &m_dati;
    platform::IUserInteraction &m_ui;
    reports::IRtfOpener &m_opener;
    QString m_outputFolder;
    QString m_programFolder;
    std::unique_ptr<engine::MemTable> m_locDati, m_masterDati, m_detailDati;
    VatTally m_vat;
    QString m_lastOutput;
};

} // namespace worksites
