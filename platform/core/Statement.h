#pragma once

#include "OdbcHandle.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

class Database;

// One statement of the layer on the connection's handle: prepared once for its text, then run
// again and again with text parameters in place of its "?" markers, each value bound by its exact
// UTF-8 bytes. Every value travels as text. On an engine that prepares a statement in the round
// trip that runs it (EngineTraits::preparesWhenExecuted), the first run sends the text and the
// statement is prepared on its second run.
class Statement {
public:
    // Prepares the text on the connection (or leaves that to the first run, see above); throws
    // Error when the engine refuses it.
    Statement(Database& database, QString text);

    const QString& text() const { return m_text; }
    const odbc::Handle& handle() const { return m_handle; }
    Database& database() const { return *m_database; }

    // How a run went that the engine did not refuse.
    enum class Outcome {
        Done,
        // An UPDATE or DELETE that matched no row, as the driver may tell.
        NoRowMatched,
        // The engine ran it with a warning: on a write, it stored something other than what was
        // sent (a value cut short, a conversion).
        Warning,
    };

    // Binds the values to the markers in order and runs the statement; throws Error when the
    // engine refuses it.
    Outcome execute(const QStringList& values);
    // Throws the Error of a failed driver call on this statement (marking the connection lost
    // when it is gone); nothing when the call succeeded.
    void check(odbc::SmallInt rc) const;
    // Ends the current result, so that the statement may run again.
    void closeResult();
    // Rows of the last run's result were read, but not up to its end.
    bool resultCut() const { return m_reading == Reading::Cut; }
    // Lets go of the bound values.
    void unbind();
    // A statement that ran by its text is prepared now, for its next run, rather than in it;
    // true when that was left to do (and done).
    bool prepareForNextRun();
    // The rows the last run changed as the engine counts them; -1 when the driver does not tell.
    qint64 rowsChanged() const;
    // The driver's diagnostics of the last call, as one text.
    QString diagnostics() const;

private:
    friend class ResultReader;
    // How far the last run's result was read.
    enum class Reading { NotRead, Cut, ToTheEnd };
    // A text parameter as the driver reads it: its bytes and their length, which must stay where
    // they are until the statement has run.
    struct BoundText {
        explicit BoundText(const QString& text);
        QByteArray bytes;
        odbc::Length length;
    };

    void prepareOnDriver();
    // Runs the statement with the values bound: prepared, or by its text.
    odbc::SmallInt runBoundValues();

    Database* m_database;
    odbc::Handle m_handle;
    QString m_text;
    bool m_prepared = false;
    bool m_ran = false;
    // A run by its text failed: the MariaDB driver then crashes when the same handle is prepared
    // and run (in binding the parameters), so the next run starts on a handle of its own.
    bool m_renew = false;
    std::vector<BoundText> m_bound;
    Reading m_reading = Reading::NotRead;
};

} // namespace platform
