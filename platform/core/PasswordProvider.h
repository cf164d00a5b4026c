#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

// Where a connection gets its password: asked at every connect, used for that connect and
// forgotten. The window program answers with its login prompt, orvella-setup on the terminal,
// a test with the test database's password.
class PasswordProvider {
public:
    PasswordProvider() = default;
    virtual ~PasswordProvider();
    PasswordProvider(const PasswordProvider&) = delete;
    PasswordProvider& operator=(const PasswordProvider&) = delete;

    // The password for the user on the data source, or nothing when the person cancels.
    virtual std::optional<QString> askPassword(const QString& dataSource, const QString& userName) = 0;

    // The provider in force, nullptr while none is installed (a connect then fails, saying so).
    static PasswordProvider* current();
    static void install(PasswordProvider* provider);
};

// Overwrite a secret in place, then empty it, so that its memory is given back without it.
void wipe(QByteArray& secret);
void wipe(QString& secret);

} // namespace platform
