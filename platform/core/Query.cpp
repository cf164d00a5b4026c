#include "Query.h"

#include "DataSource.h"
#include "Database.h"
#include "Error.h"
#include "Placeholders.h"
#include "ResultReader.h"
#include "StatementText.h"
#include "Text.h"

#include <algorithm>

namespace platform {

using namespace Qt::StringLiterals;

namespace {

// Texts whose placeholders a query keeps parsed, as many as the statements it keeps prepared.
constexpr qsizetype kParsedTexts = qsizetype(StatementCache::kKept);

QueryObserver* g_observer = nullptr;

// Ends a statement's result however the reading of it ends.
class ResultEnd {
public:
    explicit ResultEnd(Statement& statement)
        : m_statement(statement) {}
    ~ResultEnd() { m_statement.closeResult(); }
    ResultEnd(const ResultEnd&) = delete;
    ResultEnd& operator=(const ResultEnd&) = delete;

private:
    Statement& m_statement;
};

// A window of a plain SELECT's rows.
QString windowText(const QString& driverText, int limit, int offset) {
    return u"%1 LIMIT %2 OFFSET %3"_s.arg(driverText, QString::number(limit), QString::number(offset));
}

} // namespace

void Query::setObserver(QueryObserver* observer) {
    g_observer = observer;
}

Query::Query(Database& database, const QString& name, QObject* parent)
    : QObject(parent)
    , m_database(&database) {
    setObjectName(name);
    m_database->attach(this);
}

Query::~Query() {
    if (m_database)
        m_database->detach(this);
    for (DataSource* source : std::as_const(m_sources))
        source->queryDestroyed();
}

void Query::clearSql() {
    setSql(QString());
    m_lines.clear();
}

void Query::addSql(const QString& line) {
    QStringList lines = m_lines;
    lines.append(line);
    setSql(lines.join(u'\n'));
    m_lines = lines;
}

void Query::setSql(const QString& statement) {
    close();
    m_writeBack.setStatement(statement);
    m_lines = statement.isEmpty() ? QStringList() : QStringList{statement};
    // A list rebound again and again goes back to the same few texts.
    auto parsed = m_parsedTexts.constFind(statement);
    if (parsed == m_parsedTexts.constEnd()) {
        if (m_parsedTexts.size() >= kParsedTexts)
            m_parsedTexts.clear();
        parsed = m_parsedTexts.insert(statement, parsePlaceholders(statement));
    }
    m_driverText = parsed->text;
    m_windowed = windowableSelect(m_driverText);
    m_keyed.setStatement(m_windowed ? m_driverText : QString());
    m_paramNames = parsed->names;
    m_paramValues = QStringList();
    for (qsizetype i = 0; i < m_paramNames.size(); ++i)
        m_paramValues.append(QString());
}

QString Query::sql() const {
    return m_lines.join(u'\n');
}

QString Query::paramName(int index) const {
    if (index < 0 || index >= paramCount())
        fail(u"parameter index %1 out of range"_s.arg(index));
    return m_paramNames.at(index);
}

QString Query::param(int index) const {
    if (index < 0 || index >= paramCount())
        fail(u"parameter index %1 out of range"_s.arg(index));
    return m_paramValues.at(index);
}

void Query::setParam(int index, const QString& value) {
    if (index < 0 || index >= paramCount())
        fail(u"parameter index %1 out of range"_s.arg(index));
    m_paramValues[index] = value;
}

void Query::setParams(const QStringList& values) {
    for (qsizetype i = 0; i < values.size(); ++i)
        setParam(int(i), values.at(i));
}

void Query::fail(const QString& what) const {
    throw Error(objectName().isEmpty() ? what : objectName() + u": "_s + what);
}

void Query::run(const QString& text, bool expectResult, bool kept, const QStringList& keyValue) {
    if (!m_database || !m_database->connected())
        throw Error(u"Нет подключения к базе данных."_s, Error::Kind::Connection);
    m_database->ensureLive();
    if (m_driverText.trimmed().isEmpty())
        fail(u"the statement is empty"_s);
    m_statement = nullptr;
    m_statement = &m_statements.prepare(*m_database, text, kept);
    m_executedText = text;
    const Statement::Outcome outcome =
        m_statement->execute(keyValue.isEmpty() ? m_paramValues : m_paramValues + keyValue);
    if (g_observer)
        g_observer->executed(*this);
    if (outcome == Statement::Outcome::Warning && !expectResult) {
        // A warning on a write is never taken for success.
        const QString detail = m_statement->diagnostics();
        m_statement->closeResult();
        throw Error(detail.isEmpty() ? u"The database reported a warning on this change."_s : detail);
    }
}

void Query::readColumns() {
    const QStringList columns = ResultReader(*m_statement).columnNames();
    if (columns.isEmpty())
        fail(u"the statement returns no result set"_s);
    m_columns = columns;
    m_writeBack.forgetColumns();
}

std::optional<QStringList> Query::fetchRow() {
    std::optional<QStringList> row = ResultReader(*m_statement).nextRow(int(m_columns.size()));
    if (g_observer)
        g_observer->fetched(*this, row.has_value());
    return row;
}

Query::ReadRows Query::readRows(int offset, int limit, bool withColumns) {
    const QString text = m_windowed ? windowText(m_driverText, limit, offset) : m_driverText;
    // The first window of a statement is run again and again; one far down a list seldom is.
    return readWindow(text, {}, limit, withColumns, offset == 0);
}

AheadRead Query::firstWindowRead(const QString& statement, const QStringList& values) {
    const ParsedStatement parsed = parsePlaceholders(statement);
    AheadRead read;
    read.text = windowableSelect(parsed.text) ? windowText(parsed.text, WindowPlan::kFirstWindow, 0) : parsed.text;
    read.values = values;
    while (read.values.size() < parsed.names.size())
        read.values.append(QString());
    return read;
}

std::optional<Query::ReadRows> Query::takeReadAhead(const QString& text, int limit, bool withColumns) {
    if (!m_database || !m_database->connected() || m_driverText.trimmed().isEmpty())
        return std::nullopt;
    std::optional<AheadResult> taken = m_database->takeAhead(text, m_paramValues);
    if (!taken || (withColumns && taken->columns.isEmpty()))
        return std::nullopt;
    m_executedText = text;
    if (g_observer)
        g_observer->executed(*this);
    if (withColumns) {
        m_columns = taken->columns;
        m_writeBack.forgetColumns();
    }
    ReadRows read;
    for (QStringList& row : taken->rows) {
        if (m_windowed && int(read.rows.size()) >= limit)
            break;
        if (g_observer)
            g_observer->fetched(*this, true);
        read.rows.push_back(std::move(row));
    }
    read.ended = !m_windowed || int(read.rows.size()) < limit;
    if (read.ended && g_observer)
        g_observer->fetched(*this, false);
    return read;
}

Query::ReadRows Query::readWindow(const QString& text, const QStringList& keyValue, int limit, bool withColumns,
                                  bool kept) {
    if (keyValue.isEmpty()) {
        if (std::optional<ReadRows> read = takeReadAhead(text, limit, withColumns))
            return std::move(*read);
    }
    run(text, true, kept, keyValue);
    const ResultEnd end(*m_statement);
    ReadRows read;
    if (withColumns)
        readColumns();
    while (!m_windowed || int(read.rows.size()) < limit) {
        std::optional<QStringList> row = fetchRow();
        if (!row) {
            read.ended = true;
            break;
        }
        read.rows.push_back(std::move(*row));
    }
    // Past the last row of its window, so that the driver finishes the statement and leaves
    // the database free for other connections.
    if (!read.ended)
        ResultReader(*m_statement).nextRow(0);
    return read;
}

Query::ReadRows Query::readByKey(const QString& key, const WindowPlan::Read& plan, int& offset) {
    const int column = columnIndex(key);
    offset = plan.offset;
    if (column >= 0 && !m_window.empty() && plan.offset == m_window.end()) {
        const QString last = m_window.row(m_window.end() - 1).value(column);
        return readWindow(m_keyed.after(*m_database, plan.limit), {last}, plan.limit, false, false);
    }
    if (column >= 0 && !m_window.empty() && plan.offset + plan.limit == m_window.first()) {
        const QString first = m_window.row(m_window.first()).value(column);
        ReadRows read = readWindow(m_keyed.before(*m_database, plan.limit), {first}, plan.limit, false, false);
        std::reverse(read.rows.begin(), read.rows.end());
        // Next to the rows held, however many there are now. Reaching the first row says nothing
        // of where the list ends; rows removed in front of them since leave as many places above
        // them that hold no row, not read for again until the list is read anew.
        offset = m_window.first() - int(read.rows.size());
        if (read.ended)
            m_firstRowThere = offset;
        read.ended = false;
        return read;
    }
    // Away from the rows held: from a position, as the list stands now.
    m_firstRowThere = 0;
    return readRows(plan.offset, plan.limit, false);
}

bool Query::readRow(int row) {
    if (row < m_firstRowThere)
        return false;
    if (m_window.holds(row))
        return true;
    if ((m_count && row >= *m_count) || !readable() || !m_windowed)
        return false;
    std::optional<WindowPlan::Read> plan = m_plan.near(m_window, row);
    if (!plan) {
        // Elsewhere in the list: the rows around it, within the rows there are.
        if (!m_count)
            countRows();
        if (row >= *m_count)
            return false;
        plan = WindowPlan::around(row, *m_count);
    }
    const QString& key = m_keyed.key(*m_database);
    int offset = plan->offset;
    ReadRows read = key.isEmpty() ? readRows(plan->offset, plan->limit, false) : readByKey(key, *plan, offset);
    const std::optional<int> counted = m_count;
    if (read.ended)
        m_count = offset + int(read.rows.size());
    m_window.put(offset, std::move(read.rows), row, m_windowed);
    // Rows others removed or added since the list was counted.
    if (counted && m_count != counted)
        emit rowCountChanged();
    return m_window.holds(row);
}

void Query::countRows() {
    if (m_count)
        return;
    if (m_windowed) {
        try {
            run(u"SELECT COUNT(*) FROM (%1) counted_rows"_s.arg(m_driverText), true, true);
            std::optional<QStringList> count;
            {
                const ResultEnd end(*m_statement);
                const ResultReader reader(*m_statement);
                count = reader.nextRow(1);
                if (count) {
                    if (g_observer)
                        g_observer->fetched(*this, true);
                    // On to the end, as after a window: the SQLite driver leaves a statement
                    // closed before its end unfinished, holding the file against other programs'
                    // writes, and runs it again as a result without rows.
                    if (!reader.nextRow(0) && g_observer)
                        g_observer->fetched(*this, false);
                }
            }
            bool isNumber = false;
            const int rows = count ? count->value(0).toInt(&isNumber) : 0;
            if (isNumber) {
                m_count = rows;
                return;
            }
        } catch (const Error&) {
            // A statement the engine cannot count as a derived table (columns of one name from two
            // tables): it is counted by reading it through, a window at a time, below.
            if (m_database && m_database->lost())
                throw;
        }
    }
    while (!m_count && readable() && readRow(m_window.end()))
        ;
    if (!m_count)
        m_count = m_window.end();
}

void Query::startResult(int keep) {
    m_count.reset();
    m_window.clear();
    m_firstRowThere = 0;
    m_plan.restart();
    int current = -1;
    try {
        ReadRows read = readRows(0, WindowPlan::kFirstWindow, true);
        // On the connection the statement ran on, which may have been made anew for it.
        m_resultConnection = m_database->connectionNumber();
        if (read.ended)
            m_count = int(read.rows.size());
        m_window.put(0, std::move(read.rows), 0, m_windowed);
        if (!m_window.empty()) {
            current = std::max(keep, 0);
            if (!readRow(current)) {
                countRows();
                current = *m_count - 1;
                readRow(current);
            }
        }
    } catch (const Error&) {
        endResult();
        throw;
    }
    emit aboutToReset();
    setCurrent(current);
    take(Step::Started);
    const ReadsAheadDropped dropped(currentRowRead() ? m_database : nullptr);
    emit reset();
    notifyDataChange(QString());
}

void Query::take(Step step) {
    switch (step) {
    case Step::Started:
        Q_ASSERT(m_state == State::Closed);
        m_state = m_current < 0 ? State::AtEnd : State::OnRow;
        break;
    case Step::Moved:
        Q_ASSERT(m_state != State::Closed && m_current >= 0);
        m_state = State::OnRow;
        break;
    case Step::WalkedOff:
        Q_ASSERT(m_state != State::Closed);
        m_state = State::AtEnd;
        break;
    case Step::Ended:
        m_state = State::Closed;
        break;
    }
}

void Query::open() {
    if (active())
        return;
    startResult(0);
}

void Query::setCurrent(int row) {
    m_current = row;
    m_currentValues = row >= 0 && m_window.holds(row) ? m_window.row(row) : QStringList();
}

void Query::endResult() {
    m_window.clear();
    m_count.reset();
    m_current = -1;
    m_currentValues.clear();
    take(Step::Ended);
}

void Query::close() {
    if (!active())
        return;
    emit aboutToReset();
    endResult();
    emit reset();
}

void Query::forgetStatements() {
    m_statement = nullptr;
    m_statements.clear();
}

void Query::connectionClosing() {
    close();
    forgetStatements();
}

void Query::connectionReplaced() {
    forgetStatements();
    if (active() && !m_count)
        m_count = m_window.end();
}

void Query::databaseDestroyed() {
    connectionClosing();
    m_database = nullptr;
}

void Query::execSql() {
    close();
    m_rowsAffected = -1;
    run(m_driverText, false, true);
    m_rowsAffected = m_statement->rowsChanged();
    m_statement->closeResult();
    if (m_rowsAffected != 0)
        m_database->noteChange();
}

void Query::refresh() {
    if (!active()) {
        open();
        return;
    }
    const int keep = m_current;
    close();
    startResult(keep);
}

void Query::requireActive() const {
    if (!active())
        fail(u"Cannot perform this operation on a closed dataset"_s);
}

int Query::recordCount() const {
    if (!active())
        return 0;
    return m_count ? *m_count : -1;
}

int Query::rowCountAskingEngine() {
    if (!active())
        return 0;
    countRows();
    return *m_count;
}

bool Query::readable() const {
    return m_database && m_database->connectionNumber() == m_resultConnection;
}

bool Query::readableWithoutConnecting() const {
    return readable() && !m_database->lost();
}

int Query::rowCountWithoutConnecting() {
    if (active() && !m_count && !readableWithoutConnecting())
        return m_window.end();
    return rowCountAskingEngine();
}

bool Query::isEmpty() {
    return !active() || !readRow(m_firstRowThere);
}

void Query::moveTo(int row) {
    requireActive();
    if (row < 0)
        return;
    if (!readRow(row)) {
        // Past the end: the last row.
        const int rows = rowCountAskingEngine();
        if (rows == 0)
            return;
        row = rows - 1;
        if (!readRow(row))
            return;
    }
    if (row == m_current) {
        take(Step::Moved);
        return;
    }
    setCurrent(row);
    take(Step::Moved);
    const ReadsAheadDropped dropped(currentRowRead() ? m_database : nullptr);
    emit currentRowChanged(row);
    notifyDataChange(QString());
}

void Query::first() {
    requireActive();
    if (isEmpty()) {
        take(Step::WalkedOff);
        return;
    }
    moveTo(m_firstRowThere);
}

void Query::next() {
    requireActive();
    if (!readRow(m_current + 1)) {
        take(Step::WalkedOff);
        return;
    }
    moveTo(m_current + 1);
}

void Query::last() {
    requireActive();
    const int rows = rowCountAskingEngine();
    if (rows > 0)
        moveTo(rows - 1);
    // As after a move past the last row: a walk from here ends at once.
    take(Step::WalkedOff);
}

int Query::columnIndex(const QString& name) const {
    return indexOfColumn(m_columns, name);
}

QString Query::fieldByName(const QString& column) const {
    requireActive();
    const int index = columnIndex(column);
    if (index < 0)
        fail(u"Field '%1' not found"_s.arg(column));
    return m_currentValues.value(index);
}

int Query::integerByName(const QString& column) const {
    return toInteger(fieldByName(column));
}

QString Query::value(int row, int column) {
    if (row == m_current)
        return m_currentValues.value(column);
    if (!active())
        return QString();
    // The rows held stay shown while the connection is lost or made anew. Others are read
    // only without connecting: asked while a grid paints, a lost connection is taken up again
    // by the next operation, which may ask for the password, never by a paint.
    if (!m_window.holds(row) && (!readableWithoutConnecting() || !readRow(row)))
        return QString();
    return m_window.row(row).value(column);
}

bool Query::editable(int column) {
    if (!m_live || !active() || !m_database || !m_writeBack.editable(*m_database, m_columns, column))
        return false;
    const ColumnRule* rule = ruleOf(columnName(column));
    return !rule || rule->readOnlyReason.isEmpty();
}

qsizetype Query::ruleIndex(const QString& column) const {
    // Asked for every cell a grid paints: compared in place, without a folded copy of the name.
    for (qsizetype i = 0; i < m_columnRules.size(); ++i) {
        if (m_columnRules.at(i).column.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const Query::ColumnRule* Query::ruleOf(const QString& column) const {
    const qsizetype at = ruleIndex(column);
    return at < 0 ? nullptr : &m_columnRules.at(at);
}

Query::ColumnRule& Query::ruleFor(const QString& column) {
    const qsizetype at = ruleIndex(column);
    if (at >= 0)
        return m_columnRules[at];
    m_columnRules.append({column, {}, {}});
    return m_columnRules.last();
}

void Query::setColumnReadOnly(const QString& column, const QString& why) {
    ruleFor(column).readOnlyReason = why;
}

QString Query::readOnlyReason(int column) const {
    const ColumnRule* rule = ruleOf(columnName(column));
    return rule ? rule->readOnlyReason : QString();
}

void Query::setWrittenWith(const QString& column, const WrittenWith& writes) {
    ruleFor(column).writtenWith = writes;
}

RowWrite Query::writeCell(int row, int column, const QString& text) {
    requireActive();
    if (!editable(column))
        fail(u"Field '%1' cannot be modified"_s.arg(columnName(column)));
    moveTo(row);
    if (value(m_current, column) == text)
        return RowWrite::Written;

    m_database->ensureLive();
    const ColumnRule* rule = ruleOf(columnName(column));
    const WrittenWith writtenWith = rule ? rule->writtenWith : WrittenWith();
    const auto write = [&] {
        std::optional<Transaction> together;
        if (writtenWith && !m_database->inTransaction())
            together.emplace(*m_database);
        const RowWrite written = m_writeBack.write(*m_database, m_columns, m_currentValues, column, text);
        if (written != RowWrite::Written)
            return written;
        if (writtenWith)
            writtenWith(m_currentValues.value(column), text);
        if (together)
            together->commit();
        return written;
    };
    // A conflict undoes the whole transaction, so it is run again by whoever began it: the log's
    // recording of the edit when there is one, this write otherwise.
    const auto retried = [&] {
        return onceMoreOnConflict(*m_database, write);
    };
    const RowWrite outcome = m_cellWrites ? m_cellWrites(cellEdit(column, text), retried) : retried();
    if (outcome != RowWrite::Written)
        return outcome;
    m_database->noteChange();
    if (m_window.holds(m_current))
        m_window.row(m_current)[column] = text;
    m_currentValues[column] = text;
    emit cellChanged(m_current, column);
    notifyDataChange(columnName(column));
    return outcome;
}

Query::CellEdit Query::cellEdit(int column, const QString& text) {
    const QString key = keyColumn();
    return {
        m_writeBack.tableName(), key, m_currentValues.value(indexOfColumn(m_columns, key)), m_columns, m_currentValues,
        columnName(column),      text};
}

QString Query::keyColumn() {
    return m_live && m_database ? m_writeBack.keyColumn(*m_database) : QString();
}

void Query::refreshOn(const QString& column, const QString& value) {
    refresh();
    if (!active() || fieldByName(column) == value)
        return;
    const int index = columnIndex(column);
    // Among the rows read with it, as far as a list reads at a time.
    const int end = firstRowHeld() + rowsHeld();
    for (int row = firstRowHeld(); index >= 0 && row < end; ++row) {
        if (this->value(row, index) == value) {
            moveTo(row);
            return;
        }
    }
}

void Query::attach(DataSource* source) {
    if (!m_sources.contains(source))
        m_sources.append(source);
}

void Query::detach(DataSource* source) {
    m_sources.removeAll(source);
}

bool Query::currentRowRead() {
    bool told = false;
    const QList<DataSource*> sources = m_sources;
    for (DataSource* source : sources)
        told = source->currentRowRead() || told;
    return told;
}

void Query::notifyDataChange(const QString& field) {
    const QList<DataSource*> sources = m_sources;
    for (DataSource* source : sources)
        source->dataChanged(field);
}

} // namespace platform
