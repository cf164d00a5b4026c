#pragma once

#include "Interaction.h"

#include <QString>
#include <optional>

namespace setup {

// The set-up's answer to the platform's login prompt: the password of root is asked once per
// run, on the terminal with echo off (or read as the first line of standard input with
// --password-stdin), kept in memory for the further connects of the same run and overwritten
// when the run ends. It is never written anywhere. Messages and errors go to standard error.
class TerminalLogin : public platform::Interaction {
public:
    enum class Source { Terminal, StandardInput };

    explicit TerminalLogin(Source source);
    ~TerminalLogin() override;
    TerminalLogin(const TerminalLogin&) = delete;
    TerminalLogin& operator=(const TerminalLogin&) = delete;

    // For a connect through the SQLite driver, which ignores the password: nothing is asked.
    void setPasswordIgnored(bool ignored) { m_passwordIgnored = ignored; }

    std::optional<QString> askPassword(const QString& dataSource, const QString& userName) override;
    void message(const QString& text) override;
    void error(const QString& text) override;

private:
    Source m_source;
    bool m_passwordIgnored = false;
    std::optional<QString> m_password;
};

} // namespace setup
