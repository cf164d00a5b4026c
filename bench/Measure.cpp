/*
 * Times calls, and reads and resets the process's peak memory through Linux's /proc. A peak for
 * one phase needs releaseFreedMemory(), then resetPeakResident(), then the work, then
 * peakResidentKiB().
 */
#include "Measure.h"

#include "Error.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <malloc.h>

namespace bench {

using namespace Qt::StringLiterals;

qint64 timeOf(const std::function<void()>& call) {
    QElapsedTimer timer;
    timer.start();
    call();
    return timer.nsecsElapsed();
}

// Sorts its own copy: 70, 10, 40, 20 gives (20 + 40) / 2 = 30. No times give 0.
qint64 median(QList<qint64> times) {
    if (times.isEmpty())
        return 0;
    std::sort(times.begin(), times.end());
    const qsizetype middle = times.size() / 2;
    return times.size() % 2 ? times.at(middle) : (times.at(middle - 1) + times.at(middle)) / 2;
}

void settle() {
    // A layout posts the repaint it needs and a repaint may ask for more rows: a few rounds
    // bring the window to rest.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

qint64 peakResidentKiB() {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        throw platform::Error(u"cannot read /proc/self/status"_s);
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The line reads like "VmHWM: 5120 kB"; the 6 cuts off the label, and the first word left
        // is the number.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    throw platform::Error(u"no VmHWM in /proc/self/status"_s);
}

void resetPeakResident() {
    QFile clear(u"/proc/self/clear_refs"_s);
    // The value 5 asks the kernel to set the peak back to the current resident size.
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        throw platform::Error(u"cannot reset the peak resident memory (/proc/self/clear_refs)"_s);
}

void releaseFreedMemory() {
    malloc_trim(0);
}

} // namespace bench
