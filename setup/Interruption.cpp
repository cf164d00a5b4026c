/*
 * Turns a termination signal into an orderly stop of the work, or into a forced end when that
 * takes too long. The handler notes the first signal and writes a byte to a pipe; the watcher
 * thread reads it, cancels the running statement, then waits for the guard's closing zero byte, a
 * second signal or the end of the grace time. Pipe and thread are globals, so only one
 * InterruptionGuard may live at a time. The noted signal outlasts the guard and can still be asked
 * for afterwards.
 */
#include "Interruption.h"

#include "CellStatement.h"
#include "Error.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace setup {

using namespace Qt::StringLiterals;

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
// How long the work has to stop by itself once a signal came.
constexpr int kGraceMilliseconds = 5000;

volatile std::sig_atomic_t g_signal = 0;
// The handler's way to the watcher: one byte per signal (0 tells the watcher to end).
int g_pipe[2] = {-1, -1};

std::mutex g_filesLock;
std::vector<QByteArray> g_files;

extern "C" void noteSignal(int number) {
    // write may change errno, and the interrupted code may be about to read it.
    const int saved = errno;
    if (g_signal == 0)
        g_signal = number;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    errno = saved;
}

// Waits for the next byte on the pipe, for `timeout` milliseconds (-1: for ever); -1 when none came.
int nextByte(int timeout) {
    pollfd waiting{g_pipe[0], POLLIN, 0};
    for (;;) {
        const int ready = poll(&waiting, 1, timeout);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return -1;
        char byte = 0;
        return read(g_pipe[0], &byte, 1) == 1 ? int(byte) : -1;
    }
}

[[noreturn]] void endAtOnce(int number) {
    {
        std::lock_guard lock(g_filesLock);
        for (const QByteArray& path : g_files) {
            unlink(path.constData());
            unlink((path + "-journal").constData());
        }
    }
    static const char text[] = "orvella-setup: stopped at once; the files it was making are removed.\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, sizeof text - 1);
    // _exit runs no destructors of globals while the work's own thread is still going; SIGINT,
    // number 2, gives status 130.
    _exit(128 + number);
}

void watch() {
    const int number = nextByte(-1);
    if (number <= 0)
        return;
    platform::CellStatement::cancelRunning();
    // Zero means the guard is going, so the work has stopped; a second signal and the -1 of a
    // timeout both lead to the forced end.
    const int next = nextByte(kGraceMilliseconds);
    if (next == 0)
        return;
    endAtOnce(number);
}

std::thread g_watcher;

} // namespace

InterruptionGuard::InterruptionGuard() {
    if (pipe2(g_pipe, O_CLOEXEC) != 0)
        throw platform::Error(u"Cannot prepare for signals: %1"_s.arg(QString::fromLocal8Bit(strerror(errno))));
    // The pipe must exist before the watcher polls it and before a handler that writes to it is
    // set.
    g_watcher = std::thread(watch);
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kSignals)
        sigaction(number, &action, nullptr);
}

InterruptionGuard::~InterruptionGuard() {
    // The handlers go first so that none writes to a closed pipe, and the join precedes the
    // closing because the watcher may still be reading.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int number : kSignals)
        sigaction(number, &action, nullptr);
    const char stop = 0;
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &stop, 1);
    g_watcher.join();
    close(g_pipe[0]);
    close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

int interruptingSignal() {
    return g_signal;
}

void throwIfInterrupted() {
    if (const int number = g_signal)
        throw platform::Error(u"interrupted by %1."_s.arg(QString::fromLatin1(sigabbrev_np(number)).prepend(u"SIG"_s)));
}

void removeOnForcedEnd(const QString& path) {
    std::lock_guard lock(g_filesLock);
    g_files.push_back(QFile::encodeName(path));
}

void keepOnForcedEnd(const QString& path) {
    std::lock_guard lock(g_filesLock);
    const QByteArray name = QFile::encodeName(path);
    g_files.erase(std::remove(g_files.begin(), g_files.end(), name), g_files.end());
}

} // namespace setup
