#pragma once

#include <QElapsedTimer>
#include <QList>
#include <functional>

namespace bench {

// The time a call takes, in nanoseconds.
qint64 timeOf(const std::function<void()>& call);
// The median of some times (the mean of the two middle ones for an even count).
qint64 median(QList<qint64> times);

// Lets the event loop do what the last input left for it (layouts, the grids' first screens,
// painting), so that an operation is timed until the window has caught up with it.
void settle();

// The peak resident memory of this process, and a new start for it (Linux: VmHWM, reset
// through /proc/self/clear_refs).
qint64 peakResidentKiB();
void resetPeakResident();
// Gives memory freed by the set-up back to the system, so that it does not count as the
// program's.
void releaseFreedMemory();

} // namespace bench
