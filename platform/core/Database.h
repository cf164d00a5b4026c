#pragma once

#include "Error.h"
#include "OdbcHandle.h"
#include "ReadAhead.h"
#include "StatementCache.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace platform {

class Query;

// What tells the engines apart, settled once when a connection is made, so that no statement
// has to ask the driver or compare names.
struct EngineTraits {
    using Engine = odbc::Engine;

    Engine engine = Engine::Other;
    // The engine's own name as the driver reports it ("SQLite", "MariaDB", …).
    QString name;
    // The character that quotes a table or column name; empty when the driver names none.
    QString identifierQuote;
    // A table's key is read from INFORMATION_SCHEMA.KEY_COLUMN_USAGE rather than by the driver's
    // catalog call (see Database::primaryKey).
    bool keysFromInformationSchema = false;
    // An UPDATE's row count may leave out rows it found that already held the values written
    // (MariaDB counts changed rows): a count of 0 does not tell that the row is gone.
    bool countsOnlyChangedRows = false;
    // A statement whose result was ended before its last row, when run again, goes on with the
    // rows of that result rather than its own (the SQLite driver): such a statement is prepared
    // anew.
    bool cutResultsGoOn = false;
    // A statement sent for execution with its text is prepared and run by the server in one
    // round trip (the MariaDB driver sends both at once); prepared apart, its first run takes
    // two. A statement prepared apart runs again faster (the text is not parsed again), so only
    // a text's first run goes by its text.
    bool preparesWhenExecuted = false;
    // A transaction is begun and ended by the statements START TRANSACTION, COMMIT and ROLLBACK,
    // the connection staying in autocommit mode: the MariaDB driver sends a statement of its own
    // for each switch of autocommit and for the end, three round trips where these take two.
    bool transactionsByStatement = false;

    // The traits of the engine a driver names.
    static EngineTraits of(const QString& name, const QString& identifierQuote);
};

// One ODBC connection, opened by data-source name and user name. The password is asked of the
// PasswordProvider in force at every connect, used for that connect and forgotten.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Connects, asking for the password; throws Error when the prompt is cancelled or the
    // driver refuses. Does nothing when already connected.
    void open(const QString& dataSource, const QString& userName);
    // Closes every query of this connection, then disconnects.
    void close();
    bool connected() const { return m_connected; }
    // The connection was lost: the next statement connects again.
    bool lost() const { return m_lost; }

    const QString& dataSourceName() const { return m_dataSource; }
    // The engine's own name as the driver reports it ("SQLite", "MariaDB", …); empty when not
    // connected.
    const QString& engineName() const { return m_traits.name; }
    // The engine's differences, as settled when the connection was made (those of no engine
    // while not connected).
    const EngineTraits& traits() const { return m_traits; }

    // Transactions: between begin and commit, statements take effect together or not at all.
    void beginTransaction();
    void commit();
    void rollback() noexcept;
    bool inTransaction() const { return m_inTransaction; }
    // Whether the engine refused with this error because another connection changed the same
    // rows at the same moment (a deadlock; between the nodes of a cluster, a conflict found when
    // the change was certified), having undone the whole transaction.
    bool undoneByConflict(const Error& error) const;

    // Counts the writes of this connection's queries that changed rows (or may have: a driver
    // that does not count), so that what was read earlier can tell it may be out of date.
    quint64 changeCount() const { return m_changes; }

    // The statement of the text on this connection, prepared at its first use and kept for the
    // runs after it (see StatementCache), for code outside any query that runs the same few
    // statements again and again: each is then parsed once, not at every run. Valid until the
    // next call; the one before has its result ended and its values let go. The statements go
    // with the connection.
    Statement& keptStatement(const QString& text);

    // The key column of a table, as the engine reports it; empty when it has none or one the
    // layer can't use (a key of several columns).
    QString primaryKey(const QString& table);
    // The indexes of a table, each as its columns in their order (the key that an engine adds
    // at the end of every index left out); no value when the engine's catalog is not known to
    // the layer.
    std::optional<QList<QStringList>> indexes(const QString& table);
    // A table or column name quoted for a statement; throws for names that are not plain
    // identifiers.
    QString quoteIdentifier(const QString& name);

    // Sends reads that a data change is about to ask for ahead, on the connection's readers (see
    // ReadAhead), so that they travel at once; the queries that run them take their results. A
    // server's connection has readers; on a file of this machine (SQLite) there is no link to
    // save, and inside a transaction the reads must see its writes: then, and while the
    // connection is lost, nothing is sent and the queries run them as always.
    void sendAhead(const QList<AheadRead>& reads);
    // Whether reads sent now would travel ahead: the caller need not make them otherwise.
    bool readsAhead() const;
    // Drops what was sent ahead and not taken.
    void dropAhead();
    // Does the pieces of work at once, each reading on a connection of its own: the readers take
    // them as they are free (a server's, or a file's connected for the call), and this
    // connection, on the caller's thread, the ones no reader has begun: all of them when there
    // are no readers, inside a transaction, whose writes only this connection sees, and while it
    // is lost. Each piece only reads and shares nothing with the others; any of them may be done
    // on this connection instead, and one that a reader could not finish is done again here,
    // where its error is thrown.
    void readAtOnce(const std::vector<ConnectionWork>& work);

