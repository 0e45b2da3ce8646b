/*
 * Shows a built text report as a list of lines and sends it to four outputs. The caller fills
 * report() and calls refreshLines. showEvent also refreshes when the list and the report differ in
 * line count. Both print buttons first ask IReportDialogs for a print request. A request to a file
 * becomes the plain text export. Otherwise the raw path hands the report to
 * ReportOutput::printRaw, and the canvas path draws the lines itself with QPainter. Without
 * IReportDialogs, each print and export returns without doing anything. Without IUserInteraction,
 * failures pass without a message.
 */
#include "accounting/TWAnte.h"

#include "accounting/ReportOutput.h"
#include "platform/UserInteraction.h"
#include "ui/FormUtil.h"
#include "ui/NumberBox.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace accounting {

// Both pointers may be null; each use of them below checks first.
TWAnte::TWAnte(platform::IUserInteraction *ui, IReportDialogs *dialogs, QWidget *parent)
    : QDialog(parent), m_ui(ui), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("WAnte"));
    setWindowTitle(QStringLiteral("Anteprima di stampa"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    BChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    BChiudi->setObjectName(QStringLiteral("BChiudi"));
    BRaw = new QPushButton(QStringLiteral("Stampante ad aghi"), this);
    BRaw->setObjectName(QStringLiteral("BRaw"));
    BCanvas = new QPushButton(QStringLiteral("Altre stampanti"), this);
    BCanvas->setObjectName(QStringLiteral("BCanvas"));
    BText = new QPushButton(QStringLiteral("Esporta testo"), this);
    BText->setObjectName(QStringLiteral("BText"));
    BPdf = new QPushButton(QStringLiteral("Esporta PDF"), this);
    BPdf->setObjectName(QStringLiteral("BPdf"));
    Zoom = new ::ui::IntegerBox(this, m_ui);
    Zoom->setObjectName(QStringLiteral("Zoom"));
    // Zero is accepted here; ZoomChange turns it into 7 points.
    Zoom->setRange(0, 100);
    Zoom->setValue(7);
    for (QWidget *w : {static_cast<QWidget *>(BChiudi), static_cast<QWidget *>(BRaw), static_cast<QWidget *>(BCanvas),
                       static_cast<QWidget *>(BText), static_cast<QWidget *>(BPdf)})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(new QLabel(QStringLiteral("Zoom"), this));
    bar->addWidget(Zoom);
    layout->addLayout(bar);
    // Extended selection lets the user mark several lines at once; uniform item sizes spare the
    // list measuring each line of a long report.
    M = new QListWidget(this);
    M->setObjectName(QStringLiteral("M"));
    M->setSelectionMode(QAbstractItemView::ExtendedSelection);
    M->setUniformItemSizes(true);
    layout->addWidget(M);
    resize(1000, 640);
    // Called before the valueChanged connection, so the list has its fixed-pitch font from the
    // start and not only after the first zoom change.
    ZoomChange();
    connect(BChiudi, &QPushButton::clicked, this, &QDialog::reject);
    connect(BRaw, &QPushButton::clicked, this, &TWAnte::StampanteAdAghiClick);
    connect(BCanvas, &QPushButton::clicked, this, &TWAnte::AltreStampantiClick);
    connect(BText, &QPushButton::clicked, this, &TWAnte::EsportaTestoClick);
    connect(BPdf, &QPushButton::clicked, this, &TWAnte::EsportaPdfClick);
    connect(Zoom, &QSpinBox::valueChanged, this, &TWAnte::ZoomChange);
}

TWAnte::~TWAnte() = default;

void TWAnte::refreshLines()
{
    M->clear();
    M->addItems(m_report.lines());
}

void TWAnte::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the line count is compared, so a caller that rebuilds the report calls refreshLines
    // itself, as TWPrincipale::PrintReport does.
    if (M->count() != m_report.lines().size())
        refreshLines();
    setFocus();
}

void TWAnte::ZoomChange()
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    const int size = Zoom->value();
    // A zoom of 0 gives 7 points, the same size the box starts with.
    font.setPointSize(size > 0 ? size : 7);
    M->setFont(font);
}

std::optional<PrintRequest> TWAnte::askPrint(bool raw)
{
    if (!m_dialogs)
        return std::nullopt;
    return m_dialogs->askPrint(raw, 1, m_report.LastPage(), m_report.FirstPage(), m_report.LastPage());
}

bool TWAnte::exportToFile(const QStringList &lines)
{
    // With no dialogs there is no path, which counts as a cancel.
    const auto path = m_dialogs ? m_dialogs->askSaveFile(QStringLiteral("Esporta stampa in formato testo sul file"),
                                                         QStringLiteral("Esportato.txt"), QStringLiteral("testo|txt"))
                                : std::nullopt;
    if (!path)
        return false;
    QString error;
    if (!ReportOutput::writeText(lines, *path, &error)) {
        if (m_ui)
            m_ui->showWarning(error);
        return false;
    }
    return true;
}

void TWAnte::StampanteAdAghiClick()
{
    const auto request = askPrint(true);
    if (!request)
        return;
    // A print to file writes all the report's lines as text, whatever page range the request
    // holds.
    if (request->toFile) {
        exportToFile(m_report.lines());
        return;
    }
    QString error;
    if (!ReportOutput::printRaw(m_report, *request, &error) && m_ui)
        m_ui->showWarning(QStringLiteral("Stampa non riuscita: ") + error);
}

void TWAnte::AltreStampantiClick()
{
    const auto request = askPrint(false);
    if (!request)
        return;
    if (request->toFile) {
        exportToFile(m_report.lines());
        return;
    }
    const QStringList lines = ReportOutput::linesFor(m_report, *request);
    QPrinter printer(QPrinter::HighResolution);
    if (!request->printerName.isEmpty())
        printer.setPrinterName(request->printerName);
    printer.setDocName(QStringLiteral("Stampa documento"));
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (m_ui)
            m_ui->showWarning(QStringLiteral("Impossibile avviare la stampa."));
        return;
    }
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(7);
    painter.setFont(font);
    const QFontMetrics m(font, &printer);
    const int lineHeight = m.height();
    // The line is TextReport::Width characters wide and is centred in the viewport. A 4800-pixel
    // viewport and a 3600-pixel line give a left edge of 600; a line wider than the page starts at
    // 0.
    const int width = m.horizontalAdvance(QString(TextReport::Width, QLatin1Char('M')));
    const int left = std::max(0, (painter.viewport().width() - width) / 2);
    const int perPage = std::max(1, m_report.LinesPerPage);
    // Each copy after the first starts on a new page; a copy count below 1 still prints once.
    for (int copy = 0; copy < std::max(1, request->copies); ++copy) {
        if (copy > 0)
            printer.newPage();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0 && i % perPage == 0)
                printer.newPage();
            painter.drawText(left, m.ascent() + int(i % perPage) * lineHeight, lines[i]);
        }
    }
    painter.end();
}

void TWAnte::EsportaTestoClick()
{
    exportToFile(m_report.lines());
}

void TWAnte::EsportaPdfClick()
{
    const auto path = m_dialogs ? m_dialogs->askSaveFile(QStringLiteral("Esporta stampa in PDF"),
                                                         QStringLiteral("Esportato.pdf"), QStringLiteral("PDF|pdf"))
                                : std::nullopt;
    if (!path)
        return;
    QString error;
    if (!ReportOutput::writePdf(m_report, m_report.lines(), *path, &error) && m_ui)
        m_ui->showWarning(error);
}

} // namespace accounting
