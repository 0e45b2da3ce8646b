#include "ui/DBSupport.h"

#include "engine/Dataset.h"
#include "engine/EngineError.h"
#include "engine/Field.h"
#include "platform/NumberText.h"
#include "platform/UserInteraction.h"

#include <QAction>
#include <QDate>
#include <QDateTime>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QLoggingCategory>
#include <QMenu>
#include <QTime>

#include <cmath>
#include <optional>

namespace ui {

using engine::EngineError;
using engine::Field;
using engine::FieldType;

namespace {

Q_LOGGING_CATEGORY(lcData, "tarvello.ui.data")

const QLocale &italian()
{
    static const QLocale it(QLocale::Italian, QLocale::Italy);
    return it;
}

QString numberText(double value, int decimals)
{
    QLocale loc = italian();
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    if (decimals > 0)
        return loc.toString(value, 'f', decimals);
    return loc.toString(value, 'g', 15);
}

QDate parseDate(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    bool okD = false, okM = false, okY = false;
    const int d = parts[0].trimmed().toInt(&okD);
    const int m = parts[1].trimmed().toInt(&okM);
    const int y = parts[2].trimmed().toInt(&okY);
    if (!okD || !okM || !okY || parts[2].trimmed().size() != 4)
        return {};
    return QDate(y, m, d);
}

} // namespace

QString editText(const Field &field, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (field.type()) {
    case FieldType::Numeric:
    case FieldType::Float:
        return numberText(value.toDouble(), field.decimals());
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QString::number(value.toLongLong());
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("Sì") : QStringLiteral("No");
    case FieldType::Date:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case FieldType::Time:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::Timestamp:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    default:
        return value.toString();
    }
}

QVariant parseInput(const Field &field, const QString &text, const QString &caption)
{
    const QString t = text.trimmed();
    const QString name = caption.trimmed().isEmpty() ? field.displayLabel() : caption;
    switch (field.type()) {
    case FieldType::Char:
    case FieldType::Memo:
        return text;
    case FieldType::Blob:
        return text.toUtf8();
    default:
        break;
    }
    if (t.isEmpty())
        return {};
    switch (field.type()) {
    case FieldType::Numeric:
    case FieldType::Float:
        if (const auto d = platform::ReadTypedNumber(t))
            return *d;
        throw EngineError(platform::NotANumberMessage(name, t));
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc: {
        const auto d = platform::ReadTypedNumber(t);
        if (!d)
            throw EngineError(platform::NotANumberMessage(name, t));
        if (*d != std::floor(*d) || std::fabs(*d) > 9.0e15)
            throw EngineError(QStringLiteral("«%1»: «%2» non è un numero intero.").arg(name, t));
        if ((field.type() == FieldType::SmallInt && (*d < -32768 || *d > 32767))
            || (field.type() != FieldType::SmallInt && (*d < -2147483648.0 || *d > 2147483647.0)))
            throw EngineError(QStringLiteral("«%1»: «%2» è fuori dall'intervallo ammesso.").arg(name, t));
        return qint64(*d);
    }
    case FieldType::Boolean: {
        const QString u = t.toUpper();
        if (u == QLatin1String("S") || u == QStringLiteral("SÌ") || u == QLatin1String("SI")
            || u == QLatin1String("T") || u == QLatin1String("TRUE") || u == QLatin1String("1"))
            return true;
        if (u == QLatin1String("N") || u == QLatin1String("NO") || u == QLatin1String("F")
            || u == QLatin1String("FALSE") || u == QLatin1String("0"))
            return false;
        throw EngineError(QStringLiteral("'%1' non è un valore logico valido.").arg(t));
    }
    case FieldType::Date: {
        const QDate d = parseDate(t);
        if (!d.isValid())
            throw EngineError(QStringLiteral("«%1»: «%2» non è una data valida.").arg(name, t));
        return d;
    }
    case FieldType::Time: {
        QTime tm = QTime::fromString(t, QStringLiteral("H:mm:ss"));
        if (!tm.isValid())
            tm = QTime::fromString(t, QStringLiteral("H:mm"));
        if (!tm.isValid())
            throw EngineError(QStringLiteral("'%1' non è un orario valido.").arg(t));
        return tm;
    }
    case FieldType::Timestamp: {
        const int space = int(t.indexOf(QLatin1Char(' ')));
        const QDate d = parseDate(space < 0 ? t : t.left(space));
        QTime tm(0, 0);
        if (space >= 0) {
            const QString rest = t.mid(space + 1).trimmed();
            tm = QTime::fromString(rest, QStringLiteral("H:mm:ss"));
            if (!tm.isValid())
                tm = QTime::fromString(rest, QStringLiteral("H:mm"));
        }
        if (!d.isValid() || !tm.isValid())
            throw EngineError(QStringLiteral("'%1' non è una data e ora valida.").arg(t));
        return QDateTime(d, tm);
    }
    default:
        return text;
    }
}

bool isRightAligned(const Field &field)
{
    return engine::isNumericType(field.type());
}

void showError(platform::IUserInteraction *ui, const QString &text)
{
    if (ui)
        ui->showWarning(text);
    else
        qCWarning(lcData).noquote() << text;
}

bool runUserAction(platform::IUserInteraction *ui, const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const engine::AbortException &) {
        return false;
    } catch (const EngineError &e) {
        showError(ui, e.message());
        return false;
    } catch (const std::exception &e) {
        // Handlers may throw other errors; a slot must not let them escape.
        showError(ui, QString::fromLocal8Bit(e.what()));
        return false;
    }
}

void addMoveActions(QMenu *menu, engine::Dataset *dataset, const MoveAction (&moves)[4])
{
    using Step = void (engine::Dataset::*)();
    const Step steps[] = {&engine::Dataset::first, &engine::Dataset::prior, &engine::Dataset::next,
                          &engine::Dataset::last};
    for (int i = 0; i < 4; ++i) {
        QAction *a = menu->addAction(moves[i].text);
        a->setObjectName(QString::fromLatin1(moves[i].name));
        const Step step = steps[i];
        QObject::connect(a, &QAction::triggered, menu, [dataset, step] {
            if (dataset->isActive())
                (dataset->*step)();
        });
    }
}

} // namespace ui
