#pragma once

// The files of the command walk: every file and folder a person names in a
// dialog is under the walk's own folder, and nothing is written anywhere
// else. The walk's folder holds stand-ins for the working folder, the home
// folder and the temporary folder, set for the time of a run, so that what a
// program writes there by itself is seen too; the real folders are compared
// before and after the run as well.

#include "accounting/ReportOutput.h"
#include "archive/IArchiveDialogs.h"
#include "reports/ReportDialogs.h"
#include "tests/support/ProcessGuards.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <memory>
#include <optional>

namespace walk {

// Names, sizes and times of the files under a folder (one level when not
// deep), leaving out one folder inside it.
class FolderSnapshot {
public:
    FolderSnapshot() = default;
    FolderSnapshot(const QString &root, const QString &leaveOut, bool deep, bool buildTree = false)
        : m_root(root), m_buildTree(buildTree)
    {
        if (root.isEmpty() || !QFileInfo(root).isDir())
            return;
        const QString out = leaveOut.isEmpty() ? QString() : QDir(leaveOut).absolutePath();
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        deep ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
        while (it.hasNext()) {
            const QFileInfo i(it.next());
            const QString path = i.absoluteFilePath();
            if (!out.isEmpty() && (path == out || path.startsWith(out + u'/')))
                continue;
            // The build's own files (a build running beside the walk).
            if (m_buildTree
                && (path.contains(QLatin1String("/CMakeFiles/")) || path.contains(QLatin1String("_autogen"))
                    || path.endsWith(QLatin1String(".cmake")) || (i.isFile() && i.isExecutable())))
                continue;
            m_entries.insert(path, QStringLiteral("%1 %2").arg(i.isDir() ? -1 : i.size()).arg(
                                       i.isDir() ? 0 : i.lastModified().toMSecsSinceEpoch()));
        }
    }
    // What appeared or changed since `before` (folders only when new).
    QStringList since(const FolderSnapshot &before) const
    {
        QStringList out;
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
            const auto was = before.m_entries.constFind(it.key());
            if (was == before.m_entries.cend())
                out << it.key() + QStringLiteral(" (new)");
            else if (*was != *it)
                out << it.key() + QStringLiteral(" (changed)");
        }
        return out;
    }

private:
    QString m_root;
    bool m_buildTree = false;
    QMap<QString, QString> m_entries;
};

// The folders of one run: the walk's own (the files named in dialogs, and
// the stand-ins) and the process's real ones, watched.
class WalkFolders {
public:
    explicit WalkFolders(const QString &walkFolder)
        : files(walkFolder + QStringLiteral("/files")), home(walkFolder + QStringLiteral("/home")),
          temp(walkFolder + QStringLiteral("/tmp")), work(walkFolder + QStringLiteral("/cwd")), m_walk(walkFolder)
    {
        for (const QString &f : {files, home, temp, work})
            QDir().mkpath(f);
        m_realWork = QDir::currentPath();
        m_realHome = QDir::homePath();
        m_realTemp = QDir::tempPath();
        m_testFolder = QStringLiteral(TARVELLO_TEST_BINARY_DIR);
        snapshotReal(m_before);
        m_homeGuard = std::make_unique<testsupport::EnvironmentGuard>("HOME", home.toLocal8Bit());
        m_tempGuard = std::make_unique<testsupport::EnvironmentGuard>("TMPDIR", temp.toLocal8Bit());
        m_workGuard = std::make_unique<testsupport::CurrentFolderGuard>(work);
    }
    ~WalkFolders()
    {
        m_workGuard.reset();
        m_tempGuard.reset();
        m_homeGuard.reset();
    }

    const QString files, home, temp, work;

