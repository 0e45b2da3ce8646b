/*
 * Reads cash-book movements into a list of Movement values for the reports and the chart. The
 * source is either a dataset already open or a table opened on a date range. ScanPeriod opens its
 * own table and hands it to ScanMovements, which shows the progress window sized to the record
 * count and steps it once per row.
 */
#include "cashbook/MovementScan.h"

#include "engine/Database.h"
#include "engine/Table.h"
#include "platform/Progress.h"

namespace cashbook {

ScanCaption ReportScanCaption()
{
    return {QStringLiteral("Status : STAMPE"), QStringLiteral("Creazione stampe")};
}

ScanCaption ChartScanCaption()
{
    return {QStringLiteral("Status : GRAFICO"), QStringLiteral("Creazione grafico")};
}

std::vector<Movement> ScanMovements(engine::Dataset &ds, platform::IProgress &progress,
                                    const ScanCaption &caption)
{
    std::vector<Movement> list;
    ds.checkBrowseMode();
    ds.disableControls();
    // Restore's destructor hides the progress window and enables the controls again, both on
    // return and when a read throws.
    struct Restore {
        engine::Dataset &ds;
        platform::IProgress &progress;
        ~Restore()
        {
            progress.hideProgress();
            ds.enableControls();
        }
    } restore{ds, progress};
    progress.showProgress(caption.caption, caption.text, ds.recordCount());
    // The field references are taken once and read again on each row.
    engine::Field &dtem = ds.fieldByName(QStringLiteral("DTEM"));
    engine::Field &spec = ds.fieldByName(QStringLiteral("SPEC"));
    engine::Field &rife = ds.fieldByName(QStringLiteral("RIFE"));
    engine::Field &area = ds.fieldByName(QStringLiteral("AREA"));
    engine::Field &ogge = ds.fieldByName(QStringLiteral("OGGE"));
    engine::Field &cifr = ds.fieldByName(QStringLiteral("CIFR"));
    engine::Field &sospeso = ds.fieldByName(QStringLiteral("SOSPESO"));
    for (ds.first(); !ds.eof(); ds.next()) {
        list.push_back({dtem.asDate(), spec.asString(), rife.asString(), area.asString(), ogge.asString(),
                        cifr.asFloat(), sospeso.asBoolean()});
        progress.stepProgress();
    }
    return list;
}

std::vector<Movement> ScanPeriod(engine::Database &db, const Period &period, platform::IProgress &progress,
                                 const ScanCaption &caption)
{
    engine::Table t(db);
    t.setTableName(QStringLiteral("MOVIMENT.DBF"));
    t.setIndexName(QStringLiteral("DTEM"));
    // BETWEEN includes both ends, so movements on the period's first and last day are read. The
    // DTEM index gives the date order.
    t.setCondition(QStringLiteral("\"DTEM\" BETWEEN ? AND ?"), {period.first, period.last});
    t.open();
    return ScanMovements(t, progress, caption);
}

} // namespace cashbook
