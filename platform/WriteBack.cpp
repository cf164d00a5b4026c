/*
 * Turns an edited cell into an UPDATE of one row, found by its table's primary key. The table name
 * is parsed from the statement on first use and kept, as are the answers about which columns may
 * be written. setStatement() drops both, forgetColumns() the answers alone. write() works out the
 * key anew and judges by the outcome and the row count whether the row was there.
 */
#include "WriteBack.h"

#include "Database.h"
#include "Error.h"
#include "ResultReader.h"
#include "Statement.h"
#include "StatementText.h"

namespace platform {

using namespace Qt::StringLiterals;

namespace {

const QString kRowGone = u"Запись не найдена: возможно, она уже удалена."_s;

} // namespace

void WriteBack::setStatement(const QString& text) {
    m_statement = text;
    m_table.reset();
    m_editable.clear();
}

const QString& WriteBack::table() {
    // An unset m_table means not parsed yet; an empty one is a result too, so a statement without
    // a single table is parsed once.
    if (!m_table)
        m_table = singleTableOf(m_statement);
    return *m_table;
}

bool WriteBack::editable(Database& database, const QStringList& columns, int column) {
    if (column < 0 || column >= columns.size())
        return false;
    // The answers fit the columns they were made from, so forgetColumns() must come before a call
    // with other columns.
    if (m_editable.empty()) {
        QString key;
        try {
            key = table().isEmpty() ? QString() : database.primaryKey(table());
        } catch (const Error&) {
            // Nothing is stored here, so the next call asks for the key again.
            return false;
        }
        const bool hasKey = !key.isEmpty() && indexOfColumn(columns, key) >= 0;
        m_editable.assign(size_t(columns.size()), false);
        for (qsizetype i = 0; i < columns.size(); ++i)
            m_editable[size_t(i)] = hasKey && columns.at(i).compare(key, Qt::CaseInsensitive) != 0;
    }
    return m_editable[size_t(column)];
}

void WriteBack::write(Database& database, const QStringList& columns, const QStringList& row, int column,
                      const QString& text) {
    const QString key = database.primaryKey(table());
    const QString keyValue = row.value(indexOfColumn(columns, key));
    // Names cannot be bound as parameters and are quoted into the text; both values are bound.
    Statement statement(database, u"UPDATE %1 SET %2=? WHERE %3=?"_s.arg(
                                      database.quoteIdentifier(table()),
                                      database.quoteIdentifier(columns.value(column)), database.quoteIdentifier(key)));
    const Statement::Outcome outcome = statement.execute({text, keyValue});
    if (outcome == Statement::Outcome::NoRowMatched)
        throw Error(kRowGone);
    if (outcome == Statement::Outcome::Warning)
        throw Error(statement.diagnostics());
    // A count of 0 is a row that is gone, but where the engine counts only the rows it changed
    // (MariaDB), also one that already held the text: only a second look tells them apart.
    if (statement.rowsChanged() == 0 &&
        (!database.traits().countsOnlyChangedRows || !rowExists(database, key, keyValue)))
        throw Error(kRowGone);
}

bool WriteBack::rowExists(Database& database, const QString& key, const QString& keyValue) {
    Statement statement(database, u"SELECT 1 FROM %1 WHERE %2=?"_s.arg(database.quoteIdentifier(table()),
                                                                       database.quoteIdentifier(key)));
    statement.execute({keyValue});
    return ResultReader(statement).nextRow(0).has_value();
}

} // namespace platform
