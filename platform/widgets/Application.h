#pragma once

#include "WarmUp.h"

#include <QApplication>

namespace platform {

// The application object with its event loop. Program code is entered through the guard; as a
// last line, an exception that still reaches event delivery is shown in the error box here
// instead of ending the program.
//
// The warm-up is a base listed before QApplication, so that its thread starts before the
// application object connects to the display, and has ended when the constructor returns. (No
// Q_OBJECT for that reason: moc takes the first base for the QObject one; nothing needs a
// meta-object of this class's own.)
class Application : private WarmUp, public QApplication {
public:
    // dataSource: the data source that the program connects to first, whose driver the warm-up
    // loads; none for a program that connects later or elsewhere.
    Application(int& argc, char** argv, const char* dataSource = nullptr);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace platform
