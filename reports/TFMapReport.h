#pragma once

#include "reports/FieldAliasMap.h"

#include <QDialog>
#include <QStringList>

class QPushButton;
class QTableWidget;

namespace engine {
class Dataset;
}
namespace platform {
class IUserInteraction;
}

namespace reports {

class IReportDialogs;

// "Map Campi": edits the display names of a dataset's fields and writes the
// map file. Fields of the dataset that the map lacks are listed with an empty
// description; rows cannot be added or removed by hand.
class TFMapReport : public QDialog {
    Q_OBJECT
public:
    TFMapReport(const QString &mapPath, const QStringList &fields, platform::IUserInteraction *ui,
                QWidget *parent = nullptr);

    // Shows the editor modally over an open dataset; false (nothing shown)
    // when the dataset is closed.
    static bool Show(IReportDialogs &dialogs, const QString &mapPath, engine::Dataset &dataset,
                     platform::IUserInteraction *ui, QWidget *parent = nullptr);

    QTableWidget *Grid;
    QPushButton *Salva, *Esci;

public Q_SLOTS:
    void SalvaClick();

private:
    QString m_path;
    platform::IUserInteraction *m_ui;
    QString m_table;
};

} // namespace reports
