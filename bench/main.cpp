// orvella_bench: the real program (TDM and TForm1, offscreen, through the ODBC data source pk)
// on synthetic inventories of three sizes, each operation against its floor: the same
// statements through the engine's own C client library in this process.
//
//   orvella_bench [--engines sqlite,mariadb] [--sizes S,M,L] [--repetitions N]
//
// Each engine and size runs in a process of its own (the program's peak memory is then its own);
// this one prints the table and the machine-readable lines
//   <engine>.<operation> <size> <median_us> <floor_us> <ratio>
// MariaDB is measured when the variables of the test command name a server
// (ORVELLA_TEST_MARIADB_SOCKET or _PORT, _PASSWORD).
//
// For a closer look, ORVELLA_BENCH_STATEMENTS=1 prints the statements of each operation as the
// program ran them, and ORVELLA_BENCH_PROFILE=<operation> repeats only that operation, only the
// program's part (for a profiler: orvella_bench --run sqlite S 300 under perf).

#include "Application.h"
#include "Error.h"
#include "Inventory.h"
#include "Native.h"
#include "SizeRun.h"

#include <QCoreApplication>
#include <QHash>
#include <QProcess>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDefaultRepetitions = 21;
const char* const kRunOption = "--run";

void print(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

struct Options {
    QStringList engines;
    QStringList sizes;
    int repetitions = kDefaultRepetitions;
};

QString optionValue(const QStringList& arguments, const QString& name, const QString& fallback) {
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : fallback;
}

Options parseOptions(const QStringList& arguments) {
    Options options;
    const bool mariaAvailable = bench::mariaDbClientBuiltIn() && bench::MariaServer::fromEnvironment();
    options.engines = optionValue(arguments, u"--engines"_s, mariaAvailable ? u"sqlite,mariadb"_s : u"sqlite"_s)
                          .split(u',', Qt::SkipEmptyParts);
    options.sizes = optionValue(arguments, u"--sizes"_s, u"S,M,L"_s).split(u',', Qt::SkipEmptyParts);
    options.repetitions = optionValue(arguments, u"--repetitions"_s, QString::number(kDefaultRepetitions)).toInt();
    if (options.repetitions < 1)
        throw platform::Error(u"--repetitions wants a positive number"_s);
    for (const QString& size : std::as_const(options.sizes))
        bench::inventorySize(size);
    return options;
}

// ---- one engine and size, in a process of its own -------------------------------------------

int runOne(int argc, char** argv, const QString& engineName, const QString& sizeName, int repetitions) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ORVELLA_TEST_ENGINE", engineName.toUtf8());
    platform::Application application(argc, argv);
    const bench::SizeResult result = bench::runSize(test::testEngine(), bench::inventorySize(sizeName), repetitions);
    for (const bench::Figure& figure : result.figures) {
        print(u"@ %1 %2 %3 %4 %5 %6 %7"_s.arg(figure.operation, sizeName)
                  .arg(figure.programNs)
                  .arg(figure.shownNs)
                  .arg(figure.floorNs)
                  .arg(figure.odbcNs)
                  .arg(figure.statements));
    }
    print(u"@ peak_rss_kib %1 %2"_s.arg(sizeName).arg(result.peakKiB));
    return 0;
}

// ---- the whole run: every engine and size, then the table ------------------------------------

struct Cell {
    qint64 programNs = 0;
    qint64 shownNs = 0;
    qint64 floorNs = 0;
    qint64 odbcNs = 0;
    int statements = 0;
};

// What the processes reported, by engine, then operation and size.
using Results = QHash<QString, QHash<QString, QHash<QString, Cell>>>;
using Peaks = QHash<QString, QHash<QString, qint64>>;

void collect(const QString& engine, const QString& size, const QByteArray& output, Results& results, Peaks& peaks) {
    for (const QByteArray& line : output.split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
        if (fields.value(0) != u"@"_s)
            continue;
        if (fields.value(1) == u"peak_rss_kib"_s)
            peaks[engine][size] = fields.value(3).toLongLong();
        else if (fields.size() == 8)
            results[engine][fields.at(1)][size] = {fields.at(3).toLongLong(), fields.at(4).toLongLong(),
                                                   fields.at(5).toLongLong(), fields.at(6).toLongLong(),
                                                   fields.at(7).toInt()};
    }
}

double ratio(qint64 value, qint64 reference) {
    return reference > 0 ? double(value) / double(reference) : 0.0;
}

QString micro(qint64 ns) {
    return QString::number((ns + 500) / 1000);
}

QString fixed(double value) {
    return QString::number(value, 'f', 2);
}

// A table row: the first cell left-aligned in its width, the others right-aligned in theirs.
QString row(const QStringList& cells, const QList<int>& widths) {
    QString text;
    for (qsizetype i = 0; i < cells.size(); ++i)
        text += i == 0 ? cells.at(i).leftJustified(widths.at(i)) : cells.at(i).rightJustified(widths.at(i));
    return text;
}