private:
    // The layer's queries run their statements on the connection's handle.
    friend class Query;
    friend class Statement;
    friend class CellStatement;
    friend class ReadAhead;
    odbc::RawHandle handle() const { return m_connection.get(); }
    void attach(Query* query);
    void detach(Query* query);
    // Throws Error unless rc is a success. When the error is of kind Connection (the diagnostics
    // say the connection is gone), the connection is marked lost first: the next statement connects again, asking for
    // the password again, instead of failing for good.
    void check(odbc::SmallInt rc, const odbc::Handle& handle, const QString& context = {},
               Error::Kind kind = Error::Kind::Statement);
    // Before a statement: connects again when the connection was lost.
    void ensureLive();
    // Counts the connections made: a result read on one is read on no other.
    quint64 connectionNumber() const { return m_connectionNumber; }
    void noteChange() { ++m_changes; }
    // Readers there, and reading what this connection would read now.
    bool readersAtHand() const;
    // Readers of a file, connecting now, for one readAtOnce(): they only read, and hold no lock
    // between reads. None for a server, inside a transaction or while the connection is lost.
    std::unique_ptr<ReadAhead> readersOfFile() const;
    // The result of a read sent ahead, for the query about to run it; nothing when it runs it
    // itself.
    std::optional<AheadResult> takeAhead(const QString& text, const QStringList& values);
    // What the connection had written, as reads sent ahead are stamped with.
    quint64 aheadStamp() const { return (m_connectionNumber << 40) ^ m_changes; }
    // A reader's connection: opened with the connection string of its program's connection, on
    // the reader's thread. False when the driver refused it.
    bool openReader(const QByteArray& connectText);

    void endTransaction(odbc::SmallInt completion);
    // Commits or rolls back the open transaction (see EngineTraits::transactionsByStatement);
    // the engine's refusal, when it refused.
    std::optional<Error> finishTransaction(odbc::SmallInt completion);
    // Runs a statement of no parameters and no result on the connection; the engine's refusal,
    // when it refused.
    std::optional<Error> runControl(const char* sql, Error::Kind kind);
    // Back to autocommit mode after a transaction begun by the driver's switch.
    void autocommitAgain();
    // A connection to the data source, the password asked for and forgotten.
    odbc::Handle connect(const QString& dataSource, const QString& userName);
    void adopt(odbc::Handle connection, const QString& dataSource, const QString& userName);

    odbc::Handle m_environment;
    odbc::Handle m_connection;
    bool m_connected = false;
    bool m_lost = false;
    bool m_inTransaction = false;
    quint64 m_connectionNumber = 0;
    quint64 m_changes = 0;
    QString m_dataSource;
    QString m_userName;
    EngineTraits m_traits;
    QHash<QString, QString> m_primaryKeys;
    QHash<QString, QList<QStringList>> m_indexes;
    QList<Query*> m_queries;
    std::unique_ptr<ReadAhead> m_readAhead;
    StatementCache m_keptStatements;
};

// Drops the reads sent ahead that are left when it ends (Database::dropAhead), however the
// operation that sent them ends: what they read is only as new as that operation, and no later
// statement takes it. Does nothing without a connection.
class ReadsAheadDropped {
public:
    explicit ReadsAheadDropped(Database* database)
        : m_database(database) {}
    ~ReadsAheadDropped() {
        if (m_database)
            m_database->dropAhead();
    }
    ReadsAheadDropped(const ReadsAheadDropped&) = delete;
    ReadsAheadDropped& operator=(const ReadsAheadDropped&) = delete;

private:
    Database* m_database;
};

// Runs the statements issued while it lives as one transaction: commit() makes them take
// effect, leaving the scope without it (an exception) rolls them back.
class Transaction {
public:
    explicit Transaction(Database& database);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& m_database;
    bool m_done = false;
};

// Runs work, one statement or one transaction of them, and runs it once more when the engine
// undid it for a change made by another connection at the same moment: nothing of it took
// effect and nothing was shown in between, so running it again is all a person could do. A
// second conflict is thrown as it came, with its explanation. Within a transaction that is
// running already, work runs once: the engine undid all of that transaction, which only the
// work that began it can run again.
template <typename Work> auto onceMoreOnConflict(Database& database, Work&& work) -> decltype(work()) {
    if (!database.inTransaction()) {
        try {
            return work();
        } catch (const Error& error) {
            if (!database.undoneByConflict(error))
                throw;
        }
    }
    return work();
}

} // namespace platform
