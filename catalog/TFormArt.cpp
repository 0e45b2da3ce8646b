/*
 * Read-only detail window for the article at the current row of the shared Magazzino dataset. Each
 * program-driven show runs FormShow, which fills the fields, the supplier web link, the list's
 * picture, today's promotion and the extra discounts, and sets the option boxes from the main
 * window's view switches. Clicking an option box runs the matching view command in the main
 * window, then recomputes the figures that depend on it. aggpromo reads m_extra and m_promotion,
 * so it has to run after TRovaExtra and after the promotion lookup. ExpandFieldPlaceholders builds
 * the web link and IsWebAddress checks it before a double-click opens it.
 */
#include "catalog/TFormArt.h"
#include "platform/DecimalRounding.h"

#include "catalog/CatalogHost.h"
#include "core/Dati.h"
#include "core/Util.h"
#include "engine/Database.h"
#include "engine/Dataset.h"
#include "engine/Table.h"
#include "ui/DBSupport.h"
#include "ui/TextInput.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace catalog {

namespace {

// Every figure in the window is written in Italian number format.
const QLocale kItalian(QLocale::Italian, QLocale::Italy);

QString number(double v, int decimals = 2)
{
    return platform::DecimalText(kItalian, v, decimals);
}

// A width of 0 leaves the edit free to stretch.
QLineEdit *readOnlyEdit(QWidget *parent, const char *name, int width = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    ui::makeShownOnly(e);
    if (width > 0)
        e->setMaximumWidth(width);
    return e;
}

QCheckBox *box(QWidget *parent, const char *name, const QString &text, bool displayOnly)
{
    auto *b = new QCheckBox(text, parent);
    b->setObjectName(QLatin1String(name));
    if (displayOnly) {
        // Shown, never changed by the user.
        b->setAttribute(Qt::WA_TransparentForMouseEvents);
        b->setFocusPolicy(Qt::NoFocus);
    }
    return b;
}

} // namespace

// Each field's value, trimmed, replaces the tag "<<" + upper-cased field name + ">>". Tags are
// matched case-sensitively. For a URL the value is percent-encoded, so "c=<<CODF>>" with CODF "A
// B" becomes "c=A%20B". Text without any matching tag comes back unchanged.
QString ExpandFieldPlaceholders(const QString &text, const engine::Dataset &row, bool forUrl)
{
    QString out = text;
    for (int i = 0; i < row.fieldCount(); ++i) {
        const engine::Field &f = row.field(i);
        const QString tag = QStringLiteral("<<") + f.name().toUpper() + QStringLiteral(">>");
        const int at = out.indexOf(tag);
        if (at < 0)
            continue;
        const QString value = f.asString().trimmed();
        out.replace(at, tag.size(), forUrl ? QString::fromLatin1(QUrl::toPercentEncoding(value)) : value);
    }
    return out;
}

