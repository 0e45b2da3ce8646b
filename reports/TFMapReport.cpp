/*
 * Runs the "Map Campi" dialog, a two-column grid that pairs each field name with an editable
 * description read from and written back to a map file. The constructor loads the map when its
 * file exists, or seeds rows from the given fields when it is missing or fails to load. It then
 * sorts the rows by field name and appends dataset fields the map lacks. Each row's table name
 * travels hidden in the name cell. SalvaClick turns the grid back into a map and saves it, closing
 * only on success, and Show feeds it the field names of an open dataset.
 */
#include "reports/TFMapReport.h"

#include "engine/Dataset.h"
#include "platform/UserInteraction.h"
#include "reports/ReportDialogs.h"
#include "reports/ReportTemplate.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace reports {

TFMapReport::TFMapReport(const QString &mapPath, const QStringList &fields, platform::IUserInteraction *ui,
                         QWidget *parent)
    : QDialog(parent), m_path(mapPath), m_ui(ui)
{
    setObjectName(QStringLiteral("TFMapReport"));
    setWindowTitle(QStringLiteral("Map Campi"));
    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setColumnCount(2);
    Grid->setHorizontalHeaderLabels({QStringLiteral("Nome campo tabella"), QStringLiteral("Descrizione campo")});
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->verticalHeader()->hide();
    Salva = new QPushButton(QStringLiteral("&Salva"), this);
    Salva->setObjectName(QStringLiteral("Salva"));
    Esci = new QPushButton(QStringLiteral("&Esci"), this);
    Esci->setObjectName(QStringLiteral("Esci"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Salva);
    buttons->addWidget(Esci);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Grid);
    layout->addLayout(buttons);
    connect(Salva, &QPushButton::clicked, this, &TFMapReport::SalvaClick);
    connect(Esci, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 480);

    // The map as stored, or one row per field with its name as alias.
    FieldAliasMap map;
    bool loaded = false;
    if (QFileInfo::exists(m_path)) {
        try {
            map = FieldAliasMap::load(m_path);
            loaded = true;
        } catch (const TemplateError &e) {
            if (m_ui)
                m_ui->showWarning(e.message());
        }
    }
    // With no usable map file, each field becomes a row under table "Tabella" whose description
    // starts out as its own name.
    if (!loaded)
        for (const QString &f : fields)
            map.rows << FieldAlias{QStringLiteral("Tabella"), f, f};
    // Appended fields take the table of the first row; an empty map falls back to "Tabella".
    m_table = map.rows.isEmpty() ? QStringLiteral("Tabella") : map.rows.first().table;
    // Rows in ascending field order, then the fields the map lacks.
    std::stable_sort(map.rows.begin(), map.rows.end(), [](const FieldAlias &a, const FieldAlias &b) {
        // The sort is case-insensitive and stable, so names differing only in case keep their
        // stored order. Rows appended below come after the sort and stay unsorted at the end.
        return a.field.compare(b.field, Qt::CaseInsensitive) < 0;
    });
    // A missing field is added upper-cased with no description, e.g. dataset field "ragsoc" absent
    // from the map gives row "RAGSOC" with an empty cell.
    for (const QString &f : fields)
        if (!map.find(f))
            map.rows << FieldAlias{m_table, f.toUpper(), QString()};
    Grid->setRowCount(int(map.rows.size()));
    for (int r = 0; r < map.rows.size(); ++r) {
        auto *name = new QTableWidgetItem(map.rows[r].field);
        // Field names are read-only; only the description column can be edited.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        // The row's table is kept here so SalvaClick can write it back unchanged.
        name->setData(Qt::UserRole, map.rows[r].table);
        Grid->setItem(r, 0, name);
        Grid->setItem(r, 1, new QTableWidgetItem(map.rows[r].alias));
    }
    Grid->resizeColumnToContents(0);
}

void TFMapReport::SalvaClick()
{
    // A cell being edited is written first.
    if (QWidget *editor = Grid->focusWidget(); editor && editor != Grid)
        Grid->setFocus();
    // Grid rows are saved in display order, so the file follows the sorted order with appended
    // fields last.
    FieldAliasMap map;
    for (int r = 0; r < Grid->rowCount(); ++r)
        map.rows << FieldAlias{Grid->item(r, 0)->data(Qt::UserRole).toString(), Grid->item(r, 0)->text(),
                               Grid->item(r, 1) ? Grid->item(r, 1)->text() : QString()};
    try {
        map.save(m_path);
        // The dialog closes only after a successful save; a failed save leaves it open with a
        // warning, shown only when there is a ui.
        accept();
    } catch (const TemplateError &e) {
        if (m_ui)
            m_ui->showWarning(e.message());
    }
}

bool TFMapReport::Show(IReportDialogs &dialogs, const QString &mapPath, engine::Dataset &dataset,
                       platform::IUserInteraction *ui, QWidget *parent)
{
    // A closed dataset returns false before any dialog is built.
    if (!dataset.isActive())
        return false;
    QStringList fields;
    for (int i = 0; i < dataset.fieldCount(); ++i)
        fields << dataset.field(i).name();
    // The result of runModal is ignored, so true means the dialog was shown, not that anything was
    // saved.
    TFMapReport form(mapPath, fields, ui, parent);
    dialogs.runModal(form);
    return true;
}

} // namespace reports
