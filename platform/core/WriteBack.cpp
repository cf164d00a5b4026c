#include "WriteBack.h"

#include "Database.h"
#include "Error.h"
#include "Query.h"
#include "ResultReader.h"
#include "StatementText.h"

namespace platform {

using namespace Qt::StringLiterals;

void WriteBack::setStatement(const QString& text) {
    m_statement = text;
    m_table.reset();
    m_editable.clear();
}

const QString& WriteBack::table() {
    if (!m_table)
        m_table = singleTableOf(m_statement);
    return *m_table;
}

QString WriteBack::keyColumn(Database& database) {
    return table().isEmpty() ? QString() : database.primaryKey(table());
}

bool WriteBack::editable(Database& database, const QStringList& columns, int column) {
    if (column < 0 || column >= columns.size())
        return false;
    if (m_editable.empty()) {
        QString key;
        try {
            key = keyColumn(database);
        } catch (const Error&) {
            return false;
        }
        const bool hasKey = !key.isEmpty() && indexOfColumn(columns, key) >= 0;
        m_editable.assign(size_t(columns.size()), false);
        for (qsizetype i = 0; i < columns.size(); ++i)
            m_editable[size_t(i)] = hasKey && columns.at(i).compare(key, Qt::CaseInsensitive) != 0;
    }
    return m_editable[size_t(column)];
}

RowWrite WriteBack::write(Database& database, const QStringList& columns, const QStringList& row, int column,
                          const QString& text) {
    const QString key = database.primaryKey(table());
    const int keyIndex = indexOfColumn(columns, key);
    RowAsRead asRead{database.quoteIdentifier(table()), database.quoteIdentifier(key), row.value(keyIndex), {}, {}};
    // Every column the list read, so that no change another program made to the row since goes
    // unseen: the row is written only while it holds all of them.
    QStringList after;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (i == keyIndex)
            continue;
        asRead.columns.append(database.quoteIdentifier(columns.at(i)));
        asRead.values.append(row.value(i));
        after.append(i == column ? text : row.value(i));
    }
    Query scratch(database, u"write-back"_s);
    return updateAsRead(scratch,
                        u"UPDATE %1 SET %2=:value WHERE %3=:key"_s.arg(
                            asRead.table, database.quoteIdentifier(columns.value(column)), asRead.keyColumn),
                        {text, asRead.key}, asRead, after);
}

} // namespace platform
