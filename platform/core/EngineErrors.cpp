#include "EngineErrors.h"

#include <algorithm>
#include <initializer_list>

namespace platform::odbc {

using namespace Qt::StringLiterals;

namespace {

enum class Failure { None, FileBusy, FileNotWritable, DiskFull, ServerGone, RecordLocked, SimultaneousChange };

bool oneOf(int code, std::initializer_list<int> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// SQLite's primary result codes; the driver may report an extended one, whose low byte is the
// primary.
Failure sqliteFailure(int nativeCode) {
    switch (nativeCode & 0xff) {
    case 5: // SQLITE_BUSY: another connection, most often another copy of the program, writes
    case 6: // SQLITE_LOCKED: the file, and the wait the data source allows has run out
        return Failure::FileBusy;
    case 8:  // SQLITE_READONLY: the file is read-only, or was removed or moved under the program
    case 10: // SQLITE_IOERR: the file cannot be read or written any more
        return Failure::FileNotWritable;
    case 13: // SQLITE_FULL
        return Failure::DiskFull;
    default:
        return Failure::None;
    }
}

// MariaDB's server errors (below 2000), its client library's (2000 and up) and those of
// Connector/ODBC's own (5000 and up).
Failure mariaDbFailure(int nativeCode) {
    // Server shutdown in progress, which the server reports on the statements still running; the
    // client's "can't connect", "server gone away", "lost connection during query" (a read that
    // ran out of time included) and "server lost", and its read and write errors on the
    // connection (a broken pipe after the server died, a write that ran out of time).
    if (oneOf(nativeCode, {1053, 2002, 2003, 2006, 2013, 2055, 5013, 5014}))
        return Failure::ServerGone;
    if (nativeCode == 1205) // ER_LOCK_WAIT_TIMEOUT: only the statement was undone
        return Failure::RecordLocked;
    if (nativeCode == 1213) // ER_LOCK_DEADLOCK, a conflict between the nodes of a cluster too
        return Failure::SimultaneousChange;
    if (oneOf(nativeCode, {1021, 1114})) // ER_DISK_FULL, ER_RECORD_FILE_FULL
        return Failure::DiskFull;
    return Failure::None;
}

Failure failureOf(Engine engine, const DiagnosticCode& code) {
    // SQLSTATE 40001, a serialization failure: the engine undid the transaction.
    if (code.sqlState == u"40001"_s)
        return Failure::SimultaneousChange;
    // The connection's class 08 and the driver's timeouts, on a server. (The SQLite driver's 08
    // is a file it could not open at connect, which the connect's own message tells.)
    if (engine != Engine::SQLite &&
        (code.sqlState.startsWith(u"08"_s) || code.sqlState == u"HYT00"_s || code.sqlState == u"HYT01"_s))
        return Failure::ServerGone;
    switch (engine) {
    case Engine::SQLite:
        return sqliteFailure(code.nativeCode);
    case Engine::MariaDB:
        return mariaDbFailure(code.nativeCode);
    case Engine::Other:
        break;
    }
    return Failure::None;
}

QString sentence(Failure failure) {
    switch (failure) {
    case Failure::FileBusy:
        return u"Базу данных сейчас использует другая программа (может быть, ещё одна копия этой), и она занята: "
               u"повторите действие немного позже."_s;
    case Failure::FileNotWritable:
        return u"Файл базы данных нельзя записать: он доступен только для чтения, удалён или недоступен; ничего не "
               u"сохранено, проверьте файл и повторите действие."_s;
    case Failure::DiskFull:
        return u"На диске с базой данных не осталось места: ничего не сохранено, освободите место и повторите "
               u"действие."_s;
    case Failure::ServerGone:
        return u"Сервер базы данных не отвечает или связь с ним прервалась: проверьте, что сервер работает, и "
               u"повторите действие — программа подключится заново (последнее изменение могло не сохраниться)."_s;
    case Failure::RecordLocked:
        return u"Эту запись сейчас изменяет другой пользователь: ничего не сохранено, повторите действие немного "
               u"позже."_s;
    case Failure::SimultaneousChange:
        return u"Другой администратор изменил те же данные в тот же момент: ничего не сохранено, повторите "
               u"действие."_s;
    case Failure::None:
        break;
    }
    return {};
}

} // namespace

bool endsConnection(Engine engine, const DiagnosticCode& code) {
    if (engine == Engine::SQLite)
        return code.sqlState.startsWith(u"08"_s) || (code.nativeCode & 0xff) == 8;
    return failureOf(engine, code) == Failure::ServerGone;
}

bool undoneByConflict(Engine engine, const DiagnosticCode& code) {
    return failureOf(engine, code) == Failure::SimultaneousChange;
}

QString explanation(Engine engine, const QList<DiagnosticCode>& codes) {
    for (const DiagnosticCode& code : codes) {
        if (const Failure failure = failureOf(engine, code); failure != Failure::None)
            return sentence(failure);
    }
    return {};
}

} // namespace platform::odbc
