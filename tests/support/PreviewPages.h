#pragma once

// Drives the report dialogs as a person looking at a print does: the wizard
// to its preview ("Anteprima"), and the preview's pages kept.

#include "reports/TFPreview.h"
#include "reports/TFWizReport.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace testsupport {

inline std::function<int(QDialog &)> KeepPreviewPages(reports::PageModel &model)
{
    return [&model](QDialog &d) {
        d.show();
        QApplication::processEvents();
        if (auto *wizard = qobject_cast<reports::TFWizReport *>(&d))
            QTest::mouseClick(wizard->Anteprima, Qt::LeftButton);
        else if (auto *preview = qobject_cast<reports::TFPreview *>(&d))
            model = preview->model();
        return int(QDialog::Rejected);
    };
}

} // namespace testsupport
