#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace bench {

// One statement that the program ran during an operation, as the engine received it, and how
// much of its result the program read.
struct LoggedStatement {
    QString text;          // with "?" markers
    QStringList params;    // bound in order, each as text
    int rowsRead = 0;      // rows the program fetched from the result
    bool readToEnd = true; // the program fetched the result to its end (always so for a write)
};

// Where the throwaway MariaDB server of the run listens and its root password, from the
// variables the test command exports (ORVELLA_TEST_MARIADB_SOCKET or _PORT, _PASSWORD).
struct MariaServer {
    QString socket;
    int port = 0;
    QString password;

    // The server the variables name; nothing when they name none.
    static std::optional<MariaServer> fromEnvironment();
};

// The floor under the program: the engine's own C client library in this process, each
// statement prepared once and kept by its text, every parameter bound as text, every column
// of every row the program read fetched as text.
class NativeClient {
public:
    virtual ~NativeClient();

    // Runs a statement without parameters and without a result (the inventory's generation).
    virtual void execute(const QString& sql) = 0;
    // Prepares a statement and keeps it; does nothing for a statement seen before.
    virtual void prepare(const LoggedStatement& statement) = 0;
    // Runs a prepared statement with its parameters and reads as much of its result as the
    // program did. Returns the number of bytes of text read, so that nothing is skipped.
    virtual qint64 run(const LoggedStatement& statement) = 0;

    // The rows that the writes run so far changed, as the engine counts them (MariaDB leaves out
    // a row that already held the values written, and then writes nothing).
    qint64 rowsChanged() const { return m_rowsChanged; }

protected:
    qint64 m_rowsChanged = 0;
};

std::unique_ptr<NativeClient> openSqlite(const QString& file);
// The same statements through ODBC and the program's driver, with nothing of the program
// around them (what the driver itself costs), on the connection the string describes.
std::unique_ptr<NativeClient> openOdbc(const QString& connectionString);
// A client on the database of that name on the server; throws when the library is not built in.
std::unique_ptr<NativeClient> openMariaDb(const MariaServer& server, const QString& database);
bool mariaDbClientBuiltIn();

} // namespace bench
