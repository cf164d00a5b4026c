#pragma once

// A MariaDB server that one test may kill and start again, and the short programs it runs.

#include "Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <csignal>
#include <optional>
#include <thread>

namespace test {

using namespace Qt::StringLiterals;

// Waits for a process that must not take long; a hang fails the test instead of blocking it.
inline constexpr int kProcessWait = 60000;

inline QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(kProcessWait) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw platform::Error(u"%1 %2 failed: %3"_s.arg(program, arguments.join(u' '),
                                                        QString::fromLocal8Bit(process.readAllStandardError())));
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// A MariaDB server of this test alone, which it may kill: its own data folder, socket, port and
// root password (scripts/mariadb-throwaway.sh). While it lives, the fixture's variables name it,
// so the fixtures made afterwards create their databases there.
class PrivateServer {
public:
    PrivateServer()
        : m_password(u"pw"_s + QString::number(QCoreApplication::applicationPid())) {
        if (!m_folder.isValid())
            throw platform::Error(u"no folder for the server"_s);
        m_pid = run(u"bash"_s, {script(), u"start"_s, m_folder.path(), u"auto"_s, m_password}).toLongLong();
        QFile port(m_folder.filePath(u"port"_s));
        if (!port.open(QIODevice::ReadOnly))
            throw platform::Error(u"the server's port is not known"_s);
        const std::pair<const char*, QByteArray> variables[] = {
            {"ORVELLA_TEST_MARIADB_SOCKET", socket().toLocal8Bit()},
            {"ORVELLA_TEST_MARIADB_PORT", port.readAll().trimmed()},
            {"ORVELLA_TEST_MARIADB_PASSWORD", m_password.toLocal8Bit()},
        };
        for (const auto& [name, value] : variables) {
            m_saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
            qputenv(name, value);
        }
    }
    ~PrivateServer() {
        resume();
        for (const auto& [name, value] : std::as_const(m_saved)) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
        try {
            run(u"bash"_s, {script(), u"stop"_s, m_folder.path()});
        } catch (const platform::Error& e) {
            qWarning("%s", qPrintable(e.text()));
        }
    }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    QString socket() const { return m_folder.filePath(u"mysqld.sock"_s); }
    const QString& password() const { return m_password; }

    // As a crash or a power cut ends it: SIGKILL, nothing flushed, every connection cut.
    void kill() {
        if (running())
            ::kill(pid_t(m_pid), SIGKILL);
        for (int i = 0; i < 1000 && running(); ++i)
            QTest::qSleep(10);
        if (running())
            throw platform::Error(u"the server did not end"_s);
    }
    // From another thread: kills the server once a statement that starts with `statement` shows in
    // its process list (it waits there on a lock the test holds), or after half a minute of
    // looking. `seen` tells whether it showed. Join the thread before looking at the outcome.
    std::thread killWhenWaiting(const QString& statement, std::atomic<bool>& seen) {
        return std::thread([this, statement, &seen] {
            QProcess client;
            for (int i = 0; i < 600 && !seen; ++i) {
                client.start(u"mariadb"_s, {u"--no-defaults"_s, u"--socket="_s + socket(), u"-uroot"_s,
                                            u"-p"_s + m_password, u"-N"_s, u"-B"_s, u"-e"_s,
                                            u"SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE "
                                            u"'%1%'"_s.arg(statement)});
                client.waitForFinished(kProcessWait);
                seen = client.readAllStandardOutput().trimmed() == "1";
                if (!seen)
                    QThread::msleep(50);
            }
            kill();
        });
    }
    // As a server that stops answering: SIGSTOP, its connections kept open but nothing read or
    // answered until resume(). Returns once every thread of it is stopped, so that a statement
    // sent next cannot be answered before the signal took effect.
    void stop() {
        ::kill(pid_t(m_pid), SIGSTOP);
        m_stopped = true;
        for (int i = 0; i < 1000 && !allThreadsStopped(); ++i)
            QTest::qSleep(5);
        if (!allThreadsStopped())
            throw platform::Error(u"the server did not stop"_s);
    }
    void resume() {
        if (m_stopped)
            ::kill(pid_t(m_pid), SIGCONT);
        m_stopped = false;
    }
    // The same server again, on its data, socket and port.
    void restart() { m_pid = run(u"bash"_s, {script(), u"restart"_s, m_folder.path()}).toLongLong(); }

private:
    // Beside this suite's source in the work tree, which the build names by its absolute path.
    static QString script() {
        return QFileInfo(QStringLiteral(__FILE__)).dir().filePath(u"../../scripts/mariadb-throwaway.sh"_s);
    }
    // Whether the pid is still this folder's server, told by its command line as the script
    // tells it: process ids come round again on a busy machine, so a bare number may name another
    // program by now. A zombie that nobody reaps in a container has an empty command line: gone
    // as well, it serves no more.
    bool running() const {
        QFile commandLine(u"/proc/%1/cmdline"_s.arg(m_pid));
        if (!commandLine.open(QIODevice::ReadOnly))
            return false;
        const QByteArray dataFolder = u"--datadir=%1/data"_s.arg(m_folder.path()).toLocal8Bit();
        return commandLine.readAll().split('\0').contains(dataFolder);
    }

    bool allThreadsStopped() const {
        const QDir tasks(u"/proc/%1/task"_s.arg(m_pid));
        const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& thread : threads) {
            QFile stat(tasks.filePath(thread + u"/stat"_s));
            if (!stat.open(QIODevice::ReadOnly))
                continue; // the thread ended
            // "pid (name) S ...": the state follows the name's closing parenthesis.
            const QByteArray line = stat.readAll();
            const qsizetype state = line.lastIndexOf(')') + 2;
            if (state >= line.size() || (line.at(state) != 'T' && line.at(state) != 't'))
                return false;
        }
        return !threads.isEmpty();
    }

    QTemporaryDir m_folder;
    QString m_password;
    qint64 m_pid = 0;
    bool m_stopped = false;
    QList<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};

} // namespace test
