/*
 * Gives this connection a translator for the old engine's dialect and lets statements in that
 * dialect run here. The translator is built on first use, and it learns about memory tables by
 * asking this connection's registry each time it translates. prepareDialect() translates the text,
 * prepares it and binds each named parameter by name. execDialect() prepares such a statement and
 * runs it once. A memory table registered again under the same name hides the earlier registration
 * until the later one is removed.
 */
#include "engine/Database.h"
#include "engine/SqlStatement.h"
#include "engine/SqlTranslator.h"

namespace engine {

const SqlTranslator &Database::translator()
{
    // Built once and kept. The resolvers capture this, so they read m_memoryTables at every
    // translation and see tables registered after the translator was made.
    if (!m_translator) {
        m_translator = std::make_unique<SqlTranslator>(m_catalogue);
        m_translator->setMemoryTableResolver(
            [this](const QString &name) { return findMemoryTable(name) != nullptr; });
        m_translator->setMemoryTableNames([this](const QString &name) {
            const MemoryTable *t = findMemoryTable(name);
            return t ? t->sqlName : QString();
        });
        m_translator->setMemoryTableFields([this](const QString &name) {
            const MemoryTable *t = findMemoryTable(name);
            return t && t->fields ? t->fields() : QList<FieldDef>();
        });
    }
    return *m_translator;
}

void Database::registerMemoryTable(const QString &name, const QString &sqlName,
                                   std::function<QList<FieldDef>()> fields)
{
    // Removing by SQL name first means each table of MEM has at most one registration. An empty
    // name only removes the old one.
    unregisterMemoryTable(sqlName);
    if (!name.isEmpty())
        m_memoryTables.append({name, sqlName, std::move(fields)});
}

void Database::unregisterMemoryTable(const QString &sqlName)
{
    m_memoryTables.removeIf([&](const MemoryTable &t) {
        return t.sqlName.compare(sqlName, Qt::CaseInsensitive) == 0;
    });
}

const Database::MemoryTable *Database::findMemoryTable(const QString &name) const
{
    // Searched from the end, so the latest registration wins. Say "Orders" is registered with
    // sqlName A, then with B: it resolves to B, and to A again once B is unregistered.
    for (auto it = m_memoryTables.crbegin(); it != m_memoryTables.crend(); ++it)
        if (it->name.compare(name, Qt::CaseInsensitive) == 0)
            return &*it;
    return nullptr;
}

QString Database::memoryTableSqlName(const QString &name) const
{
    const MemoryTable *t = findMemoryTable(name);
    return t ? t->sqlName : QString();
}

Statement Database::prepareDialect(const SqlStatement &statement)
{
    const TranslatedSql sql = translator().translate(statement.dialectText());
    Statement st = prepare(sql.text);
    for (const auto &[name, value] : statement.parameters())
        st.bind(name, value);
    return st;
}

int Database::execDialect(const SqlStatement &statement)
{
    Statement st = prepareDialect(statement);
    return st.execute();
}

} // namespace engine
