#pragma once

// The main window with its document and catalogue commands on the sample
// company (see DocumentsFixture), started without a document.

#include "catalog/CatalogCommands.h"
#include "tests/documents/DocumentsFixture.h"

#include <QMouseEvent>

namespace cattest {
// A double-click as the mouse makes it: press, release, double-click, release.
inline void doubleClickAt(QWidget *w, const QPoint &at)
{
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &dbl);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    QApplication::processEvents();
}
} // namespace cattest

class WindowFixture : public DocumentsFixture {
protected:
    shell::TFTarvello &startCatalog()
    {
        // The start-up asks for a first document: left without one.
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        shell::TFTarvello &w = start();
        catalogue = new catalog::CatalogCommands(w);
        catalogue->host().runModal = [this](QDialog &d) { return runDialog(d); };
        answers.clear();
        return w;
    }
    // An article's stored alternatives, in their order, comma separated.
    QString alternativesOf(const char *code)
    {
        return scalar(QStringLiteral("SELECT group_concat(CODICEALT, ',') FROM (SELECT CODICEALT FROM Prod_Alt WHERE CODICE = "
                                     "?1 ORDER BY rowid)"),
                      {QLatin1String(code)})
            .toString();
    }
    catalog::CatalogCommands *catalogue = nullptr;
};
