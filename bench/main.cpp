// orvella_bench: the real program (TDM and TForm1, offscreen, through the ODBC data source pk)
// on synthetic inventories of three sizes, each operation against its floor: the same
// statements through the engine's own C client library in this process.
//
//   orvella_bench [--engines sqlite,mariadb] [--sizes S,M,L] [--repetitions N]
//   orvella_bench --latency 0.5,5 [--sizes S,L] [--repetitions N]
//
// Each engine and size runs in a process of its own (the program's peak memory is then its own);
// this one prints the table and the machine-readable lines
//   <engine>.<operation> <size> <median_us> <floor_us> <ratio>
// MariaDB is measured when the variables of the test command name a server
// (ORVELLA_TEST_MARIADB_SOCKET or _PORT, _PASSWORD). Clicks on rows and tabs are also reported
// painted (median and worst), and the whole process of the program to its painted window against
// an empty Qt window (bench/EmptyWindow.cpp): offscreen, and on the X display that
// ORVELLA_BENCH_DISPLAY names (scripts/bench starts an Xvfb for it).
//
// With --latency, MariaDB alone through a loopback forwarder (bench/Forwarder.h) of each one-way
// delay given in ms: the operations a person waits for, painted, median and worst, and the round
// trips of the link each took, in the lines mariadb.latency_<delay µs>us.<operation> <size>
// <median_us> <worst_us> <round_trips> <most_round_trips>.
//
// For a closer look, ORVELLA_BENCH_STATEMENTS=1 prints the statements of each operation as the
// program ran them (its first run and its last), and ORVELLA_BENCH_PROFILE=<operation>[,…] repeats
// only those operations, only the program's part, not painting (<operation>.shown: painting), for
// a profiler: orvella_bench --run sqlite S 300 under perf, offscreen unless QT_QPA_PLATFORM
// names another platform (xcb, with DISPLAY). Named so, machine_del (the removal of a machine,
// which has no floor) is measured as well; ORVELLA_BENCH_CHANGE_LOG=1 gives every inventory a
// change log, so that a write's cost with its record can be set beside its cost without.

#include "Application.h"
#include "Error.h"
#include "Inventory.h"
#include "Native.h"
#include "SizeRun.h"

#include <QCoreApplication>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// An odd count leaves one middle run when the times are sorted. parseOptions also turns this
// number into the fallback text for --repetitions.
constexpr int kDefaultRepetitions = 21;
// The first argument by which a process of this program is told to do one part of the work. main
// compares argv[1] with these and also checks the number of arguments, so a value added to a
// child's command line needs the count in main changed too.
const char* const kRunOption = "--run";
const char* const kPaintedOption = "--painted";
const char* const kLatencyRunOption = "--latency-run";

