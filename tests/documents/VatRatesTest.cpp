// Every line counts in a document's totals: a line whose VAT code is a
// fourth rate, or missing from the VAT table, is refused by the line editor,
// "Calcola documento" and the save, naming the line and the code, and the
// stored document stays as it was.

#include "HeaderFormFixture.h"

#include "documents/TFRiga.h"
#include "ui/DBLookupCombo.h"

namespace {

class VatRatesTest : public HeaderFormFixture {
protected:
    void SetUp() override
    {
        HeaderFormFixture::SetUp();
        // Verdi Maria pays cash: no collection charge takes a VAT column.
        numero = newDocument(QStringLiteral("PR"), QStringLiteral("1"), QStringLiteral("C0003"));
    }
    // A warehouse line whose VAT code is chosen in the line editor; the texts
    // the editor showed.
    QStringList lineAt(const char *article, const char *vat, bool refused = false)
    {
        double riga = -1;
        EXPECT_TRUE(commands->InsertWarehouseLine(QLatin1String(article), riga, 2));
        answers.clear();
        drivers.push_back([vat, refused](QDialog &editor) {
            auto &e = static_cast<documents::TFRiga &>(editor);
            const int at = e.ComboIva->findText(QLatin1String(vat) + u' ', Qt::MatchStartsWith);
            ASSERT_GE(at, 0) << vat;
            e.ComboIva->setCurrentIndex(at);
            Q_EMIT e.ComboIva->activated(at); // as a person's choice
            click(editor, "BitBtn1");
            EXPECT_EQ(editor.isVisible(), refused); // a refused line stays in the editor as typed
            if (editor.isVisible())
                click(editor, "BitBtn2");
        });
        trigger("DocumentoModificaRiga");
        return answers.texts();
    }
    QStringList workingVat()
    {
        QStringList out;
        engine::Table &d = *tmp().Documento;
        for (d.first(); !d.eof(); d.next())
            out << d.fieldByName(QStringLiteral("IVA")).asString();
        return out;
    }
    QString stored()
    {
        QString out;
        for (const char *sql : {"SELECT * FROM doct00 WHERE NUMERO = ?1", "SELECT * FROM docd00 WHERE NUMERO = ?1 ORDER BY RIGA"}) {
            engine::Statement st = db().prepare(QLatin1String(sql));
            st.bind(1, numero);
            while (st.next())
                for (int i = 0; i < st.columnCount(); ++i)
                    out += st.value(i).toString() + u'|';
        }
        return out;
    }
    QStringList calculateAndSave()
    {
        answers.clear();
        drivers.push_back([](QDialog &d) { click(d, "BitBtn1"); }); // "Ricalcolo documento"
        trigger("CalcoliDocumento");
        trigger("FileSalva");
        return warnings();
    }
    qint64 numero = 0;
};

TEST_F(VatRatesTest, AFourthRateIsRefusedOnTheLineThatBringsItAndNothingIsStored)
{
    EXPECT_TRUE(lineAt("PRESA16", "22").isEmpty());
    EXPECT_TRUE(lineAt("INTER1P", "10").isEmpty());
    EXPECT_TRUE(lineAt("MAGN16", "5").isEmpty());
    EXPECT_TRUE(lineAt("DIFF25", "22").isEmpty()); // a rate in use again
    EXPECT_EQ(lineAt("LED18", "4", true),
              QStringList{"Riga 500: il codice IVA \"4\" (4%) sarebbe la quarta aliquota del documento, che ne può "
                          "avere tre; sono già in uso \"22\" (22%), \"10\" (10%), \"5\" (5%).\nLa riga non è stata "
                          "registrata."});
    EXPECT_EQ(workingVat(), (QStringList{"22", "10", "5", "22", "22"}));
    // The calculation and the save take the three rates.
    EXPECT_TRUE(calculateAndSave().isEmpty()) << warnings().join(u'|').toStdString();
    const QString before = stored();
    EXPECT_EQ(scalar(QStringLiteral("SELECT ALIVA1 || ',' || ALIVA2 || ',' || ALIVA3 FROM doct00 WHERE NUMERO = ?1"),
                     {numero}),
              "22%,10%,5%");

    // A fourth rate that came in by another road (a document of an older
    // version, a file): "Calcola documento" and the save refuse it on its line.
    db().exec(QStringLiteral("UPDATE dett00 SET IVA = '4', STATO = 'M' WHERE RIGA = 500"));
    tmp().Documento->refresh();
    session().SetModificato(true);
    const QString refusal = QStringLiteral("Riga 500: il codice IVA \"4\" (4%) sarebbe la quarta aliquota del documento, "
                                           "che ne può avere tre; sono già in uso \"22\" (22%), \"10\" (10%), \"5\" (5%).");
    EXPECT_EQ(calculateAndSave(), (QStringList{refusal + QStringLiteral("\nIl documento non è stato calcolato."),
                                               refusal + QStringLiteral("\nIl documento non è stato salvato.")}));
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(session().Modificato());
}

TEST_F(VatRatesTest, AVatCodeMissingFromItsTableIsRefusedNamingLineAndCode)
{
    EXPECT_TRUE(lineAt("PRESA16", "22").isEmpty());
    EXPECT_TRUE(lineAt("INTER1P", "10").isEmpty());
    EXPECT_TRUE(calculateAndSave().isEmpty());
    const QString before = stored();
    // The code 10 goes from the table behind the program's back.
    db().exec(QStringLiteral("DELETE FROM IVA WHERE CODICEIVA = '10'"));
    db().exec(QStringLiteral("UPDATE dett00 SET QTA = 3, STATO = 'M' WHERE RIGA = 200"));
    tmp().Documento->refresh();
    session().SetModificato(true);
    const QString refusal = QStringLiteral("Riga 200: il codice IVA \"10\" non esiste nella tabella dei codici IVA.");
    EXPECT_EQ(calculateAndSave(), (QStringList{refusal + QStringLiteral("\nIl documento non è stato calcolato."),
                                               refusal + QStringLiteral("\nIl documento non è stato salvato.")}));
    EXPECT_EQ(stored(), before);
}

} // namespace