// Parsing is strict. The scheme must be http or https in any letter case, and the host must be
// non-empty. A file: link, or "http:" with no host, is refused.
bool IsWebAddress(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

TFormArt::TFormArt(CatalogHost &host, QWidget *parent) : QDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("TFormArt"));
    setWindowTitle(QStringLiteral("Dettaglio articolo"));

    DBEditSigf = readOnlyEdit(this, "DBEditSigf", 60);
    DBEditCodf = readOnlyEdit(this, "DBEditCodf");
    DBEditDescrizion = readOnlyEdit(this, "DBEditDescrizion");
    DBEditPrezzoL = readOnlyEdit(this, "DBEditPrezzoL", 120);
    DBEditSconto1 = readOnlyEdit(this, "DBEditSconto1", 70);
    DBEditSconto2 = readOnlyEdit(this, "DBEditSconto2", 70);
    DBEditSconto3 = readOnlyEdit(this, "DBEditSconto3", 70);
    DBEditPrz = readOnlyEdit(this, "DBEditPrz", 120);
    DBEditConfMin = readOnlyEdit(this, "DBEditConfMin", 120);
    // Only the three state boxes and this one are display-only. The five option boxes below can be
    // clicked.
    DBCheckSenzaScon = box(this, "DBCheckSenzaScon", QString(), true);
    // The numeric fields are right-aligned.
    for (QLineEdit *e : {DBEditPrezzoL, DBEditSconto1, DBEditSconto2, DBEditSconto3, DBEditPrz, DBEditConfMin})
        e->setAlignment(Qt::AlignRight);

    auto *code = new QHBoxLayout;
    code->addWidget(DBEditSigf);
    code->addWidget(DBEditCodf, 1);
    auto *discounts = new QHBoxLayout;
    for (QLineEdit *e : {DBEditSconto1, DBEditSconto2, DBEditSconto3})
        discounts->addWidget(e);
    discounts->addStretch();
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Codice articolo"), code);
    form->addRow(QStringLiteral("Descrizione"), DBEditDescrizion);
    form->addRow(QStringLiteral("Prezzo di listino"), DBEditPrezzoL);
    form->addRow(QStringLiteral("Sconti "), discounts);
    form->addRow(QStringLiteral("Prezzo calcolato"), DBEditPrz);
    form->addRow(QStringLiteral("Prezzo netto"), DBCheckSenzaScon);
    form->addRow(QStringLiteral("Confezione minima"), DBEditConfMin);

    CheckGestito = box(this, "CheckGestito", QStringLiteral("Gestito a magazzino"), true);
    CheckNuovo = box(this, "CheckNuovo", QStringLiteral("Nuovo "), true);
    CheckOrdinazione = box(this, "CheckOrdinazione", QStringLiteral("Solo su ordinazione"), true);
    auto *status = new QHBoxLayout;
    status->addWidget(CheckGestito);
    status->addWidget(CheckNuovo);
    status->addWidget(CheckOrdinazione);
    status->addStretch();

    GroupExtra = new QGroupBox(QStringLiteral("EXTRA"), this);
    GroupExtra->setObjectName(QStringLiteral("GroupExtra"));
    EditExtra1 = readOnlyEdit(GroupExtra, "EditExtra1", 80);
    EditExtra2 = readOnlyEdit(GroupExtra, "EditExtra2", 80);
    EditExtra3 = readOnlyEdit(GroupExtra, "EditExtra3", 80);
    EditRicarico = readOnlyEdit(GroupExtra, "EditRicarico", 80);
    auto *extra = new QFormLayout(GroupExtra);
    extra->addRow(QStringLiteral("Sconto 1"), EditExtra1);
    extra->addRow(QStringLiteral("Sconto 2"), EditExtra2);
    extra->addRow(QStringLiteral("Sconto 3 "), EditExtra3);
    extra->addRow(QStringLiteral("Ricarico"), EditRicarico);

    GroupPromo = new QGroupBox(QStringLiteral("Promozioni"), this);
    GroupPromo->setObjectName(QStringLiteral("GroupPromo"));
    EditPrezzoPromo = readOnlyEdit(GroupPromo, "EditPrezzoPromo", 100);
    EditQtaPromo = readOnlyEdit(GroupPromo, "EditQtaPromo", 100);
    EditDal = readOnlyEdit(GroupPromo, "EditDal", 100);
    EditAl = readOnlyEdit(GroupPromo, "EditAl", 100);
    LabelPrezzoPromo = new QLabel(QStringLiteral("Prezzo"), GroupPromo);
    LabelQtaPromo = new QLabel(QStringLiteral("Quantità minima promozione"), GroupPromo);
    LabelDal = new QLabel(QStringLiteral("Dal"), GroupPromo);
    LabelAl = new QLabel(QStringLiteral("al"), GroupPromo);
    auto *promo = new QGridLayout(GroupPromo);
    promo->addWidget(LabelPrezzoPromo, 0, 0);
    promo->addWidget(EditPrezzoPromo, 0, 1);
    promo->addWidget(LabelQtaPromo, 1, 0);
    promo->addWidget(EditQtaPromo, 1, 1);
    promo->addWidget(LabelDal, 2, 0);
    promo->addWidget(EditDal, 2, 1);
    promo->addWidget(LabelAl, 3, 0);
    promo->addWidget(EditAl, 3, 1);

    auto *options = new QGroupBox(QStringLiteral("Visualizza"), this);
    Base = box(options, "Base", QStringLiteral("Sconto base"), false);
    Extra = box(options, "Extra", QStringLiteral("Sconti Extra"), false);
    Ricarico = box(options, "Ricarico", QStringLiteral("Ricarichi"), false);
    promozioni = box(options, "promozioni", QStringLiteral("Promozioni"), false);
    Precisione = box(options, "Precisione", QStringLiteral("Precisione"), false);
    auto *optionLayout = new QVBoxLayout(options);
    for (QCheckBox *b : {Base, Extra, Ricarico, promozioni, Precisione})
        optionLayout->addWidget(b);

    auto *boxes = new QHBoxLayout;
    boxes->addWidget(GroupExtra);
    boxes->addWidget(GroupPromo);
    boxes->addWidget(options);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    InWeb = new QLabel(this);
    InWeb->setObjectName(QStringLiteral("InWeb"));
    InWeb->setTextInteractionFlags(Qt::NoTextInteraction);
    InWeb->setCursor(Qt::PointingHandCursor);
    InWeb->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    InWeb->setToolTip(QStringLiteral("Doppio clic per aprire la pagina del fornitore"));
    // QLabel has no double-click signal, so eventFilter catches the double-click on the link and
    // calls InWebDblClick.
    InWeb->installEventFilter(this);
    BitBtn1 = new QPushButton(QStringLiteral("&Chiudi"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Image1);
    bottom->addWidget(InWeb, 1);
    bottom->addWidget(BitBtn1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(status);
    layout->addLayout(boxes);
    layout->addLayout(bottom);

    // Closing the window is an accept, because nothing in it can be edited.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Base, &QCheckBox::clicked, this, &TFormArt::BaseClick);
    connect(Extra, &QCheckBox::clicked, this, &TFormArt::ExtraClick);
    connect(Ricarico, &QCheckBox::clicked, this, &TFormArt::RicaricoClick);
    connect(promozioni, &QCheckBox::clicked, this, &TFormArt::promozioniClick);
    connect(Precisione, &QCheckBox::clicked, this, &TFormArt::PrecisioneClick);
}

TFormArt::~TFormArt() = default;

// Returns null when there is no data module, no Magazzino dataset, or the dataset is closed or
// empty. Every reader in this window copes with null by showing blanks or zeros.
engine::Dataset *TFormArt::article() const
{
    engine::Dataset *d = m_host.dati ? m_host.dati->Magazzino : nullptr;
    return d && d->isActive() && !d->isEmpty() ? d : nullptr;
}

void TFormArt::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example a restore. Only shows
    // triggered by the program refill the window, so a restore does not recompute anything.
    if (!event->spontaneous())
        FormShow();
}

