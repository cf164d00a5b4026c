// The yardstick of the start-up: an empty Qt main window of the program's size, built with the
// program's flags, from exec to its first painted frame (see FirstPaint.h).

#include "FirstPaint.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(702, 481);
    window.move(47, 75);
    bench::FirstPaint painted(window);
    window.show();
    return QApplication::exec();
}
