#include "Application.h"

#include "Guard.h"
#include "Interaction.h"

namespace platform {

Application::Application(int& argc, char** argv, const char* dataSource)
    : WarmUp(dataSource)
    , QApplication(argc, argv) {
    // Connected to the display: the head start has had its time, and ends before any window
    // asks for its first font.
    WarmUp::finish();
    setApplicationName(QStringLiteral("Orvella"));
    // The person at the screen answers the login prompt, unless a provider of the password is
    // in force already.
    if (!PasswordProvider::current())
        PasswordProvider::install(&Interaction::current());
}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    guarded([&]() { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace platform