    // What the run wrote outside its files: in the stand-ins (anything but
    // the programs' own temporary files, which go under the temporary
    // folder and away), in the working folder and the build tree's test
    // folder. Written to the real home and temporary folders, which other
    // processes share, goes to `elsewhere`: noted, not held against the run.
    QStringList writtenOutside(QStringList *elsewhere)
    {
        QStringList out;
        for (const QString &f : {home, work})
            for (const QString &e : FolderSnapshot(f, QString(), true).since(FolderSnapshot()))
                out << e;
        std::array<FolderSnapshot, 4> after;
        snapshotReal(after);
        for (const QString &e : after[0].since(m_before[0]))
            out << e;
        for (const QString &e : after[1].since(m_before[1]))
            if (!out.contains(e))
                out << e;
        if (elsewhere)
            for (int k : {2, 3})
                for (const QString &e : after[k].since(m_before[k]))
                    *elsewhere << e;
        return out;
    }

private:
    void snapshotReal(std::array<FolderSnapshot, 4> &s) const
    {
        s[0] = FolderSnapshot(m_realWork, m_walk, true, m_realWork.startsWith(m_testFolder));
        s[1] = FolderSnapshot(m_testFolder, m_walk, true, true);
        s[2] = FolderSnapshot(m_realHome, m_walk, false);
        s[3] = FolderSnapshot(m_realTemp, m_walk, false);
    }

    QString m_walk, m_realWork, m_realHome, m_realTemp, m_testFolder;
    std::array<FolderSnapshot, 4> m_before;
    std::unique_ptr<testsupport::EnvironmentGuard> m_homeGuard, m_tempGuard;
    std::unique_ptr<testsupport::CurrentFolderGuard> m_workGuard;
};

// A person naming files: a few names, so that a name comes back and the
// overwrite question comes up, now and then in a folder of its own, always
// under the walk's files folder; now and then the dialog is cancelled.
class FileNames {
public:
    FileNames(const QString &folder, QRandomGenerator &rng) : folder(folder), rng(rng) {}

    const QString folder;
    QStringList said; // what was named, in the current step

    // The extension a filter or a proposed name asks for ("" when none).
    static QString extension(const QString &filter, const QString &suggested)
    {
        const QString s = QFileInfo(suggested).suffix();
        if (!s.isEmpty())
            return s;
        static const QRegularExpression star(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
        const QRegularExpressionMatch m = star.match(filter);
        return m.hasMatch() ? m.captured(1) : QString();
    }

    std::optional<QString> save(const QString &what, const QString &filter, const QString &suggested)
    {
        if (rng.bounded(6) == 0) {
            said << QStringLiteral("[file] %1 -> Annulla").arg(what);
            return std::nullopt;
        }
        static const char *names[] = {"uscita", "copia", "uscita", "Stampa"};
        QString name = QString::fromLatin1(names[rng.bounded(int(std::size(names)))]);
        const QString ext = extension(filter, suggested);
        if (!ext.isEmpty())
            name += u'.' + ext;
        const QString sub = rng.bounded(4) == 0 ? QStringLiteral("/cartella") : QString();
        QDir().mkpath(folder + sub);
        const QString path = folder + sub + u'/' + name;
        said << QStringLiteral("[file] %1 -> %2").arg(what, QDir(folder).relativeFilePath(path));
        return path;
    }

    // A file to read: one of the walk's own, of the type asked when there is one.
    std::optional<QString> open(const QString &what, const QString &filter)
    {
        QStringList found;
        const QString ext = extension(filter, QString());
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            if (ext.isEmpty() || QFileInfo(p).suffix().compare(ext, Qt::CaseInsensitive) == 0)
                found << p;
        }
        found.sort();
        if (found.isEmpty() || rng.bounded(6) == 0) {
            said << QStringLiteral("[file] %1 -> Annulla").arg(what);
            return std::nullopt;
        }
        const QString path = found[rng.bounded(int(found.size()))];
        said << QStringLiteral("[file] %1 -> %2").arg(what, QDir(folder).relativeFilePath(path));
        return path;
    }

    // A folder: one of a few under the walk's files folder.
    std::optional<QString> directory(const QString &what)
    {
        if (rng.bounded(6) == 0) {
            said << QStringLiteral("[folder] %1 -> Annulla").arg(what);
            return std::nullopt;
        }
        static const char *names[] = {"archivio", "copia", "nuovo"};
        const QString path = folder + u'/' + QString::fromLatin1(names[rng.bounded(int(std::size(names)))]);
        if (rng.bounded(2) == 0)
            QDir().mkpath(path);
        said << QStringLiteral("[folder] %1 -> %2").arg(what, QDir(folder).relativeFilePath(path));
        return path;
    }

