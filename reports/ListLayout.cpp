/*
 * Builds a report layout for data that has no template. It turns the dataset's fields (or the
 * view's rows when there is no data) into columns and gives each a role from its name and type. It
 * then scans every row to learn which columns hold something and their widest text, and sizes,
 * ranks and picks columns until the page width is full. The chosen columns go through
 * ReportBuilder into a page header of titles, a detail band of fields and, when amounts are
 * present, a summary of their totals. The scan moves the dataset's cursor and puts it back on the
 * first row.
 */
#include "reports/ListLayout.h"

#include "engine/Dataset.h"
#include "engine/Field.h"
#include "engine/TableDef.h"
#include "reports/FieldAliasMap.h"
#include "reports/ReportBuilder.h"
#include "reports/ReportPainter.h"
#include "reports/ValueFormat.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace reports {

namespace {

using Role = ListLayout::Role;

// These formats are passed both to formatValue for measuring and to the field and sum items; a
// price column gets PriceFormat, and every other numeric column except whole numbers of role Other
// gets AmountFormat.
const QString AmountFormat = QStringLiteral("#,0.00;-#,0.00");
const QString PriceFormat = QStringLiteral("#,0.00##;-#,0.00##");
constexpr double Gap = 3;          // mm between two columns
constexpr double TextSize = 8;     // points
constexpr double MinWidth = 6;     // mm
constexpr double MaxWidth = 60;    // mm, a description 80
constexpr double NarrowDescription = 35; // mm, what a description keeps when room is short

// The unit prices, the first of them in this order that holds something is the one shown.
const QStringList PriceNames{QStringLiteral("PREZZO1"), QStringLiteral("PRZ"), QStringLiteral("UI"),
                             QStringLiteral("PREZZO3"), QStringLiteral("PREZZO"), QStringLiteral("COSTUNI")};

// The titles a person reads for the fields that have no alias of their own.
QString standardTitle(const QString &field)
{
    // The keys are upper case and the lookup upper-cases the field, so "qta" and "QTA" both get
    // "Quantità".
    static const QHash<QString, QString> titles{
        {QStringLiteral("ANNO"), QStringLiteral("Anno")},
        {QStringLiteral("NUMDOC"), QStringLiteral("N. Doc.")},
        {QStringLiteral("DATA"), QStringLiteral("Data")},
        {QStringLiteral("CODCLI"), QStringLiteral("Codice C/F")},
        {QStringLiteral("RAGSOC"), QStringLiteral("Ragione sociale")},
        {QStringLiteral("RAGIONE"), QStringLiteral("Ragione sociale")},
        {QStringLiteral("CODICE"), QStringLiteral("Codice")},
        {QStringLiteral("CODART"), QStringLiteral("Codice")},
        {QStringLiteral("DESCRIZION"), QStringLiteral("Descrizione")},
        {QStringLiteral("UM"), QStringLiteral("UM")},
        {QStringLiteral("QTA"), QStringLiteral("Quantità")},
        {QStringLiteral("QI"), QStringLiteral("Quantità")},
        {QStringLiteral("VI"), QStringLiteral("Valore")},
        {QStringLiteral("UI"), QStringLiteral("Valore unitario")},
        {QStringLiteral("PREZZO"), QStringLiteral("Prezzo listino")},
        {QStringLiteral("PREZZO1"), QStringLiteral("Prezzo")},
        {QStringLiteral("PREZZO2"), QStringLiteral("Importo")},
        {QStringLiteral("PREZZO3"), QStringLiteral("Prezzo medio")},
        {QStringLiteral("PRZ"), QStringLiteral("Prezzo")},
        {QStringLiteral("IMPONIBILE"), QStringLiteral("Imponibile")},
        {QStringLiteral("IVA"), QStringLiteral("Iva")},
        {QStringLiteral("TOTALE"), QStringLiteral("Totale")},
        {QStringLiteral("VALUTA"), QStringLiteral("Valuta")},
        {QStringLiteral("NETTOMERCE"), QStringLiteral("Merce")},
        {QStringLiteral("AGENTE"), QStringLiteral("Agente")},
        {QStringLiteral("PROVV"), QStringLiteral("%Provv")},
        {QStringLiteral("CALCPROVV"), QStringLiteral("Provv.")},
        {QStringLiteral("SCONTO1"), QStringLiteral("Sc. %")},
    };
    // A field not in the table keeps its own name as its title.
    return titles.value(field.toUpper(), field);
}

// One candidate column: the row scan fills it, it is then given a width and a rank, and the
// builder reads it when the column is taken.
struct Column {
    QString field;
    QString title;
    Role role = Role::Other;
    engine::FieldType type = engine::FieldType::Char;
    int size = 0;
    int rank = 3; // 0: always wanted, 1: wanted, 2-3: only in a register
    bool filled = false;
    QString longest;
    double largest = 0; // the number with the most digits
    // Stays -1 until a non-zero numeric value is seen; it then holds the field's decimals, which
    // are passed to formatValue.
    int decimals = -1;
    // 25 mm stays the width when there is no data, because the sizing loop skips every column
    // then.
    double width = 25;
    int align = Qt::AlignLeft;
    QString format;
};

} // namespace

