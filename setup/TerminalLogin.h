#pragma once

#include "PasswordProvider.h"

#include <QHash>
#include <QString>
#include <optional>

namespace setup {

// The set-up's provider of the password, installed while it lives: the password of root is asked once per
// data source and run, on the terminal with echo off (or read as the next line of standard input
// with --password-stdin: one line for each data source that asks, in the order they connect),
// kept in memory for the further connects to the same data source and overwritten when the run
// ends. It is never written anywhere. A data source served by the SQLite driver, which ignores
// the password, is not asked.
class TerminalLogin : public platform::PasswordProvider {
public:
    enum class Source { Terminal, StandardInput };

    explicit TerminalLogin(Source source);
    ~TerminalLogin() override;
    TerminalLogin(const TerminalLogin&) = delete;
    TerminalLogin& operator=(const TerminalLogin&) = delete;

    // For connects through the SQLite driver, which ignores the password: nothing is asked.
    void setPasswordIgnored(bool ignored) { m_passwordIgnored = ignored; }

    // A connect to `dataSource` takes the password given for `known`, once that one is asked:
    // both name the same server.
    void sharePassword(const QString& dataSource, const QString& known) { m_sharedWith.insert(dataSource, known); }

    std::optional<QString> askPassword(const QString& dataSource, const QString& userName) override;

private:
    Source m_source;
    bool m_passwordIgnored = false;
    QHash<QString, QString> m_passwords;
    QHash<QString, QString> m_sharedWith;
};

} // namespace setup