// The text goes out as UTF-8, which the parent decodes again with fromUtf8. The flush matters in a
// child: its stdout is a pipe and so fully buffered, and a line still in the buffer would be lost
// if the process ended abruptly.
void print(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// What the parent process was asked to do. The order of engines and sizes is kept: it is the order
// of the child processes and of the rows, and the first size is the one that the others are
// compared with.
struct Options {
    QStringList engines;
    QStringList sizes;
    int repetitions = kDefaultRepetitions;
    // One-way delays of the latency mode, in ms; none: the ordinary run.
    QStringList latencies;
};

// Takes the argument right after the first occurrence of the name, whatever it looks like:
// "--sizes --repetitions 5" gives "--repetitions" as the sizes. The fallback covers both an absent
// option and one that ends the command line.
QString optionValue(const QStringList& arguments, const QString& name, const QString& fallback) {
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : fallback;
}

Options parseOptions(const QStringList& arguments) {
    Options options;
    // MariaDB joins the default engines only if the client library is built in and the environment
    // names a server. An explicit --engines list is taken as given.
    const bool mariaAvailable = bench::mariaDbClientBuiltIn() && bench::MariaServer::fromEnvironment();
    options.engines = optionValue(arguments, u"--engines"_s, mariaAvailable ? u"sqlite,mariadb"_s : u"sqlite"_s)
                          .split(u',', Qt::SkipEmptyParts);
    options.sizes = optionValue(arguments, u"--sizes"_s, u"S,M,L"_s).split(u',', Qt::SkipEmptyParts);
    // toInt gives 0 for text that is not a number, so the check below turns away "abc" as well as
    // 0 and negative counts.
    options.repetitions = optionValue(arguments, u"--repetitions"_s, QString::number(kDefaultRepetitions)).toInt();
    if (options.repetitions < 1)
        throw platform::Error(u"--repetitions wants a positive number"_s);
    // The result is dropped: the call is made only so that a size it refuses stops the run here,
    // before a child process has spent time measuring.
    for (const QString& size : std::as_const(options.sizes))
        bench::inventorySize(size);
    // The presence of the option is tested apart from its value, so a bare --latency at the end of
    // the command line still selects the latency mode, with 0.5 and 5 ms.
    if (arguments.contains(u"--latency"_s)) {
        options.latencies = optionValue(arguments, u"--latency"_s, u"0.5,5"_s).split(u',', Qt::SkipEmptyParts);
        for (const QString& delay : std::as_const(options.latencies)) {
            bool isNumber = false;
            if (delay.toDouble(&isNumber) < 0 || !isNumber)
                throw platform::Error(u"--latency wants one-way delays in ms, such as 0.5,5"_s);
        }
    }
    return options;
}

// ---- one engine and size, in a process of its own -------------------------------------------

void printPainted(const QList<bench::PaintedFigure>& figures) {
    // Five fields with the tag, separated by single spaces, which is the exact count collect asks
    // for. Display and operation names must therefore hold no spaces.
    for (const bench::PaintedFigure& figure : figures)
        print(u"@painted %1 %2 %3 %4"_s.arg(figure.display, figure.operation).arg(figure.medianNs).arg(figure.worstNs));
}

// Child side of runAll: measures one engine at one size and reports on stdout in tagged lines that
// collect takes apart. Times stay in nanoseconds here; the parent rounds them for printing.
int runOne(int argc, char** argv, const QString& engineName, const QString& sizeName, int repetitions) {
    // The platform stays as the caller set it only when both variables are set; otherwise it is
    // forced to offscreen. This must come before the Application is built, because Qt chooses its
    // platform plugin at that point.
    if (!qEnvironmentVariableIsSet("ORVELLA_BENCH_PROFILE") || !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // test::testEngine() below takes no argument, so the engine's name is handed over through the
    // environment.
    qputenv("ORVELLA_TEST_ENGINE", engineName.toUtf8());
    platform::Application application(argc, argv);
    const bench::SizeResult result = bench::runSize(test::testEngine(), bench::inventorySize(sizeName), repetitions);
    for (const bench::Figure& figure : result.figures) {
        // Thirteen values after the tag make the 14 fields that collect checks for, and collect
        // reads them by position. A value added, dropped or moved here must change there as well.
        // The two-digit markers are fine because QString::arg reads up to two digits: %10 is not
        // taken for %1 followed by a zero.
        print(u"@ %1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12 %13"_s.arg(figure.operation, sizeName)
                  .arg(figure.programNs)
                  .arg(figure.shownNs)
                  .arg(figure.floorNs)
                  .arg(figure.odbcNs)
                  .arg(figure.statements)
                  .arg(figure.shownWorstNs)
                  .arg(figure.floorMinNs)
                  .arg(figure.floorMaxNs)
                  .arg(figure.odbcMinNs)
                  .arg(figure.odbcMaxNs)
                  .arg(figure.peakKiB));
    }
    printPainted(result.painted);
    // The ratio is sent along with the two times because the parent prints it as reported and does
    // not work it out from them.
    for (const bench::StartFigure& start : result.starts)
        print(u"@start %1 %2 %3 %4"_s.arg(start.display)
                  .arg(start.figure.programNs)
                  .arg(start.figure.emptyNs)
                  .arg(start.figure.ratio, 0, 'f', 4));
    // Shares the "@" tag with the figures above; collect tells it apart by the name in the second
    // field.
    print(u"@ peak_rss_kib %1 %2"_s.arg(sizeName).arg(result.peakKiB));
    return 0;
}

// The clicks alone, on the display this process was started on, over the data source pk of the
// environment (started by a process of the kind above).
int runPaintedOnly(int argc, char** argv, int repetitions) {
    // Unlike runOne, this sets no QT_QPA_PLATFORM: the process must keep the display that its
    // starter chose for it.
    platform::Application application(argc, argv);
    // The line leaves out the display and so has four fields, one fewer than printPainted writes.
    // collect would pass over it, so it is meant for a reader that already knows the display.
    for (const bench::PaintedFigure& figure : bench::runPainted(u"xvfb"_s, repetitions))
        print(u"@painted %1 %2 %3"_s.arg(figure.operation).arg(figure.medianNs).arg(figure.worstNs));
    return 0;
}

// The latency mode at one size, in a process of its own: MariaDB through a forwarder of each
// delay (in ns).
int runLatencyOne(int argc, char** argv, const QString& sizeName, int repetitions, const QString& delays) {
    // Both variables are set unconditionally and before the Application exists, so that Qt starts
    // offscreen whatever the caller's environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ORVELLA_TEST_ENGINE", "mariadb");
    platform::Application application(argc, argv);
    QList<qint64> delaysNs;
    // The delays arrive as whole nanoseconds, already converted by runLatencyAll: 0.5 ms comes in
    // as 500000. toLongLong would read a fraction such as "0.5" as 0.
    for (const QString& delay : delays.split(u',', Qt::SkipEmptyParts))
        delaysNs.append(delay.toLongLong());
    // Seven fields with the tag, the count by which runLatencyAll recognises the line. The delay
    // is repeated in each line because one process measures several delays.
    for (const bench::LatencyFigure& figure : bench::runLatency(bench::inventorySize(sizeName), repetitions, delaysNs))
        print(u"@latency %1 %2 %3 %4 %5 %6"_s.arg(figure.oneWayDelayNs)
                  .arg(figure.operation)
                  .arg(figure.medianNs)
                  .arg(figure.worstNs)
                  .arg(figure.roundTrips)
                  .arg(figure.mostRoundTrips));
    return 0;
}

// ---- the whole run: every engine and size, then the table ------------------------------------

// One operation at one size, as its process reported it.
using Cell = bench::Figure;

// The zeros are also what a lookup with value() gives for a figure that no process reported, so a
// gap shows in the table as "0 / 0".
struct Painted {
    qint64 medianNs = 0;
    qint64 worstNs = 0;
};

// What the processes reported, by engine, then operation (or display) and size.
using Results = QHash<QString, QHash<QString, QHash<QString, Cell>>>;
using Peaks = QHash<QString, QHash<QString, qint64>>;
// By engine, display, operation and size.
using PaintedResults = QHash<QString, QHash<QString, QHash<QString, QHash<QString, Painted>>>>;
using Starts = QHash<QString, QHash<QString, QHash<QString, bench::ProcessStartFigure>>>;

// Filled by collect, one child's output at a time, and read by printTable once every child has
// finished.
struct Collected {
    Results results;
    Peaks peaks;
    PaintedResults painted;
    Starts starts;
    // In the order in which they were first reported, without duplicates; this is the order of the
    // columns in the painted table.
    QStringList displays;
};

// Sorts one child's output into the shared results by the tag and the number of fields of each
// line. A line that matches no form is skipped without a message, so a format changed on one side
// only shows up as zeros in the tables, not as an error.
void collect(const QString& engine, const QString& size, const QByteArray& output, Collected& into) {
    const auto noteDisplay = [&](const QString& display) {
        if (!into.displays.contains(display))
            into.displays.append(display);
    };
    for (const QByteArray& line : output.split('\n')) {
        // The text after the last newline is empty and yields no fields at all. The tests below
        // therefore use value(0), which gives an empty string when there is no such field, where
        // at(0) would be out of range.
        const QStringList fields = QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
        // Uses at(), so it may be called only after the number of fields has been checked.
        const auto number = [&](int at) {
            return fields.at(at).toLongLong();
        };
        if (fields.value(0) == u"@painted"_s && fields.size() == 5) {
            noteDisplay(fields.at(1));
            into.painted[engine][fields.at(1)][fields.at(2)][size] = {number(3), number(4)};
        } else if (fields.value(0) == u"@start"_s && fields.size() == 5) {
            noteDisplay(fields.at(1));
            into.starts[engine][fields.at(1)][size] = {number(2), number(3), fields.at(4).toDouble()};
        } else if (fields.value(0) == u"@"_s && fields.value(1) == u"peak_rss_kib"_s) {
            // The number of fields is not checked in this branch, hence value(3): a line cut short
            // gives 0 instead of reading past the list.
            into.peaks[engine][size] = fields.value(3).toLongLong();
        } else if (fields.value(0) == u"@"_s && fields.size() == 14) {
            // Fills the Figure by position, so the order must be that of its members: field 3 is
            // programNs, field 7 the statements, field 13 peakKiB. Field 2, the size, serves as
            // the key only. Most members share one type, so two swapped fields would still
            // compile. The cast to int is needed because braces refuse a narrowing conversion.
            into.results[engine][fields.at(1)][size] = {fields.at(1), number(3),      number(4),  number(5),
                                                        number(6),    int(number(7)), number(8),  number(9),
                                                        number(10),   number(11),     number(12), number(13)};
        }
    }
}

// A reference of 0, as a missing figure has, gives 0 instead of a division by zero.
double ratio(qint64 value, qint64 reference) {
    return reference > 0 ? double(value) / double(reference) : 0.0;
}

// Rounds to the nearest microsecond, halves upwards: 1499 ns gives 1 and 1500 ns gives 2. The
// printed ratios are worked out from the nanoseconds, so they can differ slightly from what the
// printed times suggest.
QString micro(qint64 ns) {
    return QString::number((ns + 500) / 1000);
}

QString fixed(double value) {
    return QString::number(value, 'f', 2);
}

// A time against the operation's floor; an operation that runs no statement has none (its floor
// is the timer's own cost), and the ratio is not applicable.
QString toFloor(qint64 ns, const Cell& cell) {
    // 3000 ns against a floor of 2000 ns gives "1.50". A cell that was not reported has 0
    // statements as well and so also reads "n/a".
    return cell.statements == 0 ? u"n/a"_s : fixed(ratio(ns, cell.floorNs));
}

// A table row: the first cell left-aligned in its width, the others right-aligned in theirs.
QString row(const QStringList& cells, const QList<int>& widths) {
    // Needs at least as many widths as cells, since widths are read with at(). Text longer than
    // its width is not cut; it pushes the rest of the row to the right.
    QString text;
    for (qsizetype i = 0; i < cells.size(); ++i)
        text += i == 0 ? cells.at(i).leftJustified(widths.at(i)) : cells.at(i).rightJustified(widths.at(i));
    return text;
}

void printPaintedTable(const Options& options, const QString& engine, const Collected& collected) {
    // Operation, size and two displays. Each further display would need a width of its own here.
    const QList<int> widths = {46, 6, 22, 22};
    print(QString());
    print(u"== %1, clicks on rows and tabs until the window has painted the result: median / worst of %2, in µs"_s
              .arg(engine)
              .arg(options.repetitions));
    QStringList heads = {u"operation"_s, u"size"_s};
    for (const QString& display : collected.displays)
        heads.append(display);
    print(row(heads, widths));
    // The names come from the list, not from the results, because a QHash has no stable order.
    for (const auto& [name, title] : bench::operationNames()) {
        if (!bench::isClick(name))
            continue;
        for (const QString& size : options.sizes) {
            // The title stands only in the row of the first size; the rows of the other sizes
            // below it leave that column blank.
            QStringList cells = {size == options.sizes.first() ? title : QString(), size};
            for (const QString& display : collected.displays) {
                // The chain of value() calls adds nothing to the results and ends in a default
                // Painted if one of the keys is absent.
                const Painted figure = collected.painted.value(engine).value(display).value(name).value(size);
                cells.append(micro(figure.medianNs) + u" / "_s + micro(figure.worstNs));
            }
            print(row(cells, widths));
        }
    }
    print(QString());
    print(u"== %1, the whole process from exec to the main window painted with its rows, against an empty Qt"_s
          u" main window of the same size built with the same flags, taking turns: medians of %2 in µs"_s.arg(engine)
              .arg(options.repetitions));
    print(row({u"display"_s, u"size"_s, u"program"_s, u"empty window"_s, u"ratio"_s}, {46, 6, 10, 14, 8}));
    for (const QString& display : collected.displays) {
        for (const QString& size : options.sizes) {
            const bench::ProcessStartFigure start = collected.starts.value(engine).value(display).value(size);
            print(row({display, size, micro(start.programNs), micro(start.emptyNs), fixed(start.ratio)},
                      {46, 6, 10, 14, 8}));
        }
    }
}

// Prints first, for each engine, the tables for people, then, for all engines together, the lines
// for programs. Both parts draw on the same collected figures and the same rounding.
void printTable(const Options& options, const Collected& collected) {
    const Results& results = collected.results;
    const Peaks& peaks = collected.peaks;
    // One width for each of the eleven headings below; a new column needs an entry in the widths,
    // the headings and the cells alike.
    const QList<int> widths = {46, 6, 10, 10, 10, 16, 8, 10, 8, 12, 10};
    // The baseline of the comparisons between sizes: with --sizes M,L it is M. first() needs a
    // list that is not empty.
    const QString first = options.sizes.first();
    for (const QString& engine : options.engines) {
        print(QString());
        print(
            u"== %1, medians of %2 runs in µs. program: its handlers and data layer, the windows not painting;"_s
            u" shown: until the window shows the result; floor: the same statements through the engine's own C"_s
            u" library; floor spread: its fastest and slowest run; ratio: program / floor (n/a: no statement, no floor); odbc: the same"_s
            u" statements through ODBC and the program's driver alone; odbc/fl: odbc / floor; peak: the"_s
            u" process's peak memory while the operation first ran."_s.arg(engine)
                .arg(options.repetitions));
        print(row({u"operation"_s, u"size"_s, u"program"_s, u"shown"_s, u"floor"_s, u"floor spread"_s, u"ratio"_s,
                   u"odbc"_s, u"odbc/fl"_s, u"statements"_s, u"peak MiB"_s},
                  widths));
        for (const auto& [name, title] : bench::operationNames()) {
            for (const QString& size : options.sizes) {
                const Cell cell = results.value(engine).value(name).value(size);
                // The program and the ODBC run are both set against the same floor, so their two
                // ratios can be compared directly.
                print(row({size == first ? title : QString(), size, micro(cell.programNs), micro(cell.shownNs),
                           micro(cell.floorNs), micro(cell.floorMinNs) + u"–"_s + micro(cell.floorMaxNs),
                           toFloor(cell.programNs, cell), micro(cell.odbcNs), toFloor(cell.odbcNs, cell),
                           QString::number(cell.statements), QString::number(double(cell.peakKiB) / 1024.0, 'f', 1)},
                          widths));
            }
        }
        print(QString());
        for (const QString& size : options.sizes) {
            const qint64 kib = peaks.value(engine).value(size);
            // The start-up is an ordinary operation in the results, looked up by its
            // machine-readable name. If that name changed in operationNames(), these lookups would
            // find nothing and give 0.
            const qint64 startUp = results.value(engine).value(u"start_up"_s).value(size).programNs;
            const qint64 firstStartUp = results.value(engine).value(u"start_up"_s).value(first).programNs;
            // The last arg call fills %3, %4 and %5 in one go, and %4, the first size, stands
            // twice in the text. With 122880 KiB against 102400 KiB at S, the line reads 120.0 MiB
            // (1.20 × S).
            print(u"%1: peak memory after start-up %2 MiB (%3 × %4), start-up %5 × %4"_s.arg(size)
                      .arg(double(kib) / 1024.0, 0, 'f', 1)
                      .arg(fixed(ratio(kib, peaks.value(engine).value(first))), first,
                           fixed(ratio(startUp, firstStartUp))));
        }
        printPaintedTable(options, engine, collected);
    }

    print(QString());
    print(
        u"# <engine>.<operation> size median_us floor_us ratio (the program, not painting; n/a without a statement); .shown: until the"_s
        u" window shows it; .odbc: the statements through ODBC alone; .peak_rss_kib and .start_up_vs_first: the"_s
        u" figure, the figure at the first size, their ratio; .<operation>.peak_rss_kib: the peak memory while it first ran; .floor_spread and .odbc_spread: fastest, median and"_s
        u" slowest run of the floor; .painted.<display>: median and worst click until painted;"_s
        u" .start_up_process.<display>: the whole process to the painted window, the empty Qt window, ratio"_s);
    for (const QString& engine : options.engines) {
        for (const auto& [name, title] : bench::operationNames()) {
            for (const QString& size : options.sizes) {
                const Cell cell = results.value(engine).value(name).value(size);
                // Lines with no further suffix after this prefix carry the program's own time; the
                // others add theirs, such as .shown or .odbc.
                const QString prefix = engine + u'.' + name;
                print(u"%1 %2 %3 %4 %5"_s.arg(prefix, size, micro(cell.programNs), micro(cell.floorNs),
                                              toFloor(cell.programNs, cell)));
                print(u"%1.shown %2 %3 %4 %5"_s.arg(prefix, size, micro(cell.shownNs), micro(cell.floorNs),
                                                    toFloor(cell.shownNs, cell)));
                print(u"%1.odbc %2 %3 %4 %5"_s.arg(prefix, size, micro(cell.odbcNs), micro(cell.floorNs),
                                                   toFloor(cell.odbcNs, cell)));
                print(u"%1.peak_rss_kib %2 %3"_s.arg(prefix, size).arg(cell.peakKiB));
                // The median stands between the two extremes, so the three times read in ascending
                // order.
                print(u"%1.floor_spread %2 %3 %4 %5"_s.arg(prefix, size, micro(cell.floorMinNs), micro(cell.floorNs),
                                                           micro(cell.floorMaxNs)));
                print(u"%1.odbc_spread %2 %3 %4 %5"_s.arg(prefix, size, micro(cell.odbcMinNs), micro(cell.odbcNs),
                                                          micro(cell.odbcMaxNs)));
                for (const QString& display : collected.displays) {
                    // Operations without a painted figure on this display get no line at all,
                    // whereas the lines above are printed with zeros when a figure is missing.
                    if (!collected.painted.value(engine).value(display).contains(name))
                        continue;
                    const Painted figure = collected.painted.value(engine).value(display).value(name).value(size);
                    print(u"%1.painted.%2 %3 %4 %5"_s.arg(prefix, display, size, micro(figure.medianNs),
                                                          micro(figure.worstNs)));
                }
            }
        }
        for (const QString& display : collected.displays) {
            for (const QString& size : options.sizes) {
                const bench::ProcessStartFigure start = collected.starts.value(engine).value(display).value(size);
                print(u"%1.start_up_process.%2 %3 %4 %5 %6"_s.arg(engine, display, size, micro(start.programNs),
                                                                  micro(start.emptyNs), fixed(start.ratio)));
            }
        }
        for (const QString& size : options.sizes) {
            const qint64 kib = peaks.value(engine).value(size);
            const qint64 firstKib = peaks.value(engine).value(first);
            // The first size is compared with itself here, so its ratio is 1.00 if its figure was
            // reported.
            print(u"%1.peak_rss_kib %2 %3 %4 %5"_s.arg(engine, size)
                      .arg(kib)
                      .arg(firstKib)
                      .arg(fixed(ratio(kib, firstKib))));
        }
        for (const QString& size : options.sizes) {
            const qint64 ns = results.value(engine).value(u"start_up"_s).value(size).programNs;
            const qint64 firstNs = results.value(engine).value(u"start_up"_s).value(first).programNs;
            print(u"%1.start_up_vs_first %2 %3 %4 %5"_s.arg(engine, size, micro(ns), micro(firstNs),
                                                            fixed(ratio(ns, firstNs))));
        }
    }
}

// By one-way delay (ns), operation and size.
using LatencyResults = QMap<qint64, QHash<QString, QHash<QString, bench::LatencyFigure>>>;

// Two decimals, so steps of 10 µs: 500000 ns reads "0.50" and 1234567 ns reads "1.23".
QString milli(qint64 ns) {
    return QString::number(double(ns) / 1e6, 'f', 2);
}

void printLatencyTable(const Options& options, const LatencyResults& results) {
    // Operation, size and three delays; row() needs a width for each cell, so a further delay
    // needs another entry.
    const QList<int> widths = {46, 6, 28, 28, 28};
    print(QString());
    print(u"== mariadb through a loopback link that delays each packet in each direction: painted, median / worst"_s
          u" of %1 in ms, and the link's round trips (median, most)"_s.arg(options.repetitions));
    QStringList heads = {u"operation"_s, u"size"_s};
    // A QMap goes through its keys in ascending order, so the shortest delay comes first even
    // after --latency 5,0.5.
    for (auto delay = results.keyBegin(); delay != results.keyEnd(); ++delay)
        heads.append(milli(*delay) + u" ms each way"_s);
    print(row(heads, widths));
    // The removal is measured here too: it has no floor, but its round trips count.
    QList<std::pair<QString, QString>> names = bench::operationNames();
    names.append({u"machine_del"_s, u"\"Del\" of the current machine"_s});
    for (const auto& [name, title] : std::as_const(names)) {
        // The shortest delay stands for all of them in deciding whether an operation was measured;
        // the others in the list get no row. isEmpty() comes first because first() may not be
        // called on an empty map.
        if (results.isEmpty() || !results.first().contains(name))
            continue;
        for (const QString& size : options.sizes) {
            QStringList cells = {size == options.sizes.first() ? title : QString(), size};
            for (auto delay = results.keyBegin(); delay != results.keyEnd(); ++delay) {
                const bench::LatencyFigure figure = results.value(*delay).value(name).value(size);
                cells.append(u"%1 / %2, %3 (%4) rt"_s.arg(milli(figure.medianNs), milli(figure.worstNs))
                                 .arg(figure.roundTrips)
                                 .arg(figure.mostRoundTrips));
            }
            print(row(cells, widths));
        }
    }
    print(QString());
    for (auto delay = results.keyBegin(); delay != results.keyEnd(); ++delay) {
        for (const auto& [name, title] : std::as_const(names)) {
            for (const QString& size : options.sizes) {
                // Where the table above would show zeros for a missing figure, the
                // machine-readable lines leave it out.
                if (!results.value(*delay).value(name).contains(size))
                    continue;
                const bench::LatencyFigure figure = results.value(*delay).value(name).value(size);
                // The delay goes into the name in whole microseconds: 0.5 ms is the key 500000 and
                // gives mariadb.latency_500us.
                print(u"mariadb.latency_%1us.%2 %3 %4 %5 %6 %7"_s.arg((*delay + 500) / 1000)
                          .arg(name, size, micro(figure.medianNs), micro(figure.worstNs))
                          .arg(figure.roundTrips)
                          .arg(figure.mostRoundTrips));
            }
        }
    }
}

// Runs one child for each size, one after the other so that they do not compete for the machine,
// and prints only when all have succeeded. The engines in the options play no part here.
int runLatencyAll(const Options& options) {
    QStringList delaysNs;
    // Milliseconds to whole nanoseconds, anything smaller being cut off: 0.5 becomes 500000. The
    // child sends the same number back, and it is the key of the results.
    for (const QString& delay : options.latencies)
        delaysNs.append(QString::number(qint64(delay.toDouble() * 1e6)));
    LatencyResults results;
    for (const QString& size : options.sizes) {
        QProcess child;
        // The child's errors appear at once on this process's stderr, while its stdout is held
        // back to be parsed.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(
            QCoreApplication::applicationFilePath(),
            {QString::fromLatin1(kLatencyRunOption), size, QString::number(options.repetitions), delaysNs.join(u',')});
        // -1 waits without a time limit, as a run can take long. waitForFinished also returns
        // false if the child could not be started. QProcess takes in the output while it waits, so
        // a child that prints much does not block on a full pipe.
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::fprintf(stderr, "the latency run at %s failed\n", qPrintable(size));
            return 1;
        }
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const QStringList fields = QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
            if (fields.size() != 7 || fields.at(0) != u"@latency"_s)
                continue;
            const qint64 delay = fields.at(1).toLongLong();
            // By position, in the order of LatencyFigure's members, which is also the order in
            // which runLatencyOne prints them.
            results[delay][fields.at(2)][size] = {delay,
                                                  fields.at(2),
                                                  fields.at(3).toLongLong(),
                                                  fields.at(4).toLongLong(),
                                                  fields.at(5).toLongLong(),
                                                  fields.at(6).toLongLong()};
        }
    }
    printLatencyTable(options, results);
    return 0;
}