// Type is checked first: auto-increment, boolean, memo and blob fields are internal whatever their
// name. After that, names are matched upper-cased. The order of checks matters: a numeric "CODICE"
// is Other because numeric fields return before the code check, and "DESCRIZION" is a description
// before the "COD" prefix is tried.
ListLayout::Role ListLayout::roleOf(const QString &field, int fieldType)
{
    const auto type = engine::FieldType(fieldType);
    const QString f = field.toUpper();
    switch (type) {
    case engine::FieldType::AutoInc:
    case engine::FieldType::Boolean:
    case engine::FieldType::Memo:
    case engine::FieldType::Blob:
        return Role::Internal;
    default:
        break;
    }
    static const QStringList internal{QStringLiteral("NUMERO"), QStringLiteral("RIGA"), QStringLiteral("AUTOINC"),
                                      QStringLiteral("STATO"), QStringLiteral("NOPRINT"), QStringLiteral("NOCALC"),
                                      QStringLiteral("FIX"), QStringLiteral("IMP")};
    if (internal.contains(f))
        return Role::Internal;
    if (type == engine::FieldType::Date || f == QLatin1String("ANNO") || f == QLatin1String("NUMDOC"))
        return Role::Identity;
    if (engine::isNumericType(type)) {
        if (f == QLatin1String("QTA") || f == QLatin1String("QI") || f.startsWith(QLatin1String("QUANT")))
            return Role::Quantity;
        static const QStringList amounts{QStringLiteral("TOTALE"),     QStringLiteral("IMPONIBILE"),
                                         QStringLiteral("IVA"),        QStringLiteral("PREZZO2"),
                                         QStringLiteral("IMPORTO"),    QStringLiteral("NETTOMERCE"),
                                         QStringLiteral("CALCPROVV"),  QStringLiteral("VI"),
                                         QStringLiteral("VALORE")};
        if (amounts.contains(f))
            return Role::Amount;
        if (PriceNames.contains(f))
            return Role::Price;
        return Role::Other;
    }
    if (f == QLatin1String("UM"))
        return Role::Unit;
    if (f == QLatin1String("VALUTA"))
        return Role::Currency;
    static const QStringList descriptions{QStringLiteral("DESCRIZION"), QStringLiteral("RAGSOC"),
                                          QStringLiteral("RAGIONE"), QStringLiteral("NOME"),
                                          QStringLiteral("AGENTE")};
    if (descriptions.contains(f) || f.startsWith(QLatin1String("DESCR")))
        return Role::Description;
    // Any text name starting with "COD", such as "CODCLI" or "CODART", is a code.
    if (f == QLatin1String("CODICE") || f.startsWith(QLatin1String("COD")))
        return Role::Code;
    return Role::Other;
}

