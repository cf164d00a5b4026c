#pragma once

#include <QApplication>

namespace platform {

// The application object with its event loop. Program code is entered through the guard; as a
// last line, an exception that still reaches event delivery is shown in the error box here
// instead of ending the program.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace platform
