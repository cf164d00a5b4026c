#include "Application.h"

#include "Guard.h"

namespace platform {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Orvella"));
}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    guarded([&]() { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace platform