// The parent shows no window, so a QCoreApplication is enough; it must exist before arguments()
// and applicationFilePath() are used.
int runAll(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const Options options = parseOptions(QCoreApplication::arguments());
    // Delays given take precedence over the ordinary run, and a missing server is an error here,
    // whereas the ordinary run goes on without MariaDB.
    if (!options.latencies.isEmpty()) {
        if (!bench::mariaDbClientBuiltIn() || !bench::MariaServer::fromEnvironment())
            throw platform::Error(u"the latency mode needs a MariaDB server (ORVELLA_TEST_MARIADB_SOCKET or _PORT)"_s);
        return runLatencyAll(options);
    }
    // Goes to stderr, so that stdout holds only the tables and the machine-readable lines.
    if (!options.engines.contains(u"mariadb"_s)) {
        std::fprintf(stderr, "%s\n",
                     bench::mariaDbClientBuiltIn()
                         ? "MariaDB left out: no server named (ORVELLA_TEST_MARIADB_SOCKET or _PORT, _PASSWORD)"
                         : "MariaDB left out: built without MariaDB's client library (libmariadb-dev)");
    }
    // Everything is gathered before anything is printed, because the tables need the figures of
    // the first size and the full list of displays.
    Collected collected;
    for (const QString& engine : options.engines) {
        for (const QString& size : options.sizes) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(kRunOption), engine, size, QString::number(options.repetitions)});
            // One failed child ends the whole run with 1, and the figures already collected are
            // not printed.
            if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
                std::fprintf(stderr, "the run of %s at %s failed\n", qPrintable(engine), qPrintable(size));
                return 1;
            }
            collect(engine, size, child.readAllStandardOutput(), collected);
        }
    }
    printTable(options, collected);
    return 0;
}

} // namespace

// The same executable is parent and child. An internal option counts only with its exact number of
// arguments; otherwise the command line goes to runAll.
int main(int argc, char** argv) {
    try {
        // Five counts the program's name, the option and its three values. The test of argc comes
        // first, so argv[1] is not read when it is absent.
        if (argc == 5 && qstrcmp(argv[1], kRunOption) == 0)
            return runOne(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                          QString::fromLocal8Bit(argv[4]).toInt());
        if (argc == 5 && qstrcmp(argv[1], kLatencyRunOption) == 0)
            return runLatencyOne(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toInt(),
                                 QString::fromLocal8Bit(argv[4]));
        if (argc == 3 && qstrcmp(argv[1], kPaintedOption) == 0)
            return runPaintedOnly(argc, argv, QString::fromLocal8Bit(argv[2]).toInt());
        return runAll(argc, argv);
    } catch (const platform::Error& e) {
        // In a child this text reaches the user through the forwarded stderr, and the exit code 1
        // makes the parent add which run failed and stop.
        std::fprintf(stderr, "orvella_bench: %s\n", e.text().toUtf8().constData());
        return 1;
    }
}
