#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace bench {

// Ends the process as soon as a window has painted for the first time and what it painted has
// gone to the screen, after printing the moment on the system's monotonic clock
//   painted <nanoseconds>
// so that whoever started the process can tell how long it took to the painted window. The
// process ends there without tearing anything down: the time to come is not the start-up's.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget& window)
        : QObject(&window) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            // Queued: the paint runs first, then the flush of the window's backing store.
            QMetaObject::invokeMethod(this, &FirstPaint::report, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void report() {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("painted %lld\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        std::fflush(stdout);
        _exit(0);
    }

    bool m_painted = false;
};

} // namespace bench
