#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace bench {

// The whole process of the program, from exec to its main window painted with its rows, against
// an empty Qt main window of the same size built with the same flags, on the same display: the
// medians of each and of the ratio of each pair (the two take turns, so a slower moment of the
// machine weighs on both alike).
struct ProcessStartFigure {
    qint64 programNs = 0;
    qint64 emptyNs = 0;
    double ratio = 0;
};

// Starts the two `repetitions` times each, in turn, after one start of each that is not
// counted, with the environment given (which names the display and the data source pk).
ProcessStartFigure measureProcessStart(const QProcessEnvironment& environment, int repetitions);

} // namespace bench