void printTable(const Options& options, const Results& results, const Peaks& peaks) {
    const QList<int> widths = {46, 6, 10, 10, 10, 8, 10, 8, 12};
    const QString first = options.sizes.first();
    for (const QString& engine : options.engines) {
        print(QString());
        print(u"== %1, medians of %2 runs in µs. program: its handlers and data layer, the windows not painting;"_s
              u" shown: until the window shows the result; floor: the same statements through the engine's own C"_s
              u" library; ratio: program / floor; odbc: the same statements through ODBC and the program's driver"_s
              u" alone; odbc/fl: odbc / floor."_s.arg(engine)
                  .arg(options.repetitions));
        print(row({u"operation"_s, u"size"_s, u"program"_s, u"shown"_s, u"floor"_s, u"ratio"_s, u"odbc"_s, u"odbc/fl"_s,
                   u"statements"_s},
                  widths));
        for (const auto& [name, title] : bench::operationNames()) {
            for (const QString& size : options.sizes) {
                const Cell cell = results.value(engine).value(name).value(size);
                print(row({size == first ? title : QString(), size, micro(cell.programNs), micro(cell.shownNs),
                           micro(cell.floorNs), fixed(ratio(cell.programNs, cell.floorNs)), micro(cell.odbcNs),
                           fixed(ratio(cell.odbcNs, cell.floorNs)), QString::number(cell.statements)},
                          widths));
            }
        }
        print(QString());
        for (const QString& size : options.sizes) {
            const qint64 kib = peaks.value(engine).value(size);
            const qint64 startUp = results.value(engine).value(u"start_up"_s).value(size).programNs;
            const qint64 firstStartUp = results.value(engine).value(u"start_up"_s).value(first).programNs;
            print(u"%1: peak memory after start-up %2 MiB (%3 × %4), start-up %5 × %4"_s.arg(size)
                      .arg(double(kib) / 1024.0, 0, 'f', 1)
                      .arg(fixed(ratio(kib, peaks.value(engine).value(first))), first,
                           fixed(ratio(startUp, firstStartUp))));
        }
    }

    print(QString());
    print(u"# <engine>.<operation> size median_us floor_us ratio (the program, not painting); .shown: until the"_s
          u" window shows it; .odbc: the statements through ODBC alone; .peak_rss_kib and .start_up_vs_first: the"_s
          u" figure, the figure at the first size, their ratio"_s);
    for (const QString& engine : options.engines) {
        for (const auto& [name, title] : bench::operationNames()) {
            for (const QString& size : options.sizes) {
                const Cell cell = results.value(engine).value(name).value(size);
                const QString prefix = engine + u'.' + name;
                print(u"%1 %2 %3 %4 %5"_s.arg(prefix, size, micro(cell.programNs), micro(cell.floorNs),
                                              fixed(ratio(cell.programNs, cell.floorNs))));
                print(u"%1.shown %2 %3 %4 %5"_s.arg(prefix, size, micro(cell.shownNs), micro(cell.floorNs),
                                                    fixed(ratio(cell.shownNs, cell.floorNs))));
                print(u"%1.odbc %2 %3 %4 %5"_s.arg(prefix, size, micro(cell.odbcNs), micro(cell.floorNs),
                                                   fixed(ratio(cell.odbcNs, cell.floorNs))));
            }
        }
        for (const QString& size : options.sizes) {
            const qint64 kib = peaks.value(engine).value(size);
            const qint64 firstKib = peaks.value(engine).value(first);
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

int runAll(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const Options options = parseOptions(QCoreApplication::arguments());
    if (!options.engines.contains(u"mariadb"_s)) {
        std::fprintf(stderr, "%s\n",
                     bench::mariaDbClientBuiltIn()
                         ? "MariaDB left out: no server named (ORVELLA_TEST_MARIADB_SOCKET or _PORT, _PASSWORD)"
                         : "MariaDB left out: built without MariaDB's client library (libmariadb-dev)");
    }
    Results results;
    Peaks peaks;
    for (const QString& engine : options.engines) {
        for (const QString& size : options.sizes) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(kRunOption), engine, size, QString::number(options.repetitions)});
            if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
                std::fprintf(stderr, "the run of %s at %s failed\n", qPrintable(engine), qPrintable(size));
                return 1;
            }
            collect(engine, size, child.readAllStandardOutput(), results, peaks);
        }
    }
    printTable(options, results, peaks);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 5 && qstrcmp(argv[1], kRunOption) == 0)
            return runOne(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                          QString::fromLocal8Bit(argv[4]).toInt());
        return runAll(argc, argv);
    } catch (const platform::Error& e) {
        std::fprintf(stderr, "orvella_bench: %s\n", e.text().toUtf8().constData());
        return 1;
    }
}
