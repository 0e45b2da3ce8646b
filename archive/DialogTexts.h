#pragma once

#include <QString>

namespace archive {

// Button and caption texts of the engine's dialogs. They are shared by every
// component of the program: the last messages object that updates them wins.
struct DialogTexts {
    QString ok = QStringLiteral("OK");
    QString cancel = QStringLiteral("&Cancel");
    QString information = QStringLiteral("Information");
    QString warning = QStringLiteral("Warning");
    QString confirmation = QStringLiteral("Confirmation");
    QString error = QStringLiteral("Error");
    QString yes = QStringLiteral("&Yes");
    QString yesToAll = QStringLiteral("Yes to &All");
    QString no = QStringLiteral("&No");
    QString replaceFile = QStringLiteral("Replace File :");
    QString withFile = QStringLiteral("With File :");
    QString confirmFileOverwrite = QStringLiteral("Confirm File Overwrite");
    QString file = QStringLiteral("File");
    QString canContinue = QStringLiteral("Do you want to continue ?");

    static DialogTexts &current();
};

} // namespace archive
