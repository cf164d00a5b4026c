#pragma once

#include <QByteArray>
#include <QString>

namespace setup {

// While it lives, SIGINT, SIGTERM and SIGHUP do not end the process at once: the signal is
// noted, the statement running on the engine is cancelled, and the work stops at its next safe
// point (throwIfInterrupted, between rows), unwinding as any failure does: the target's
// transaction rolled back, the files made aside removed. Should the work not stop within a few
// seconds (a connect that hangs), or a second signal come, the files registered with
// removeOnForcedEnd are removed and the process ends at once. Either way its status is 128 and
// the signal's number.
class InterruptionGuard {
public:
    InterruptionGuard();
    ~InterruptionGuard();
    InterruptionGuard(const InterruptionGuard&) = delete;
    InterruptionGuard& operator=(const InterruptionGuard&) = delete;
};

// The signal that interrupted the run; 0 when none did.
int interruptingSignal();
// Throws platform::Error naming the signal when one came.
void throwIfInterrupted();

// A file (and the journal SQLite keeps beside it) to remove should the process end at once, and
// no longer so.
void removeOnForcedEnd(const QString& path);
void keepOnForcedEnd(const QString& path);

} // namespace setup
