/*
 * Supplies database passwords on request, from standard input or from a prompt with echo off. A
 * TerminalLogin installs itself as the password provider for its lifetime, and askPassword then
 * answers from what it already holds, returns an empty password for the SQLite driver, or reads a
 * new one. The saved terminal settings are global because the signal handler can reach nothing
 * else.
 */
#include "TerminalLogin.h"

#include "DataSources.h"
#include "Error.h"

#include <QByteArray>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace setup {

using namespace Qt::StringLiterals;

namespace {

// The terminal's settings while echo is off, so that a signal that ends the program during the
// prompt gives the terminal its echo back.
int g_terminal = -1;
termios g_savedTerminal{};

extern "C" void restoreTerminalAndExit(int signal) {
    // The echo comes back first; then the default action is restored and the signal raised again,
    // so the process still ends by that signal and its parent sees the true cause.
    tcsetattr(g_terminal, TCSAFLUSH, &g_savedTerminal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void overwrite(std::string& secret) {
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

// One line, its line break removed.
QString takeLine(std::string& line) {
    // getline and the terminal loop stop at the line feed, so input ending in CR LF leaves a CR
    // that would otherwise count as part of the password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    QString text = QString::fromUtf8(line.data(), qsizetype(line.size()));
    overwrite(line);
    return text;
}

QString readStandardInput() {
    std::string line;
    // One line is taken per call, so a second data source that needs a password reads the next
    // line.
    if (!std::getline(std::cin, line))
        throw platform::Error(u"--password-stdin: standard input holds no password line."_s);
    return takeLine(line);
}

QString readTerminal(const QString& prompt) {
    // The controlling terminal is opened directly, so the prompt works even when standard input or
    // output is redirected.
    const int terminal = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (terminal < 0)
        throw platform::Error(
            u"There is no terminal to ask the password on: pass --password-stdin and give it on standard input."_s);
    const QByteArray question = prompt.toUtf8();
    [[maybe_unused]] ssize_t written = write(terminal, question.constData(), size_t(question.size()));

    termios settings{};
    const bool echoOff = tcgetattr(terminal, &settings) == 0;
    if (echoOff) {
        // Both globals must be filled before the handlers are installed, since a signal may arrive
        // right after.
        g_terminal = terminal;
        g_savedTerminal = settings;
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            std::signal(signal, restoreTerminalAndExit);
        termios quiet = settings;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // ECHONL still shows the line feed with ECHO off, so later output starts on a new line.
        quiet.c_lflag |= ECHONL;
        tcsetattr(terminal, TCSAFLUSH, &quiet);
    }
    std::string line;
    char c = 0;
    ssize_t got = 0;
    while ((got = read(terminal, &c, 1)) == 1 && c != '\n')
        line.push_back(c);
    // The last byte read may belong to the password when the input ends without a line feed.
    c = '\0';
    if (echoOff) {
        tcsetattr(terminal, TCSAFLUSH, &settings);
        // The handlers go only after the echo is back, so a signal in between still finds valid
        // settings.
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            std::signal(signal, SIG_DFL);
        g_terminal = -1;
    }
    close(terminal);
    // Only an end of input or a read error with nothing typed is refused; pressing Enter alone
    // gives an empty password.
    if (got != 1 && line.empty())
        throw platform::Error(u"No password was given."_s);
    return takeLine(line);
}

} // namespace

// The provider holds a pointer to this object, so it must outlive the opening of the connections
// that need it.
TerminalLogin::TerminalLogin(Source source)
    : m_source(source) {
    platform::PasswordProvider::install(this);
}

TerminalLogin::~TerminalLogin() {
    platform::PasswordProvider::install(nullptr);
    for (QString& password : m_passwords)
        password.fill(QChar(u'\0'));
}

std::optional<QString> TerminalLogin::askPassword(const QString& dataSource, const QString& userName) {
    if (m_passwordIgnored)
        return QString();
    // A data source listed in m_sharedWith is looked up under the name it maps to, others under
    // their own: with a mapped to b, asking for a finds the password stored for b.
    const auto known = m_passwords.constFind(m_sharedWith.value(dataSource, dataSource));
    if (known != m_passwords.constEnd())
        return *known;
    const std::optional<DataSourceEntry> entry = findDataSource(dataSource);
    if (entry && usesSqliteDriver(entry->attributes))
        return QString();
    // The set-up's own scratch data source stands for the server it is about to register.
    const QString prompt = dataSource == ScratchDataSource::name
                               ? u"Password of %1 on the database server: "_s.arg(userName)
                               : u"Password of %1 for the data source %2: "_s.arg(userName, dataSource);
    const QString password = m_source == Source::StandardInput ? readStandardInput() : readTerminal(prompt);
    // Kept under the data source's own name, so opening it again does not prompt a second time.
    return *m_passwords.insert(dataSource, password);
}

} // namespace setup