    // Qt's own file dialog, come up where no seam stood: pointed at the
    // walk's folder and answered there, as a person would type a full path.
    void answer(QFileDialog &d)
    {
        d.setDirectory(folder);
        const QString what = QStringLiteral("file dialog \"%1\"").arg(d.windowTitle());
        std::optional<QString> path;
        if (d.fileMode() == QFileDialog::Directory)
            path = directory(what);
        else if (d.acceptMode() == QFileDialog::AcceptSave)
            path = save(what, d.selectedNameFilter(), QString());
        else
            path = open(what, d.selectedNameFilter());
        if (!path) {
            d.reject();
            return;
        }
        if (d.fileMode() == QFileDialog::Directory)
            QDir().mkpath(*path);
        // The dialog's own answer, without its list, its "New Folder" or its
        // overwrite question: that question is the program's to ask.
        d.setOption(QFileDialog::DontConfirmOverwrite, true);
        d.setDirectory(QFileInfo(*path).absolutePath());
        d.selectFile(*path);
        if (auto *name = d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(d.fileMode() == QFileDialog::Directory ? *path : QFileInfo(*path).fileName());
        // The dialog's own button, as a person presses it.
        if (auto *buttons = d.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")))
            for (QAbstractButton *b : buttons->buttons())
                if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole && b->isEnabled()) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
        d.reject();
    }

private:
    QRandomGenerator &rng;
};

// Tarvello's report dialogs: files named under the walk's folder, prints to
// PDF there.
class WalkReportDialogs : public reports::IReportDialogs {
public:
    WalkReportDialogs(FileNames &names, std::function<int(QDialog &)> work) : m_names(names), m_work(std::move(work)) {}
    bool choosePrinter(QPrinter &printer, QWidget *) override
    {
        const std::optional<QString> path = m_names.save(QStringLiteral("stampa \"%1\"").arg(printer.docName()),
                                                         QStringLiteral("*.pdf"), QString());
        if (!path)
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(*path);
        return true;
    }
    std::optional<QString> saveFileName(QWidget *, const QString &caption, const QString &filter,
                                        const QString &suggested) override
    {
        return m_names.save(caption, filter, suggested);
    }
    std::optional<QString> openFileName(QWidget *, const QString &caption, const QString &filter,
                                        const QString &) override
    {
        return m_names.open(caption, filter);
    }
    int runModal(QDialog &dialog) override { return m_work(dialog); }

private:
    FileNames &m_names;
    std::function<int(QDialog &)> m_work;
};

// Semprulo's: the print dialog answered to a PDF or a text file under the
// walk's folder.
class WalkAccountingDialogs : public accounting::IReportDialogs {
public:
    WalkAccountingDialogs(FileNames &names, QRandomGenerator &rng) : m_names(names), m_rng(rng) {}
    // A printer is never a real one: the dot-matrix print goes to a file
    // of the walk's as its device, any other is exported as text.
    std::optional<accounting::PrintRequest> askPrint(bool raw, int, int, int, int) override
    {
        if (m_rng.bounded(6) == 0) {
            m_names.said << QStringLiteral("[print] -> Annulla");
            return std::nullopt;
        }
        accounting::PrintRequest r;
        if (raw && m_rng.bounded(2) == 0) {
            const std::optional<QString> path = m_names.save(QStringLiteral("stampante ad aghi"), QStringLiteral("*.prn"), QString());
            if (!path)
                return std::nullopt;
            r.printerName = *path;
        } else {
            r.toFile = true;
        }
        return r;
    }
    std::optional<QString> askSaveFile(const QString &title, const QString &defaultName, const QString &filter) override
    {
        return m_names.save(title, filter, defaultName);
    }

private:
    FileNames &m_names;
    QRandomGenerator &m_rng;
};

// The backup's questions: answered at random, folders and files under the
// walk's folder.
class WalkArchiveDialogs : public archive::IArchiveDialogs {
public:
    WalkArchiveDialogs(FileNames &names, QRandomGenerator &rng) : m_names(names), m_rng(rng) {}
    int messageDlg(const QString &text, archive::TMsgDlgType, unsigned buttons) override
    {
        static const std::pair<unsigned, int> offered[] = {
            {archive::mbYes, archive::mrYes},     {archive::mbNo, archive::mrNo},         {archive::mbOK, archive::mrOk},
            {archive::mbCancel, archive::mrCancel}, {archive::mbAbort, archive::mrAbort}, {archive::mbRetry, archive::mrRetry},
            {archive::mbIgnore, archive::mrIgnore}};
        QList<int> results;
        for (const auto &[b, r] : offered)
            if (buttons & b)
                results << r;
        // Retry is pressed once at most, so that no question comes back without end.
        if (results.contains(int(archive::mrRetry)) && ++m_retries > 1)
            results.removeAll(int(archive::mrRetry));
        const int r = results.isEmpty() ? int(archive::mrOk) : results[m_rng.bounded(int(results.size()))];
        m_names.said << QStringLiteral("[?] %1 -> %2").arg(text).arg(r);
        return r;
    }
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override
    {
        const bool ok = m_rng.bounded(3) != 0;
        m_names.said << QStringLiteral("[?] %1 %2 -> %3").arg(caption, prompt, ok ? value : QStringLiteral("Annulla"));
        return ok;
    }
    bool inputPassword(const QString &, const QString &, QString &) override { return false; }
    int confirmOverwrite(const QString &destName, const QString &, const QString &, const QString &) override
    {
        static const int answers[] = {archive::idYes, archive::idNo, archive::idYesToAll, archive::idCancel};
        const int a = answers[m_rng.bounded(int(std::size(answers)))];
        m_names.said << QStringLiteral("[?] sovrascrivere %1 -> %2").arg(destName).arg(a);
        return a;
    }
    int confirmError(const QString &message, const QString &, const QString &) override
    {
        m_names.said << QStringLiteral("[!] %1").arg(message);
        return m_rng.bounded(2) ? archive::idYes : archive::idCancel;
    }
    bool selectDirectory(const QString &prompt, QString &folder) override
    {
        const std::optional<QString> path = m_names.directory(prompt);
        if (!path)
            return false;
        folder = *path;
        return true;
    }
    bool selectFile(const QString &prompt, QString &fileName) override
    {
        const std::optional<QString> path = m_names.open(prompt, QString());
        if (!path)
            return false;
        fileName = *path;
        return true;
    }
    void newStep() { m_retries = 0; }

private:
    FileNames &m_names;
    QRandomGenerator &m_rng;
    int m_retries = 0;
};

// The PDFs written under a folder since `since` read back as text; the ones
// that cannot be read are named. Without pdftotext, a PDF is only checked to
// start as one.
inline QStringList unreadablePdfs(const QString &folder, const QDateTime &since, int *read = nullptr)
{
    QStringList out;
    static const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    QDirIterator it(folder, {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo i(it.next());
        if (i.lastModified() < since)
            continue;
        QFile f(i.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly) || !f.read(5).startsWith("%PDF-")) {
            out << i.absoluteFilePath() + QStringLiteral(" is not a PDF");
            continue;
        }
        f.close();
        if (tool.isEmpty())
            continue;
        // A long print on a busy machine takes its time: only a reader that
        // fails, or still works after two minutes, counts against it.
        QProcess p;
        p.start(tool, {i.absoluteFilePath(), QStringLiteral("-")});
        if (!p.waitForFinished(120000))
            out << QStringLiteral("%1 (%2 bytes) cannot be read back: pdftotext still works after two minutes")
                       .arg(i.absoluteFilePath())
                       .arg(i.size());
        else if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            out << QStringLiteral("%1 (%2 bytes) cannot be read back: pdftotext exit code %3: %4")
                       .arg(i.absoluteFilePath())
                       .arg(i.size())
                       .arg(p.exitCode())
                       .arg(QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
        else if (read)
            ++*read;
    }
    return out;
}

} // namespace walk
