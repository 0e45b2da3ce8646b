#include "shell/TFSearch.h"

#include "core/Util.h"
#include "engine/MemTable.h"
#include "engine/Table.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace shell {

int TFSearch::s_instances = 0;

TFSearch::TFSearch(const engine::Table &listTable, const QString &keyIndexName, const QString &keyFieldName,
                   const QString &secondIndexName, const QString &secondFieldName, const QString &condition,
                   const QVariantList &params, QWidget *parent)
    : QDialog(parent), m_keyIndexName(keyIndexName), m_keyFieldName(keyFieldName),
      m_secondIndexName(secondIndexName), m_secondFieldName(secondFieldName)
{
    setObjectName(QStringLiteral("FSearch"));
    setWindowTitle(QStringLiteral("Ricerca ..."));

    EditSearch = new QLineEdit(this);
    EditSearch->setObjectName(QStringLiteral("EditSearch"));
    EditSearch->setMinimumWidth(280);
    connect(EditSearch, &QLineEdit::textEdited, this, &TFSearch::EditSearchChange);
    EditSearch->installEventFilter(this);
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("&Annulla"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(EditSearch);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The copy reads the same rows through a dataset of its own, so that the
    // list's current record does not move while the user types.
    m_table = std::make_unique<engine::Table>(listTable.database());
    m_table->setObjectName(QStringLiteral("Tabella"));
    if (qobject_cast<const engine::MemTable *>(&listTable))
        m_table->setTableDef(std::make_shared<engine::TableDef>(listTable.tableDef()));
    else
        m_table->setTableName(listTable.tableName());
    m_table->setReadOnly(true);
    if (!condition.isEmpty())
        m_table->setCondition(condition, params);
    m_table->open();
    ++s_instances; // last: a box whose table fails to open does not count
}

TFSearch::~TFSearch()
{
    --s_instances;
}

void TFSearch::setStartText(const QString &text)
{
    EditSearch->setText(text);
    EditSearch->deselect();
    EditSearch->setCursorPosition(int(text.size()));
    EditSearchChange(text);
}

bool TFSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EditSearch && event->type() == QEvent::KeyPress)
        EditSearchKeyDown(static_cast<QKeyEvent *>(event));
    return QDialog::eventFilter(watched, event);
}

void TFSearch::EditSearchKeyDown(QKeyEvent *event)
{
    const QString key = event->text();
    if (!key.isEmpty())
        m_complete = key.at(0).unicode() >= 32 && key.at(0).unicode() != 127;
    // The key that opened the box stays: the next key goes after it.
    if (EditSearch->text().size() == 1 && EditSearch->hasSelectedText()) {
        EditSearch->deselect();
        EditSearch->setCursorPosition(1);
    }
    if (EditSearch->text().size() > 1)
        m_active = true;
}

QString TFSearch::text() const
{
    return EditSearch->text();
}

void TFSearch::EditSearchChange(const QString &typedText)
{
    QString text = typedText;
    // Codes are kept in capitals (a to z only); a "?" search is left as typed.
    if (UpperCaseInput && !text.startsWith(QLatin1Char('?')) && text != core::UpCaseText(text)) {
        const int pos = EditSearch->cursorPosition();
        text = core::UpCaseText(text);
        EditSearch->setText(text);
        EditSearch->setCursorPosition(pos);
    }
    // A deletion is left as it is: completing it again would undo it.
    const bool grew = text.size() > m_typed.size();
    m_typed = text;
    if (!m_active || !grew)
        return;
    // The plain search completes only after a printable key; the "?" search
    // after any key that added to the text.
    const bool second = text.startsWith(QLatin1Char('?'));
    if (!second && !m_complete)
        return;
    const QString needle = second ? text.mid(1) : text;
    if (needle.isEmpty())
        return;
    const QString key = second ? (m_secondIndexName.trimmed().isEmpty()
                                      ? QString()
                                      : nearest(m_secondIndexName, m_secondFieldName, SecondFixedKeyValues, needle))
                               : nearest(m_keyIndexName, m_keyFieldName, FixedKeyValues, needle);
    if (key.size() <= needle.size() || !key.startsWith(needle, Qt::CaseInsensitive))
        return;
    // The value found is shown as it is stored; the part not typed is selected.
    const int typedLength = int(text.size());
    EditSearch->setText(text.left(text.size() - needle.size()) + key);
    EditSearch->setSelection(typedLength, int(key.size() - needle.size()));
}

bool TFSearch::FindNearestText(engine::Table &table, const QString &fieldName, const QVariantList &fixed,
                               const QString &text)
{
    const engine::Field *field = table.findField(fieldName);
    const auto landsOn = [&](const QString &sought) {
        QVariantList key = fixed;
        key << sought;
        table.findNearest(key);
        return field && field->asString().startsWith(text, Qt::CaseInsensitive);
    };
    if (!field) {
        landsOn(text); // no field to compare with: the text as typed
        return false;
    }
    // Names and codes are stored in capitals: those of the text are sought
    // first, then the text as typed (a value stored as it was typed).
    const QString capitals = text.toUpper();
    if (landsOn(capitals))
        return true;
    if (capitals == text)
        return false;
    if (landsOn(text))
        return true;
    // Neither begins with the text: the nearest in capitals.
    landsOn(capitals);
    return false;
}

QString TFSearch::nearest(const QString &indexName, const QString &fieldName, const QVariantList &fixed,
                          const QString &text)
{
    try {
        if (m_table->indexName() != indexName)
            m_table->setIndexName(indexName);
        if (m_table->isEmpty())
            return {};
        FindNearestText(*m_table, fieldName, fixed, text);
        // A row past the fixed values is not a match.
        const QStringList &fixedFields = &fixed == &FixedKeyValues ? FixedKeyFields : SecondFixedKeyFields;
        for (int i = 0; i < fixed.size() && i < fixedFields.size(); ++i)
            if (m_table->fieldByName(fixedFields[i]).value().toString() != fixed[i].toString())
                return {};
        return m_table->fieldByName(fieldName).asString();
    } catch (const std::exception &) {
        // No usable index or field: the box simply does not complete.
        return {};
    }
}

} // namespace shell
