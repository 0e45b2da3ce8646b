#pragma once

// The register with bank-receipt batches: due dates waiting for a batch,
// invoices of the working year paid by bank receipt, and the batch's CBI
// file written from the register and read back record by record.

#include "CbiFileReader.h"
#include "RegisterFixture.h"

#include <QFile>

class BatchRegisterFixture : public RegisterFixture {
protected:
    // A batch on the account B1, presented today, in euro ("E") or lire ("I").
    QString batch(const char *currency = "E")
    {
        duedates::Row b;
        b.insert("CCINTERESS", "B1");
        b.insert("VALUTAEI", QString::fromLatin1(currency));
        return store->InsertBatch(b);
    }

    // An active due date of C0001 waiting for a batch.
    QString add(double amount, const QDate &date, const char *number)
    {
        duedates::Row r = due("A", amount, date);
        r.insert("CODDOC", QString::fromLatin1(number));
        return store->InsertDueDate(r);
    }

    // An invoice of 2004 as the document store keeps it: the number aligned
    // right on 15 characters, paid by bank receipt in the instalments given;
    // one stored before with its NUMERO is replaced.
    void bankReceiptInvoice(int numero, const char *type, const char *number, const QDate &date, const char *customer,
                            const char *name, const char *bank, const QList<QPair<QDate, double>> &instalments)
    {
        db.exec("DELETE FROM doct00 WHERE NUMERO = ?", {numero});
        QStringList cols = {"NUMERO", "ANNO", "TIPODOC", "NUMDOC", "DATA", "CODCLI", "RAGSOC", "CODPAG", "DESPAG",
                            "CODBANCA", "VALUTA", "TOTALE", "CALCOLATO"};
        double total = 0;
        for (const auto &i : instalments)
            total += i.second;
        QVariantList values = {numero, "2004", type, QString::fromLatin1(number).rightJustified(15, ' '),
                               date.toString(Qt::ISODate), customer, name, "R1", "Ricevuta bancaria", bank, "EUR", total, 1};
        for (int i = 0; i < instalments.size(); ++i) {
            cols << QString("SCAD%1").arg(i + 1) << QString("IMP%1").arg(i + 1);
            values << instalments[i].first.toString(Qt::ISODate) << instalments[i].second;
        }
        db.exec(QString("INSERT INTO doct00 (%1) VALUES (%2)").arg(cols.join(','), QString("?,").repeated(cols.size()).chopped(1)),
                values);
    }

    // Ticks the row's mark in the column "A" of the list.
    void mark(const QString &key)
    {
        clickRow(key);
        ui::DBGrid *grid = reg->RxDBGrid1;
        const int row = int(listed().indexOf(key));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
        QApplication::processEvents();
    }

    // "Flusso CBI" of the current batch with the creditor typed into its form;
    // the file written, read back. Whatever the batch, the file is well formed
    // and its receipts add up to the trailer's total.
    cbireader::File writeFile(const QString &name)
    {
        EXPECT_EQ(writeCbiFile(dir.file(name)), QStringList{"Flusso creato regolarmente."});
        QFile f(saveAs + ".txt");
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const cbireader::File read = cbireader::readCbiFile(f.readAll());
        EXPECT_TRUE(read.errors.isEmpty()) << read.errors.join('\n').toStdString();
        EXPECT_EQ(read.receiptsTotal(), read.trailerTotal);
        EXPECT_EQ(read.trailerCount, read.receipts.size());
        EXPECT_EQ(read.trailerRecords, 7 * read.receipts.size() + 2);
        return read;
    }
};
