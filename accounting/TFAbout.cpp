/*
 * Reads the total and available memory lines of /proc/meminfo and shows them in a small dialog
 * with the legal notice, the version and an OK button that accepts it. MemInfoValue is the single
 * reader, and PhysicalMemoryKb and MemoryLoad both call it. The constructor fills the two value
 * labels once, so the figures are those of the moment the dialog was built.
 */
#include "accounting/TFAbout.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace accounting {

namespace tfabout {

// A value of /proc/meminfo in kilobytes; 0 when missing.
qint64 MemInfoValue(const QByteArray &key)
{
    // Each call opens and reads the whole file again. A failed open gives 0, just as a missing key
    // does.
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        // The colon is added to a copy of the key, so "MemTotal" matches only the "MemTotal:" line
        // and never a longer key that starts the same way.
        if (!line.startsWith(QByteArray(key).append(':')))
            continue;
        // A line "MemTotal:   16314512 kB" becomes "16314512 kB" once simplified, and its first
        // part converts to 16314512. A non-numeric first part gives 0.
        const QList<QByteArray> parts = line.mid(key.size() + 1).simplified().split(' ');
        return parts.isEmpty() ? 0 : parts.first().toLongLong();
    }
    return 0;
}

} // namespace tfabout

qint64 TFAbout::PhysicalMemoryKb()
{
    return tfabout::MemInfoValue("MemTotal");
}

int TFAbout::MemoryLoad()
{
    const qint64 total = tfabout::MemInfoValue("MemTotal");
    const qint64 available = tfabout::MemInfoValue("MemAvailable");
    // Guards the division when the file could not be read or lacks MemTotal.
    if (total <= 0)
        return 0;
    // Total 16000000 and available 4000000 give 12000000 * 100 / 16000000 = 75, computed in 64
    // bits. A missing MemAvailable reads as 0, so the load shows 100.
    return int((total - available) * 100 / total);
}

QString TFAbout::MemoryText(qint64 kb)
{
    // The Italian locale groups thousands with dots, so 16314512 is shown as "16.314.512 KB".
    return QLocale(QLocale::Italian).toString(kb) + QStringLiteral(" KB");
}

TFAbout::TFAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FAbout"));
    setWindowTitle(QStringLiteral("Informazioni su Semprulo"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Semprulo - gestione contabilità"), this);
    QFont big = title->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    title->setFont(big);
    layout->addWidget(title);
    // The lambda assigns the caller's label pointer through the reference, so LMemoria and LCarico
    // exist before their texts are set below.
    auto row = [&](const QString &caption, QLabel *&value, const char *name) {
        auto *line = new QHBoxLayout;
        line->addWidget(new QLabel(caption, this));
        value = new QLabel(this);
        value->setObjectName(QString::fromLatin1(name));
        line->addWidget(value, 1);
        layout->addLayout(line);
    };
    row(QStringLiteral("Memoria fisica:"), LMemoria, "LMemoria");
    row(QStringLiteral("Memoria in uso:"), LCarico, "LCarico");
    LMemoria->setText(MemoryText(PhysicalMemoryKb()));
    LCarico->setText(QString::number(MemoryLoad()) + QStringLiteral(" %"));
    LCopyright = new QLabel(QStringLiteral("Copyright © Marbeno. Tutti i diritti riservati."), this);
    LCopyright->setObjectName(QStringLiteral("LCopyright"));
    layout->addWidget(LCopyright);
    LVersione = new QLabel(QStringLiteral("Versione : ") + QStringLiteral(TARVELLO_VERSION), this);
    LVersione->setObjectName(QStringLiteral("LVersione"));
    layout->addWidget(LVersione);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BOk"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);
}

} // namespace accounting
