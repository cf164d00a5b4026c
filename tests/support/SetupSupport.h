#pragma once

// orvella-setup run as a person runs it in a terminal, as an account with ODBC files of its own:
// its exit status and what it printed.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace test {

using namespace Qt::StringLiterals;

inline QString readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

inline void writeFile(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    file.write(text.toUtf8());
}

// An account that has set nothing up yet: its own odbc.ini (none yet), an empty system
// odbc.ini and odbcinst.ini, and its own data folder.
class Account {
public:
    Account() {
        writeFile(systemFolder() + u"/odbc.ini"_s, {});
        writeFile(systemFolder() + u"/odbcinst.ini"_s, {});
    }

    QString odbcIni() const { return m_home.filePath(u"odbc.ini"_s); }
    QString systemFolder() const { return m_home.filePath(u"system"_s); }
    QString dataHome() const { return m_home.filePath(u"data"_s); }
    QString inventory() const { return dataHome() + u"/orvella/inventory.sqlite"_s; }
    QString folder() const { return m_home.path(); }

    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"ODBCINI"_s, odbcIni());
        environment.insert(u"ODBCSYSINI"_s, systemFolder());
        environment.insert(u"XDG_DATA_HOME"_s, dataHome());
        environment.remove(u"ODBCINSTINI"_s);
        return environment;
    }

private:
    QTemporaryDir m_home;
};

struct Run {
    int exitCode = -1;
    // Standard output, then standard error.
    QString output;
    // Standard output alone, as written.
    QByteArray standardOutput;
};

// Runs orvella-setup to its end (a minute at most), the input on its standard input.
inline Run runSetup(const QStringList& arguments, const QProcessEnvironment& environment, const QString& input = {}) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ORVELLA_SETUP_PROGRAM), arguments);
    if (!process.waitForStarted(10000))
        return {-1, u"orvella-setup did not start: "_s + process.errorString(), {}};
    process.write(input.toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {-1, u"orvella-setup did not finish within a minute: "_s + QString::fromUtf8(process.readAll()), {}};
    }
    const QByteArray standardOutput = process.readAllStandardOutput();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(standardOutput + process.readAllStandardError()), standardOutput};
}

} // namespace test

#define VERIFY_RUN(run, expectedExit)                                                                                  \
    QVERIFY2((run).exitCode == (expectedExit),                                                                         \
             qPrintable(u"exit %1, expected %2:\n%3"_s.arg((run).exitCode).arg(expectedExit).arg((run).output)))

#define VERIFY_SAYS(run, text)                                                                                         \
    QVERIFY2((run).output.contains(text), qPrintable(u"'%1' not in:\n%2"_s.arg(text, (run).output)))
