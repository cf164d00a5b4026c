#include "KeyedWindows.h"

#include "Database.h"
#include "Error.h"
#include "StatementText.h"

namespace platform {

using namespace Qt::StringLiterals;

void KeyedWindows::setStatement(const QString& driverText) {
    m_text = driverText;
    m_filter = equalityFilterOf(driverText);
    m_key.reset();
}

const QString& KeyedWindows::key(Database& database) {
    if (!m_key) {
        try {
            m_key = decide(database);
        } catch (const Error&) {
            // The catalog could not be read: the list is read by position, as any other.
            if (database.lost())
                throw;
            m_key = QString();
        }
    }
    return *m_key;
}

QString KeyedWindows::decide(Database& database) const {
    if (!m_filter)
        return {};
    const QString table = singleTableOf(m_text);
    QString key = database.primaryKey(table);
    if (key.isEmpty() || m_filter->isEmpty() || m_filter->compare(key, Qt::CaseInsensitive) == 0)
        return key;
    const std::optional<QList<QStringList>> indexes = database.indexes(table);
    if (!indexes)
        return {};
    for (const QStringList& columns : *indexes) {
        // An index on the filtered column that goes on with another column gives its rows in the
        // order of that column.
        if (columns.size() > 1 && columns.at(0).compare(*m_filter, Qt::CaseInsensitive) == 0 &&
            columns.at(1).compare(key, Qt::CaseInsensitive) != 0)
            return {};
    }
    return key;
}

QString KeyedWindows::keyCondition(Database& database, const char16_t* comparison) const {
    // The statement ends with its table's name or its one comparison: the key's joins it.
    return u"%1 %2 %3%4?"_s.arg(m_text, m_filter->isEmpty() ? u"WHERE"_s : u"AND"_s, database.quoteIdentifier(*m_key),
                                QString::fromUtf16(comparison));
}

QString KeyedWindows::after(Database& database, int limit) const {
    return u"%1 ORDER BY %2 LIMIT %3"_s.arg(keyCondition(database, u">"), database.quoteIdentifier(*m_key),
                                            QString::number(limit));
}

QString KeyedWindows::before(Database& database, int limit) const {
    return u"%1 ORDER BY %2 DESC LIMIT %3"_s.arg(keyCondition(database, u"<"), database.quoteIdentifier(*m_key),
                                                 QString::number(limit));
}

} // namespace platform