ReportLayout ListLayout::build(const QString &title, const QList<FieldAlias> &view, engine::Dataset *data)
{
    const FontSpec font{QStringLiteral("DejaVu Sans"), TextSize, false};
    const FontSpec bold{QStringLiteral("DejaVu Sans"), TextSize, true};
    // An alias counts only when it is non-empty and differs from the field name ignoring case; an
    // alias that merely repeats the name falls back to the standard title.
    auto aliasOf = [&](const QString &field) {
        for (const FieldAlias &a : view)
            if (a.field.compare(field, Qt::CaseInsensitive) == 0 && !a.alias.isEmpty() &&
                a.alias.compare(a.field, Qt::CaseInsensitive) != 0)
                return a.alias;
        return standardTitle(field);
    };

    // The fields in the data's order (the view's when there is no data), as
    // far as the view names them.
    QList<Column> columns;
    // A dataset with no fields is treated like no dataset: the columns come from the view and keep
    // their default widths.
    const bool haveData = data && data->fieldCount() > 0;
    if (haveData) {
        const FieldAliasMap aliases{view};
        for (int i = 0; i < data->fieldCount(); ++i) {
            const engine::Field &f = data->field(i);
            // An empty view keeps every field; otherwise a field that the map does not find is
            // left out.
            if (!view.isEmpty() && !aliases.find(f.name()))
                continue;
            Column c;
            c.field = f.name();
            c.type = f.type();
            c.size = f.size();
            c.role = roleOf(f.name(), int(f.type()));
            if (c.role == Role::Internal || c.type == engine::FieldType::Time)
                continue;
            columns << c;
        }
    } else {
        // Without data, each column is a Char of role Other, so it gets no format, left alignment
        // and rank 3.
        for (const FieldAlias &a : view) {
            Column c;
            c.field = a.field;
            columns << c;
        }
    }
    for (Column &c : columns) {
        c.title = aliasOf(c.field);
        if (engine::isNumericType(c.type)) {
            c.align = Qt::AlignRight;
            const bool whole = c.type == engine::FieldType::SmallInt || c.type == engine::FieldType::Integer;
            // Example: SmallInt and Integer columns of role Other print with no format, while an
            // integer QTA (role Quantity) still gets the amount format.
            c.format = c.role == Role::Price ? PriceFormat : (whole && c.role == Role::Other ? QString() : AmountFormat);
        }
    }

    // What the rows hold: which columns have something, and their widest text.
    bool anyRow = false;
    // The scan needs an active dataset; otherwise no column is filled and anyRow stays false, so
    // no column is removed below.
    if (haveData && data->isActive()) {
        QList<int> index;
        for (const Column &c : columns)
            index << data->findField(c.field)->index();
        // The loop walks the cursor over every row between disableControls and enableControls;
        // first() puts the cursor back on the first row before controls are enabled again.
        data->disableControls();
        for (data->first(); !data->eof(); data->next()) {
            anyRow = true;
            for (int k = 0; k < columns.size(); ++k) {
                Column &c = columns[k];
                const engine::Field &f = data->field(index[k]);
                const QVariant v = f.value();
                if (v.isNull())
                    continue;
                if (engine::isNumericType(c.type)) {
                    // Numbers are formatted once, the largest at the end.
                    const double d = v.toDouble();
                    // Zeros do not count, so a column holding only zeros and nulls stays unfilled
                    // and is removed below, unless it is QI or VI.
                    if (d == 0)
                        continue;
                    // Keeps the value of greatest magnitude. On a tie the negative value wins,
                    // since its minus sign makes it wider: -12.5 replaces 12.5, but 12.5 does not
                    // replace -12.5.
                    if (!c.filled || std::abs(d) > std::abs(c.largest) || (d < 0 && std::abs(d) == std::abs(c.largest)))
                        c.largest = d;
                    c.decimals = f.decimals();
                    c.filled = true;
                    continue;
                }
                // Strings are trimmed so that padding does not widen the column; other values such
                // as dates go through formatValue with the column's format, which is empty for
                // non-numeric columns.
                const QString text = v.typeId() == QMetaType::QString ? v.toString().trimmed()
                                                                       : formatValue(v, c.format, f.decimals());
                if (text.isEmpty())
                    continue;
                c.filled = true;
                if (text.size() > c.longest.size())
                    c.longest = text;
            }
        }
        data->first();
        data->enableControls();
        // Formatting only the value of greatest magnitude gives a numeric column's widest text
        // without formatting every row.
        for (Column &c : columns)
            if (c.filled && engine::isNumericType(c.type))
                c.longest = formatValue(c.largest, c.format, c.decimals);
    }
    // The inventory's quantity and value are its answer: shown also when every row holds 0.
    static const QStringList alwaysShown{QStringLiteral("QI"), QStringLiteral("VI")};
    for (Column &c : columns)
        if (!c.filled && alwaysShown.contains(c.field.toUpper())) {
            c.filled = true;
            c.longest = formatValue(0.0, c.format, 2);
        }
    // Empty columns are removed only when there were rows; with no rows nothing was measured, so
    // every column stays.
    if (anyRow)
        columns.erase(std::remove_if(columns.begin(), columns.end(), [](const Column &c) { return !c.filled; }),
                      columns.end());
    for (Column &c : columns) {
        if (!haveData)
            continue;
        // Room for the widest text as any device draws it, a little wider than measured.
        double w = std::max(textWidth(c.title, bold), textWidth(c.longest, font)) * 1.06 + 1.5;
        // With no rows, a Char column of size 40 gets at least min(40 × 1.6, 60) = 60 mm, and one
        // of size 10 gets at least 16 mm.
        if (!anyRow && c.type == engine::FieldType::Char)
            w = std::max(w, std::min(c.size * 1.6, MaxWidth));
        // Example: a title 20 mm wide and a longest text of 15 mm give 20 × 1.06 + 1.5 = 22.7 mm;
        // the result is held between 6 mm and 60 mm, or 80 mm for a description.
        c.width = std::clamp(w, MinWidth, c.role == Role::Description ? 80.0 : MaxWidth);
    }

    // The columns a person reads first.
    bool measured = false, firstDate = true, firstCode = true, firstDescription = true;
    QString price;
    // The outer loop runs over PriceNames, so the choice follows that list's order, not the
    // columns' order: with both PREZZO and PRZ present, PRZ is chosen.
    for (const QString &p : PriceNames)
        for (const Column &c : columns)
            if (price.isEmpty() && c.role == Role::Price && c.field.compare(p, Qt::CaseInsensitive) == 0)
                price = c.field;
    // PROVV is wanted only when a CALCPROVV column is still present.
    const bool commission = std::any_of(columns.begin(), columns.end(), [](const Column &c) {
        return c.field.compare(QLatin1String("CALCPROVV"), Qt::CaseInsensitive) == 0;
    });
    // Ranks follow column order: the first date, code and description met get 0 and later ones
    // lower ranks, while ANNO and NUMDOC always get 0.
    for (Column &c : columns) {
        switch (c.role) {
        case Role::Identity:
            // std::exchange returns the old flag and clears it, so only the first date column gets
            // rank 0.
            c.rank = c.type == engine::FieldType::Date ? (std::exchange(firstDate, false) ? 0 : 3) : 0;
            break;
        case Role::Code:
            c.rank = std::exchange(firstCode, false) ? 0 : 2;
            break;
        case Role::Description:
            c.rank = std::exchange(firstDescription, false) ? 0 : 1;
            break;
        case Role::Quantity:
        case Role::Amount:
            // Any quantity or amount makes the list measured, which switches the selection below
            // to rank order.
            measured = true;
            c.rank = 0;
            break;
        case Role::Unit:
            c.rank = 0;
            break;
        case Role::Price:
            // Only the chosen price is wanted; every other price gets rank 3 and is never taken in
            // a measured list.
            c.rank = c.field == price ? 1 : 3;
            break;
        case Role::Currency:
            c.rank = 1;
            break;
        default:
            // The commission's rate goes with the commission.
            c.rank = c.field.compare(QLatin1String("PROVV"), Qt::CaseInsensitive) == 0 && commission ? 1 : 3;
            break;
        }
    }

    // As many as the page holds: by rank for rows with quantities or amounts
    // (the ranks that are wanted only), in order for the others.
    const double body = 190;
    QList<int> taken;
    double used = 0;
    // The width used if c were taken next; the gap is added only when a column is already taken.
    auto room = [&](const Column &c) { return used + (taken.isEmpty() ? 0 : Gap) + c.width; };
    if (measured) {
        // Rank 0 columns are placed before rank 1 and ranks 2 and 3 never are, so an always-wanted
        // column further right can take the room of a wanted one.
        for (int rank = 0; rank <= 1; ++rank)
            for (int k = 0; k < columns.size(); ++k) {
                Column &c = columns[k];
                if (c.rank != rank)
                    continue;
                // Example: used 150 with a 40 mm column gives 150 + 3 + 40 = 193 > 190. A taken 70
                // mm description gives up min(70 − 35, 3) = 3 mm and becomes 67 mm, so used drops
                // to 147 and the column fits at exactly 190.
                if (room(c) > body) {
                    // A description gives up width before a wanted column is left out.
                    for (int t : taken) {
                        Column &d = columns[t];
                        if (d.role == Role::Description && d.width > NarrowDescription) {
                            const double give = std::min(d.width - NarrowDescription, room(c) - body);
                            d.width -= give;
                            used -= give;
                        }
                    }
                }
                // A column that still does not fit is skipped, and later, narrower columns may
                // still be taken.
                if (room(c) > body)
                    continue;
                used = room(c);
                taken << k;
            }
        // Puts the taken columns back into data order after taking them by rank.
        std::sort(taken.begin(), taken.end());
    } else {
        // Without quantities or amounts, columns are taken in order, and the first one that does
        // not fit ends the list.
        for (int k = 0; k < columns.size(); ++k) {
            if (room(columns[k]) > body)
                break;
            used = room(columns[k]);
            taken << k;
        }
    }
    // The unit goes after its quantity.
    int quantity = -1, unit = -1;
    // quantity and unit are positions in taken, not indexes into columns.
    for (int i = 0; i < taken.size(); ++i) {
        if (quantity < 0 && columns[taken[i]].role == Role::Quantity)
            quantity = i;
        if (unit < 0 && columns[taken[i]].role == Role::Unit)
            unit = i;
    }
    // Example: with the unit at 0 and the quantity at 2, move(0, 2) leaves the quantity at 1 and
    // the unit at 2; with the unit at 5 and the quantity at 2, move(5, 3) puts the unit right
    // after it.
    if (quantity >= 0 && unit >= 0 && unit != quantity + 1)
        taken.move(unit, unit < quantity ? quantity : quantity + 1);

    ReportBuilder b(title);
    b.page({210, 297}).margins(10, 10, 10, 10);
    // The 16 mm page header holds the title in its first 8 mm, the column titles at 10 mm and the
    // rule at 15.5 mm.
    b.band(BandType::PageHeader, 16).font(13, true).label(title, {0, 0, 130, 8})
        .font(8).system(SystemVar::Date, {130, 0, 60, 6}, Qt::AlignRight, QStringLiteral("Stampato il "));
    b.band(BandType::Detail, 5);
    b.band(BandType::PageFooter, 8).font(8).system(SystemVar::PageNofM, {130, 2, 60, 5}, Qt::AlignRight);
    double x = 0;
    QList<std::pair<const Column *, double>> totals;
    for (int k : taken) {
        const Column &c = columns[k];
        // band() returns to the same page header each time and sets its height again, so all
        // titles land in one band.
        b.band(BandType::PageHeader, 16).font(bold).label(c.title, {x, 10, c.width, 5}, c.align);
        // The detail item is named with the whole field name, replacing the name that field()
        // derived.
        b.band(BandType::Detail, 5).font(font).field(c.field, {x, 0, c.width, 5}, c.format, c.align).name(c.field);
        // The pointer stays valid because columns is not changed after this point.
        if (c.role == Role::Amount)
            totals << std::pair{&c, x};
        x += c.width + Gap;
    }
    // The end of the last column is x less the gap added after it, or 0 when no column was taken.
    const double right = std::max(0.0, x - Gap);
    b.band(BandType::PageHeader, 16).line({0, 15.5, right, 0}, 0.3);
    if (!totals.isEmpty()) {
        b.band(BandType::Summary, 8).line({0, 0.5, right, 0}, 0.3);
        b.font(bold).label(QStringLiteral("Totale"), {0, 1.5, 30, 5});
        for (const auto &[c, at] : totals)
            b.sum(c->field, {at - 10, 1.5, c->width + 10, 5}, AmountFormat, Qt::AlignRight)
                .name(QStringLiteral("Totale") + c->field);
    }
    return b.layout();
}

} // namespace reports
