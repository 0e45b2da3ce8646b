#pragma once

// The document windows opened for the field walker from their menu
// commands on a document of the sample company (see walkCommand). Shared by
// the walk of the program's own calls and the walk by hand through the
// window system.

#include "DocumentsFixture.h"

#include "printing/CustomerReports.h"
#include "printing/TFStampaDoc.h"
#include "reports/ReportDialogs.h"
#include "reports/TFDesigner.h"
#include "reports/TFPreview.h"
#include "reports/TFWizReport.h"
#include "shell/PrintCommands.h"
#include "tests/support/ModalScripts.h"
#include "tests/support/FieldWalker.h"

#include <QFile>
#include <QPushButton>

class DocumentNumberFieldsTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        // The programs stand in their own folder, with the document template beside them.
        programs = dir.file(QStringLiteral("programmi"));
        QDir().mkpath(programs);
        ASSERT_TRUE(QFile::copy(QStringLiteral(TARVELLO_SOURCE_DIR "/templates/Documento.rtm"),
                                programs + QStringLiteral("/Documento.rtm")));
        DocumentsFixture::SetUp();
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
        answers.clear();
        walker.readMessagesFrom(answers);
    }

    // Opens the window of a command, walks it and leaves it with its cancel button.
    void walkCommand(const char *action, const char *cancel, QStringList *names = nullptr)
    {
        bool seen = false;
        drivers.push_back([&](QDialog &d) {
            seen = true;
            walker.walk(d);
            if (names)
                *names = walker.walkedNames();
            click(d, cancel);
        });
        trigger(action);
        EXPECT_TRUE(seen) << action;
        answers.clear();
    }

    // Opens the window of a command once for each way of leaving it.
    void leaveCommandEveryWay(const char *action)
    {
        for (const auto exit : testsupport::FieldWalker::exits) {
            bool left = false;
            drivers.push_back([&, exit](QDialog &d) {
                left = true;
                walker.leave(d, exit);
            });
            trigger(action);
            EXPECT_TRUE(left) << action;
            answers.clear();
        }
    }

    void newDocumentWithLines()
    {
        newDocument(QStringLiteral("PR"), QStringLiteral("11"));
        for (const char *code : {"MAGN16", "DIFF25"}) {
            double riga = -1;
            ASSERT_TRUE(commands->InsertWarehouseLine(QString::fromLatin1(code), riga, 4));
        }
    }

    // "Totale al cliente" and "Provvigioni" run with exec(), as the program
    // runs them, through `modal`: the type chosen, the report's window walked.
    void walkTheCustomerReports(testsupport::ModalScripts &modal)
    {
        commands->host().runModal = [](QDialog &d) { return d.exec(); };
        for (const char *action : {"ReportTotaliCliente", "ReportProvvigioni"}) {
            bool seen = false;
            modal.scripts.push_back(chooseType(QStringLiteral("VL")));
            modal.scripts.push_back([&](QDialog &d) {
                seen = true;
                walker.walk(d);
                click(d, "Esci");
            });
            trigger(action);
            EXPECT_TRUE(seen) << action;
        }
    }

    void expectWalked(const QStringList &names)
    {
        for (const QString &n : names)
            EXPECT_TRUE(walker.walkedNames().contains(n)) << n.toStdString() << " not walked; walked: "
                                                          << walker.walked.join(u'\n').toStdString();
    }
    void expectNoFailures()
    {
        testsupport::expectEveryFieldReadsAlike(walker);
    }

    testsupport::FieldWalker walker;
};
