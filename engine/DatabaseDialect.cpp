#include "engine/Database.h"
#include "engine/SqlStatement.h"
#include "engine/SqlTranslator.h"

namespace engine {

const SqlTranslator &Database::translator()
{
    if (!m_translator)
        m_translator = std::make_unique<SqlTranslator>(m_catalogue);
    return *m_translator;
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