bool TFormArt::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == InWeb && event->type() == QEvent::MouseButtonDblClick) {
        InWebDblClick();
        // The double-click is consumed here and goes no further.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormArt::FormShow()
{
    // The click handlers do nothing until this refresh finishes and sets the flag back at the end.
    m_handlersOn = false;
    engine::Dataset *a = article();
    const QString list = a ? a->fieldByName(QStringLiteral("LISTINO")).asString().trimmed() : QString();
    const QString code = a ? a->fieldByName(QStringLiteral("CODICE")).asString().trimmed() : QString();

    // 1. The supplier's web address for the article: shown only when the
    //    list's template has placeholders that the article filled.
    InWeb->clear();
    if (a && m_host.dati) {
        ui::runUserAction(m_host.ui, [&] {
            const QString web =
                m_host.dati->database()
                    .scalar(QStringLiteral("SELECT WEB FROM lis00 WHERE DESCRIZION = ?"), {list})
                    .toString()
                    .trimmed();
            const QString link = ExpandFieldPlaceholders(web, *a, true);
            // The link is shown only if at least one placeholder was filled. A template with no
            // tags, or with tags that match no field, shows no link.
            if (link != web)
                InWeb->setText(link);
        });
    }
    // 2. The list's picture from the program folder; a list name that is no
    //    plain file name shows none.
    Image1->clear();
    Image1->hide();
    const QString folder = m_host.programFolder ? m_host.programFolder() : QString();
    // A list name containing a path separator or ".." is refused, so the picture is always
    // "s_<list>.bmp" directly inside the program folder, for example s_LISTA1.bmp.
    if (!folder.isEmpty() && !list.isEmpty() && !list.contains(QLatin1Char('/'))
        && !list.contains(QLatin1Char('\\')) && !list.contains(QLatin1String(".."))) {
        const QString picture = QDir(folder).filePath(QStringLiteral("s_%1.bmp").arg(list));
        if (QFileInfo::exists(picture)) {
            Image1->setPixmap(QPixmap(picture));
            Image1->show();
        }
    }
    // 3. The promotion valid today.
    m_promotion.reset();
    if (a && m_host.pricing)
        ui::runUserAction(m_host.ui, [&] { m_promotion = m_host.pricing->FindPromotion(list, code); });
    m_hasPromotion = m_promotion.has_value();
    // 4. The option boxes from the main window's view switches; the status boxes.
    const auto checked = [this](const char *action) {
        return m_host.viewSwitch && m_host.viewSwitch(QString::fromLatin1(action));
    };
    Base->setChecked(checked("VisualizzaScontiBase"));
    Extra->setChecked(checked("VisualizzaScontiExtra"));
    Ricarico->setChecked(checked("VisualizzaRicarichiExtra"));
    Precisione->setChecked(checked("VisualizzaPrecisione"));
    promozioni->setChecked(checked("VisualizzaPromozioni"));
    // Without a host view command, clicking a box could not change the main window's switches, so
    // the boxes are disabled.
    for (QCheckBox *b : {Base, Extra, Ricarico, promozioni, Precisione})
        b->setEnabled(bool(m_host.runViewCommand));
    // STATO values 1, 2 and 3 tick Gestito, Nuovo and Ordinazione in turn. Any other value, or no
    // article, leaves all three clear.
    const int state = a ? int(a->fieldByName(QStringLiteral("STATO")).asInteger()) : 0;
    CheckGestito->setChecked(state == 1);
    CheckNuovo->setChecked(state == 2);
    CheckOrdinazione->setChecked(state == 3);
    showArticle();
    TRovaExtra();
    // 5. The promotion's figures.
    EditQtaPromo->setText(m_promotion ? number(m_promotion->quantity) : QString());
    EditDal->setText(m_promotion ? m_promotion->from.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    EditAl->setText(m_promotion ? m_promotion->to.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    // Whether the promotion widgets are visible depends only on whether a promotion was found, not
    // on the Promozioni box.
    setPromotionVisible(m_hasPromotion);
    // 6.
    aggpromo();
    m_handlersOn = true;
}

void TFormArt::showArticle()
{
    engine::Dataset *a = article();
    const auto text = [a](const char *field) {
        return a ? a->fieldByName(QString::fromLatin1(field)).asString().trimmed() : QString();
    };
    const auto value = [a](const char *field) {
        return a ? a->fieldByName(QString::fromLatin1(field)).asFloat() : 0.0;
    };
    DBEditSigf->setText(text("SIGF"));
    DBEditCodf->setText(text("CODF"));
    DBEditDescrizion->setText(text("DESCRIZION"));
    DBEditPrezzoL->setText(number(value("PREZZOL")));
    DBEditSconto1->setText(number(value("SCONTO1")));
    DBEditSconto2->setText(number(value("SCONTO2")));
    DBEditSconto3->setText(number(value("SCONTO3")));
    DBEditConfMin->setText(number(value("CONFMIN")));
    DBCheckSenzaScon->setChecked(a && a->fieldByName(QStringLiteral("SENZASCON")).asBoolean());
    // The calculated price under the switches in force now.
    double prz = 0;
    if (a && m_host.pricing)
        ui::runUserAction(m_host.ui, [&] {
            prz = m_host.pricing->ArticleCalcFields(core::ArticleRow::fromSupplier(*a)).prz;
        });
    DBEditPrz->setText(number(prz));
}

void TFormArt::TRovaExtra()
{
    engine::Dataset *a = article();
    // m_extra keeps the fetched values even when their boxes are unchecked, because aggpromo
    // checks the boxes itself.
    m_extra = {};
    if (a && m_host.pricing)
        ui::runUserAction(m_host.ui, [&] {
            m_extra = m_host.pricing->GetExtraDiscounts(a->fieldByName(QStringLiteral("LISTINO")).asString().trimmed(),
                                                        a->fieldByName(QStringLiteral("SIGF")).asString().trimmed(),
                                                        a->fieldByName(QStringLiteral("FAMIGLIA")).asString().trimmed());
        });
    // An unchecked box shows 0 in place of the fetched discount or markup.
    EditRicarico->setText(number(Ricarico->isChecked() ? m_extra.markup : 0));
    EditExtra1->setText(number(Extra->isChecked() ? m_extra.discount1 : 0));
    EditExtra2->setText(number(Extra->isChecked() ? m_extra.discount2 : 0));
    EditExtra3->setText(number(Extra->isChecked() ? m_extra.discount3 : 0));
}

void TFormArt::aggpromo()
{
    // With no promotion the price shown is 0, although the promotion widgets are hidden in that
    // case.
    double price = 0;
    if (m_promotion) {
        price = m_promotion->price;
        // Extra discounts are taken off only when the promotion's withoutDiscounts flag is set,
        // and only the ones the Extra box shows. They compound, each on the reduced price. For
        // example, 100 with discounts of 10 and 5 gives 90, then 85.5.
        if (m_promotion->withoutDiscounts) {
            const double shown[] = {Extra->isChecked() ? m_extra.discount1 : 0, Extra->isChecked() ? m_extra.discount2 : 0,
                                    Extra->isChecked() ? m_extra.discount3 : 0};
            for (double d : shown)
                price -= price * d / 100;
        }
        // The markup is added in either case. Continuing the example, a 20 markup turns 85.5 into
        // 102.6, which is shown as "103".
        price += price * (Ricarico->isChecked() ? m_extra.markup : 0) / 100;
    }
    // Whole units, halves away from zero.
    EditPrezzoPromo->setText(number(price, 0));
}

void TFormArt::setPromotionVisible(bool visible)
{
    for (QWidget *w : std::initializer_list<QWidget *>{EditPrezzoPromo, EditQtaPromo, EditDal, EditAl, LabelPrezzoPromo,
                                                       LabelQtaPromo, LabelDal, LabelAl})
        w->setVisible(visible);
}

void TFormArt::runView(const char *action)
{
    // Without a host view command this does nothing, and the click then only recomputes with the
    // unchanged switches.
    if (m_host.runViewCommand)
        m_host.runViewCommand(QString::fromLatin1(action));
}

void TFormArt::BaseClick()
{
    if (!m_handlersOn)
        return;
    // The base discount affects only the calculated price and the promotion price, not the extra
    // discounts, so TRovaExtra is not rerun here.
    runView("VisualizzaScontiBase");
    showArticle();
    aggpromo();
}

void TFormArt::ExtraClick()
{
    if (!m_handlersOn)
        return;
    runView("VisualizzaScontiExtra");
    showArticle();
    TRovaExtra();
    aggpromo();
}

void TFormArt::RicaricoClick()
{
    if (!m_handlersOn)
        return;
    runView("VisualizzaRicarichiExtra");
    showArticle();
    TRovaExtra();
    aggpromo();
}

void TFormArt::promozioniClick()
{
    if (!m_handlersOn)
        return;
    // Only the promotion parts are refreshed here; the calculated price in DBEditPrz is not
    // recomputed.
    runView("VisualizzaPromozioni");
    setPromotionVisible(m_hasPromotion);
    aggpromo();
}

void TFormArt::PrecisioneClick()
{
    if (!m_handlersOn)
        return;
    // Precision affects only the calculated price; the promotion price is left as it was.
    runView("VisualizzaPrecisione");
    showArticle();
}

void TFormArt::InWebDblClick()
{
    const QString link = InWeb->text().trimmed();
    // An empty link does nothing. The label is empty when the list's template filled no
    // placeholder.
    if (link.isEmpty())
        return;
    // Only a web address is handed to the desktop: a file, a program or any
    // other kind of link taken from the data is refused.
    if (!IsWebAddress(link)) {
        ui::showError(m_host.ui, QStringLiteral("Indirizzo web non valido: %1").arg(link));
        return;
    }
    // Without a host openUrl, a valid address is simply not opened.
    if (m_host.openUrl)
        m_host.openUrl(link);
}

} // namespace catalog
