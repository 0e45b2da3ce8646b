#pragma once

// The main window on the sample company with two report types, "Buono di
// lavoro" (BL) and "Buono di rientro" (BR), and helpers that make sites and
// reports as a person does: a report is a document of a report type made
// through the new-document dialog with the site's job code, its lines put
// in and saved.

#include "tests/documents/DocumentsFixture.h"

#include "core/DocumentStore.h"
#include "engine/Table.h"
#include "reports/ReportDialogs.h"
#include "worksites/WorkSiteCommand.h"

#include <QStringList>

class WorkSitesFixture : public DocumentsFixture {
protected:
    shell::TFTarvello &startWithReportTypes()
    {
        // The first start asks for a document: the user leaves the chooser.
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
        answers.clear();
        db().exec(QStringLiteral("INSERT INTO DOC00 (DOC, DESCRIZION, CODNUM, TIPO, CAUSALE, COMMESSE, PROGRESSIV, "
                                 "TIPOTEST, IVA, IMPORTAZIO, SCADENZE) VALUES "
                                 "('BL', 'Buono di lavoro', '2024BL', -1, 'VE', 'Buono di lavoro', 0, 5, 0, 1, '0'), "
                                 "('BR', 'Buono di rientro', '2024BR', -1, 'RC', 'Buono di rientro', 0, 5, 0, 1, '0')"));
        db().exec(QStringLiteral("INSERT INTO Num00 (CODNUM, NUM) VALUES ('2024BL', 0), ('2024BR', 0)"));
        if (dati().Doc00->isActive())
            dati().Doc00->refresh();
        return *window;
    }

    // A site row as the window stores it.
    void addSite(int numero, const QString &code, const QString &customer, const QString &state = QStringLiteral("A"),
                 const QString &name = {})
    {
        db().exec(QStringLiteral("INSERT INTO Cantieri (NUMERO, CCOMMESSA, DCOMMESSA, STATO, FILIDESTDOC, "
                                 "FILIDESTMERCE, RAGSOC1, DATAAPE) VALUES (?1, ?2, ?3, ?4, ?5, ?5, ?6, '2024-01-10')"),
                  {numero, code, QString(QStringLiteral("Lavori ") + code),
                   state.isEmpty() ? QVariant() : QVariant(state), customer, name.isEmpty() ? customer : name});
        engine::Table &sites = *dati().TCantieri;
        sites.isActive() ? sites.refresh() : sites.open();
    }

    // A report of a type for a site, dated, with warehouse lines (code, quantity); saved.
    qint64 addReport(const QString &type, const QString &number, const QString &site, const QDate &date,
                     const QList<QPair<QString, double>> &lines, const QString &customer = QStringLiteral("C0002"))
    {
        answers.inputAnswers.push_back(number);
        drivers.push_back(chooseType(type));
        drivers.push_back([](QDialog &form) { click(form, "Fine"); });
        EXPECT_TRUE(commands->NewDocumentDialog({}, customer, {}, site, QStringLiteral("Lavori ") + site));
        const qint64 numero = session().NrInt();
        for (const auto &[code, quantity] : lines) {
            double riga = -1;
            EXPECT_TRUE(commands->InsertWarehouseLine(code, riga, quantity));
        }
        EXPECT_TRUE(commands->SaveDocument());
        db().exec(QStringLiteral("UPDATE doct00 SET DATA = ?1 WHERE NUMERO = ?2"),
                  {date.toString(Qt::ISODate), double(numero)});
        answers.clear();
        return numero;
    }

    // The header flags of a document: "IMPORTATO BOLLATO FATTURATO" as 0/1.
    QString flags(qint64 numero)
    {
        QStringList out;
        for (const char *f : {"IMPORTATO", "BOLLATO", "FATTURATO"})
            out << QString::number(
                scalar(QStringLiteral("SELECT COALESCE(%1, 0) FROM doct00 WHERE NUMERO = ?1").arg(QLatin1String(f)),
                       {double(numero)})
                    .toInt());
        return out.join(QLatin1Char(' '));
    }
    int importedLines(qint64 numero)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM docd00 WHERE NUMERO = ?1 AND IMP = 1"), {double(numero)})
            .toInt();
    }
    // The working lines as "RIGA DESCRIZION QTA".
    QStringList workingLines()
    {
        QStringList out;
        engine::Table &d = *tmp().Documento;
        for (d.first(); !d.eof(); d.next())
            out << QStringLiteral("%1 %2 %3")
                       .arg(d.fieldByName(QStringLiteral("RIGA")).asFloat())
                       .arg(d.fieldByName(QStringLiteral("DESCRIZION")).asString().trimmed())
                       .arg(d.fieldByName(QStringLiteral("QTA")).asFloat());
        return out;
    }
};
