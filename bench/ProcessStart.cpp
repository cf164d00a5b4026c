/*
 * Measures how long a program takes from its launch to its painted window, next to an empty window
 * launched the same way. Each run waits for the process to end and subtracts the launch time from
 * the time it printed. The two programs alternate, and medians are returned.
 */
#include "ProcessStart.h"

#include "Error.h"
#include "Measure.h"

#include <QProcess>
#include <algorithm>
#include <chrono>

namespace bench {

using namespace Qt::StringLiterals;

namespace {

// Comparable between processes on Linux, where the steady clock is system-wide; the child has to
// print its time from the same clock.
qint64 monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// From the start of the process to the moment it says it painted.
qint64 timeToPainted(const QString& program, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 started = monotonicNs();
    process.start(program, {});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw platform::Error(program + u" did not paint its window"_s);
    const QByteArray output = process.readAllStandardOutput().trimmed();
    if (!output.startsWith("painted "))
        throw platform::Error(program + u" said: "_s + QString::fromUtf8(output));
    return output.mid(8).toLongLong() - started;
}

} // namespace

ProcessStartFigure measureProcessStart(const QProcessEnvironment& environment, int repetitions) {
    const QString program = QStringLiteral(ORVELLA_BENCH_START_UP);
    const QString empty = QStringLiteral(ORVELLA_BENCH_EMPTY_WINDOW);
    // One uncounted run of each, so that the counted ones find the files already cached.
    timeToPainted(empty, environment);
    timeToPainted(program, environment);
    QList<qint64> programTimes, emptyTimes;
    QList<double> ratios;
    for (int i = 0; i < repetitions; ++i) {
        emptyTimes.append(timeToPainted(empty, environment));
        programTimes.append(timeToPainted(program, environment));
        ratios.append(double(programTimes.last()) / double(emptyTimes.last()));
    }
    // The median of the paired ratios, not the ratio of the medians: 200/100, 330/110 and 240/120
    // give 2, where the medians 240 and 110 would give 2.18.
    std::sort(ratios.begin(), ratios.end());
    const qsizetype middle = ratios.size() / 2;
    const double ratio = ratios.size() % 2 ? ratios.at(middle) : (ratios.at(middle - 1) + ratios.at(middle)) / 2;
    return {median(programTimes), median(emptyTimes), ratio};
}

} // namespace bench
