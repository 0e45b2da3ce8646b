#pragma once

#include "ImportFixture.h"
#include "platform/ScriptedUserInteraction.h"
#include "pricelistimport/TFImpList.h"
#include "pricelistimport/TWScegliLimiti.h"

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace pltest {

// Records the value an input prompt starts from.
class RecordingUserInteraction : public platform::ScriptedUserInteraction {
public:
    std::optional<QString> askInput(const QString &caption, const QString &prompt,
                                    const QString &defaultValue) override
    {
        inputDefaults << defaultValue;
        return ScriptedUserInteraction::askInput(caption, prompt, defaultValue);
    }
    QStringList inputDefaults;
};

// A data folder, a program folder with a supplier's settings file made from
// the template, and a METEL data file of a few articles.
class FormFixture : public ::testing::Test {
protected:
    DataFolder folder;
    RecordingUserInteraction ui;
    // What the form asks and tells through: the scripted answers, or the
    // program's own message boxes.
    platform::IUserInteraction *asks = &ui;
    QString programFolder = folder.dir.file(QStringLiteral("prg"));
    QString settingsFile = programFolder + QStringLiteral("/ABCD.lis");
    QString dataFile = folder.dir.file(QStringLiteral("listino.txt"));
    // The user's settings, where the last data file's folder is remembered.
    QString registryFile = folder.dir.file(QStringLiteral("registro.ini"));

    void SetUp() override
    {
        QDir().mkpath(programFolder);
        QFile::copy(QStringLiteral(METEL_TEMPLATE), programFolder + QStringLiteral("/METEL.LIS"));
        QFile::setPermissions(programFolder + QStringLiteral("/METEL.LIS"),
                              QFile::ReadOwner | QFile::WriteOwner);
        writeSettings(dataFile);
        writeArticles(5);
    }

    void writeSettings(const QString &data)
    {
        QFile::remove(settingsFile);
        QFile::copy(programFolder + QStringLiteral("/METEL.LIS"), settingsFile);
        QFile::setPermissions(settingsFile, QFile::ReadOwner | QFile::WriteOwner);
        platform::IniFile ini(settingsFile);
        ini.writeString(QStringLiteral("DEFINIZIONE_GENERALE"), QStringLiteral("NOMEFORNITORE"), QStringLiteral("ABCD"));
        ini.writeString(QStringLiteral("DEFINIZIONE_GENERALE"), QStringLiteral("DEFAULTARCHIVIO"), data);
        ini.save();
    }

    void writeArticles(int n)
    {
        QStringList lines{metelHeader()};
        for (int i = 0; i < n; ++i) {
            MetelArticle a;
            a.code = QString::number(i);
            a.list = 10000 + i;
            lines << metelLine(a);
        }
        writeLines(dataFile, lines);
    }

    QByteArray settingsBytes() const
    {
        QFile f(settingsFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The import form on ABCD.lis, shown.
    std::unique_ptr<pricelistimport::TFImpList> showForm()
    {
        auto form = std::make_unique<pricelistimport::TFImpList>(folder.db, *asks);
        form->SupplierAbbreviation = QStringLiteral("ABCD");
        form->SettingsFile = settingsFile;
        form->RegistryFile = registryFile;
        form->show();
        QApplication::processEvents();
        return form;
    }

    // As a person does: the details shown, a double click on the row.
    static void doubleClickRow(pricelistimport::TFImpList &form, int row)
    {
        if (!form.detailsShown())
            QTest::mouseClick(form.Button1, Qt::LeftButton);
        form.DBGrid1->setCurrentCell(row, 0);
        const QRect cell = form.DBGrid1->visualRect(form.DBGrid1->model()->index(row, 0));
        QWidget *viewport = form.DBGrid1->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, cell.center());
        QApplication::processEvents();
    }

    static int rowOf(const pricelistimport::TFImpList &form, const QString &name)
    {
        for (int r = 0; r < form.fieldRows().size(); ++r)
            if (form.fieldRows()[r].NomeCampo == name)
                return r;
        return -1;
    }
};

} // namespace pltest
