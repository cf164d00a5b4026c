#include "SizeRun.h"

#include "Error.h"
#include "Forwarder.h"
#include "HistoryWindow.h"
#include "Measure.h"
#include "Native.h"
#include "ProgramFixture.h"
#include "StatementLog.h"
#include "TestInteraction.h"
#include "Text.h"
#include "ToolWindows.h"
#include "dat.h"
#include "db_machine_.h"
#include "pk.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

namespace bench {

using namespace Qt::StringLiterals;
using test::ProgramFixture;

const QList<std::pair<QString, QString>>& operationNames() {
    static const QList<std::pair<QString, QString>> names = {
        {u"start_up"_s, u"start-up (DM, lists, cascade, window shown)"_s},
        {u"machine_move"_s, u"move of the current machine"_s},
        {u"working_group_move"_s, u"move of the working group"_s},
        {u"hub_move"_s, u"move of the hub"_s},
        {u"users_tab"_s, u"tab \"Пользователи\" shown"_s},
        {u"first_tab"_s, u"tab \"Группа/Машина\" shown"_s},
        {u"report"_s, u"\"GO !\" for the current machine"_s},
        {u"user_editor"_s, u"user editor opened (\"Add\" of users)"_s},
        {u"machine_save"_s, u"Save of an edited machine (port check)"_s},
        {u"search_first"_s, u"\"Найти…\": first search of a showing (reads)"_s},
        {u"search"_s, u"\"Найти…\": last key of \"Сотрудник 77\" to result"_s},
        {u"search_letter"_s, u"\"Найти…\": one letter \"а\" to result"_s},
        {u"hub_ports"_s, u"\"Порты хаба…\" for the current hub"_s},
        {u"inventory_check"_s, u"\"Проверка инвентаря…\""_s},
        {u"history_window"_s, u"\"Журнал изменений…\" with as many changes as machines"_s},
    };
    return names;
}

bool isClick(const QString& operation) {
    return operation.endsWith(u"_move"_s) || operation.endsWith(u"_tab"_s);
}

bool isFelt(const QString& operation) {
    static const QStringList felt = {u"start_up"_s, u"machine_move"_s, u"working_group_move"_s,
                                     u"hub_move"_s, u"users_tab"_s,    u"first_tab"_s,
                                     u"report"_s,   u"user_editor"_s,  u"machine_save"_s};
    return felt.contains(operation);
}

namespace {

void progress(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

// The engine's own client library on the inventory (its file, or its database on the server).
std::unique_ptr<NativeClient> openEngineClient(const test::TestDatabase& database) {
    if (database.engine() == test::Engine::SQLite)
        return openSqlite(database.databaseName());
    const std::optional<MariaServer> server = MariaServer::fromEnvironment();
    if (!server)
        throw platform::Error(u"no MariaDB server named (ORVELLA_TEST_MARIADB_SOCKET or _PORT, _PASSWORD)"_s);
    return openMariaDb(*server, database.databaseName());
}

void fillInventory(const test::TestDatabase& database, const InventorySize& size) {
    const bool sqlite = database.engine() == test::Engine::SQLite;
    const std::unique_ptr<NativeClient> client = openEngineClient(database);
    if (sqlite) {
        // A throwaway file: nothing to recover after a crash.
        client->execute(u"PRAGMA journal_mode=OFF"_s);
        client->execute(u"PRAGMA synchronous=OFF"_s);
    }
    client->execute(u"BEGIN"_s);
    for (const QString& statement : inventoryStatements(sqlite ? Dialect::SQLite : Dialect::MariaDB, size.machines))
        client->execute(statement);
    client->execute(u"COMMIT"_s);
}

// A step of the benchmark on the running program: what sets the scene (not timed) and the
// operation itself (timed until the window has caught up).
struct Operation {
    QString name;
    std::function<void()> prepare;
    std::function<void()> act;
    // Run only when ORVELLA_BENCH_PROFILE names it: it cannot run against its floors (a removal:
    // the floor on the server would find the row gone already).
    bool profileOnly = false;
};

// The real program over the inventory, driven as a person does.
class ProgramRun {
public:
    // `addChangeLog` adds the change log to the inventory, before the first opening of its
    // window: the operations before it are measured on an inventory without the log.
    ProgramRun(test::TestInteraction& ui, std::function<void()> addChangeLog = {})
        : m_ui(ui)
        , m_addChangeLog(std::move(addChangeLog)) {}

    QList<Operation> operations() {
        const auto onFirstTab = [] {
            showTab(Form1->TabSheet1);
        };
        return {
            {u"start_up"_s, [this] { m_program.reset(); },
             [this] {
                 start();
             }},
            {u"machine_move"_s, onFirstTab,
             [] {
                 clickOtherRow(Form1->DBGrid2);
             }},
            {u"working_group_move"_s, onFirstTab,
             [] {
                 clickOtherRow(Form1->DBGrid1);
             }},
            {u"hub_move"_s, onFirstTab,
             [] {
                 clickOtherRow(Form1->DBGrid3);
             }},
            {u"users_tab"_s, onFirstTab,
             [] {
                 showTab(Form1->TabSheet2);
             }},
            {u"first_tab"_s, [] { showTab(Form1->TabSheet6); },
             [] {
                 showTab(Form1->TabSheet1);
             }},
            {u"report"_s, [] { showTab(Form1->TabSheet6); },
             [] {
                 press(Form1->SpeedButton34);
             }},
            {u"user_editor"_s,
             [this] {
                 showTab(Form1->TabSheet2);
                 m_ui.onModal({});
             },
             [] {
                 press(Form1->SpeedButton14);
             }},
            {u"machine_save"_s, [this] { openMachineEditor(); },
             [] {
                 press(Form3->SpeedButton1);
             }},
            // The current machine of the working group removed: a new one each round.
            {u"machine_del"_s,
             [] {
                 showTab(Form1->TabSheet1);
                 // Machines go from the last working group that has any, backwards, so that the
                 // lists the other operations click (the first working group's, the first hub's:
                 // two machines at S) keep theirs for the next program of the run. A click on the
                 // row before makes the machine list follow the group, even after a hub's click.
                 platform::DBGrid* groups = Form1->DBGrid1;
                 for (int row = groups->tableModel()->rowCount() - 1; row > 0; --row) {
                     ProgramFixture::clickRow(groups, row - 1);
                     settle();
                     ProgramFixture::clickRow(groups, row);
                     settle();
                     if (TDM::hasRows(DM->Query2))
                         return;
                 }
             },
             [] { press(Form1->SpeedButton5); }, true},
            {u"search_first"_s,
             [] {
                 if (Form1->searchWindow())
                     Form1->searchWindow()->hide();
             },
             [] {
                 Form1->findClick();
                 searchFor(u"Сотрудник 7"_s, u"7"_s);
             }},
            {u"search"_s, [] { Form1->findClick(); },
             [] {
                 searchFor(u"Сотрудник 7"_s, u"7"_s);
             }},
            {u"search_letter"_s, [] { Form1->findClick(); },
             [] {
                 searchFor(QString(), u"а"_s);
             }},
            {u"hub_ports"_s,
             [] {
                 if (Form1->searchWindow())
                     Form1->searchWindow()->hide();
                 showTab(Form1->TabSheet1);
             },
             [] {
                 Form1->hubPortsClick();
                 settle();
             }},
            {u"inventory_check"_s, [] { showTab(Form1->TabSheet1); },
             [] {
                 Form1->checkClick();
                 settle();
             }},
            {u"history_window"_s,
             [this] {
                 if (m_addChangeLog)
                     std::exchange(m_addChangeLog, {})();
                 if (Form1->checkWindow())
                     Form1->checkWindow()->hide();
                 if (Form1->historyWindow())
                     Form1->historyWindow()->hide();
             },
             [] {
                 Form1->historyClick();
                 settle();
             }},
        };
    }

    // Fails when the program showed an error or a message: the operation did not do its work.
    void expectQuiet(const QString& operation) {
        const QStringList shown = m_ui.errors() + m_ui.messages();
        m_ui.clearRecords();
        if (!shown.isEmpty())
            throw platform::Error(operation + u": the program showed "_s + shown.join(u" | "_s));
    }

    void stop() { m_program.reset(); }
    void startPainting() {
        m_painting = true;
        start();
    }

    // Whether the windows paint: the program's own time is taken with painting off, the time
    // until the window shows the result with it on. Turned on again, a window paints whole.
    void setPainting(bool on) {
        m_painting = on;
        for (QWidget* window : QApplication::topLevelWidgets())
            window->setUpdatesEnabled(on);
        if (on)
            settle();
    }

private:
    void start() {
        m_program = std::make_unique<Program>();
        if (!m_program->start())
            throw platform::Error(u"the program did not start: "_s + m_ui.errors().join(u" | "_s));
        for (QWidget* window : QApplication::topLevelWidgets())
            window->setUpdatesEnabled(m_painting);
        m_program->showMainWindow();
        if (!QTest::qWaitForWindowExposed(Form1))
            throw platform::Error(u"the main window was not shown"_s);
        settle();
    }

    static void showTab(QWidget* page) {
        ProgramFixture::showTab(page);
        settle();
    }
    static void press(platform::SpeedButton* button) {
        ProgramFixture::press(button);
        settle();
    }
    // A click on the first or the second row, whichever is not current.
    static void clickOtherRow(platform::DBGrid* grid) {
        ProgramFixture::clickRow(grid, grid->tableModel()->query()->currentRow() == 0 ? 1 : 0);
        settle();
    }

    // The search window holds `typed`; the last key is pressed and the time runs until the
    // window has listed what it found (its pause after a key included).
    static void searchFor(const QString& typed, const QString& lastKey) {
        SearchWindow* window = Form1->searchWindow();
        window->line()->setText(typed);
        window->search();
        window->status()->clear();
        settle();
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, lastKey);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, lastKey);
        QCoreApplication::sendEvent(window->line(), &press);
        QCoreApplication::sendEvent(window->line(), &release);
        while (window->status()->text().isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        settle();
    }

    // "Edit" on the current machine; the editor is left open with the port changed, to the
    // machine's spare port or back to its own, so that Save runs the port check each time.
    void openMachineEditor() {
        showTab(Form1->TabSheet1);
        // The floors run the program's write again on MariaDB's database: the machine list is
        // read anew, so that the editor starts from what is stored.
        TDM::reopen(DM->Query2);
        settle();
        editSameMachine();
        m_ui.onModal({});
        ProgramFixture::press(Form1->SpeedButton6);
        // The modal showing has returned with the editor filled; show it again to press Save.
        Form3->show();
        settle();
        const int machine = platform::toInteger(Form3->id_machine->text());
        const QString own = QString::number((machine - 1) / kHubs + 1);
        const QString spare = QString::number(kPortsPerHub - (machine - 1) / kHubs);
        Form3->id_utp_cable->setText(Form3->id_utp_cable->text() == own ? spare : own);
    }

    // The machine of the first Save is made current again each round: the list has no order of
    // its own, and after a write the engine may give it in another (MariaDB does at 100,000
    // machines), so that the row current before would be another machine, and a floor's replay
    // of the round before would find its row changed by none.
    void editSameMachine() {
        platform::Query* machines = DM->Query2;
        const QString current = machines->fieldByName(u"id_machine"_s);
        if (!m_savedMachine) {
            m_savedMachine = current;
            return;
        }
        if (current == *m_savedMachine)
            return;
        const int column = machines->columnIndex(u"id_machine"_s);
        const int rows = machines->rowCountAskingEngine();
        for (int row = 0; row < rows; ++row) {
            if (machines->value(row, column) == *m_savedMachine) {
                machines->moveTo(row);
                settle();
                return;
            }
        }
        throw platform::Error(u"the machine saved before is no longer listed: "_s + *m_savedMachine);
    }

    test::TestInteraction& m_ui;
    std::function<void()> m_addChangeLog;
    std::unique_ptr<Program> m_program;
    bool m_painting = true;
    std::optional<QString> m_savedMachine;
};

// The two floors of an engine, on the inventory as the program found it: for SQLite a copy of
// its file, so that a floor may write while the program holds the original open (a list it has
// not read to its end keeps a read going); for MariaDB the same database.
struct Floors {
    std::unique_ptr<NativeClient> native;
    std::unique_ptr<NativeClient> odbc;
};

Floors openFloors(const test::TestDatabase& database) {
    if (database.engine() == test::Engine::MariaDB) {
        return {openEngineClient(database),
                openOdbc(u"DSN=%1;UID=%2;PWD={%3}"_s.arg(test::TestDatabase::dataSourceName,
                                                         test::TestDatabase::userName, test::testPassword()))};
    }
    const QString copy = database.databaseName() + u".floor"_s;
    if (!QFile::copy(database.databaseName(), copy))
        throw platform::Error(u"cannot copy the inventory to "_s + copy);
    // As the data source pk of the tests names it (StepAPI: rows read as they are fetched).
    return {openSqlite(copy), openOdbc(u"Driver=%1;Database=%2;NoCreat=1;StepAPI=1"_s.arg(
                                  QStringLiteral(ORVELLA_BENCH_SQLITE_ODBC_DRIVER), copy))};
}

// Runs the statements of an operation once, as they ran in the program.
void runStatements(NativeClient& client, const QList<LoggedStatement>& statements) {
    for (const LoggedStatement& statement : statements)
        client.run(statement);
}

// Whether an operation's statements write.
bool writes(const QList<LoggedStatement>& statements) {
    static const QRegularExpression write(u"^\\s*(update|insert|delete)\\b"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    return std::any_of(statements.begin(), statements.end(),
                       [](const LoggedStatement& statement) { return write.match(statement.text).hasMatch(); });
}

// A floor that writes nothing measures no write: the round's statements are the program's own,
// so each floor finds the row as the program left it and changes it back.
void expectWritten(NativeClient& floor, qint64 changedBefore, const QString& operation, const QString& which) {
    if (floor.rowsChanged() == changedBefore)
        throw platform::Error(operation + u": the "_s + which + u" floor's write changed no row"_s);
}

// Prepares those of them that the client has not seen yet, so that running them times no
// preparing.
void prepareStatements(NativeClient& client, const QList<LoggedStatement>& statements) {
    for (const LoggedStatement& statement : statements)
        client.prepare(statement);
}

// Each statement with what the program read of it and, when a floor is given, the floor's time
// for it alone (the median of a few runs).
void printStatements(const QList<LoggedStatement>& statements, NativeClient* floor = nullptr) {
    for (const LoggedStatement& statement : statements) {
        QString time;
        if (floor) {
            QList<qint64> times;
            for (int i = 0; i < 5; ++i)
                times.append(timeOf([&] { floor->run(statement); }));
            time = u", floor "_s + QString::number(median(times) / 1000) + u" µs"_s;
        }
        progress(u"    "_s + statement.text + u" ["_s + statement.params.join(u", "_s) + u"], rows read "_s +
                 QString::number(statement.rowsRead) + (statement.readToEnd ? u" to the end"_s : QString()) + time);
    }
}

} // namespace

namespace {

qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

qint64 longest(const QList<qint64>& times) {
    return times.isEmpty() ? 0 : *std::max_element(times.begin(), times.end());
}
qint64 shortest(const QList<qint64>& times) {
    return times.isEmpty() ? 0 : *std::min_element(times.begin(), times.end());
}

// The X display of the run besides offscreen, when ORVELLA_BENCH_DISPLAY names one.
std::optional<QString> benchDisplay() {
    const QString display = qEnvironmentVariable("ORVELLA_BENCH_DISPLAY");
    return display.isEmpty() ? std::nullopt : std::optional<QString>(display);
}

// This process's environment (the data source pk of the inventory, the server), on a display.
QProcessEnvironment environmentOn(const std::optional<QString>& xDisplay) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"ORVELLA_BENCH_PASSWORD"_s, test::testPassword());
    if (xDisplay) {
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        environment.insert(u"DISPLAY"_s, *xDisplay);
    } else {
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    }
    return environment;
}

QList<StartFigure> measureStarts(const QString& label, int repetitions) {
    QList<StartFigure> starts;
    const std::optional<QString> xDisplay = benchDisplay();
    starts.append({u"offscreen"_s, measureProcessStart(environmentOn(std::nullopt), repetitions)});
    if (xDisplay)
        starts.append({u"xvfb"_s, measureProcessStart(environmentOn(xDisplay), repetitions)});
    for (const StartFigure& start : std::as_const(starts))
        progress(label + u": whole start-up on "_s + start.display + u' ' +
                 QString::number(start.figure.programNs / 1000) + u" µs, empty window "_s +
                 QString::number(start.figure.emptyNs / 1000) + u" µs"_s);
    return starts;
}

// The clicks again in a process of their own on the X display, over this inventory.
QList<PaintedFigure> paintedOnDisplay(const QString& xDisplay, int repetitions) {
    QProcess child;
    child.setProcessEnvironment(environmentOn(xDisplay));
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {u"--painted"_s, QString::number(repetitions)});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw platform::Error(u"the clicks on the display "_s + xDisplay + u" failed"_s);
    QList<PaintedFigure> figures;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 4 && fields.at(0) == "@painted")
            figures.append(
                {u"xvfb"_s, QString::fromUtf8(fields.at(1)), fields.at(2).toLongLong(), fields.at(3).toLongLong()});
    }
    return figures;
}

} // namespace

QList<PaintedFigure> runPainted(const QString& display, int repetitions) {
    test::TestInteraction ui;
    ProgramRun program(ui);
    program.startPainting();
    QList<PaintedFigure> figures;
    for (const Operation& operation : program.operations()) {
        if (!isClick(operation.name))
            continue;
        QList<qint64> times;
        for (int i = 0; i < repetitions; ++i) {
            operation.prepare();
            times.append(timeOf(operation.act));
            program.expectQuiet(operation.name);
        }
        figures.append({display, operation.name, median(times), longest(times)});
    }
    program.stop();
    return figures;
}

SizeResult runSize(test::Engine engine, const InventorySize& size, int repetitions) {
    test::TestInteraction ui;
    test::TestDatabase database(engine);
    const QString label = test::engineName(engine) + u' ' + size.name;
    progress(label + u": generating "_s + QString::number(size.machines) + u" machines"_s);
    progress(label + u": generated in "_s + QString::number(timeOf([&] { fillInventory(database, size); }) / 1000000) +
             u" ms"_s);
    // ORVELLA_BENCH_CHANGE_LOG: the inventory keeps a change log, which every write adds to.
    if (qEnvironmentVariableIsSet("ORVELLA_BENCH_CHANGE_LOG")) {
        database.addChangeLog();
        progress(label + u": with the change log"_s);
    }
    // Opened after the first start-up, so that the peak memory is the program's own.
    std::optional<Floors> floors;
    const bool showStatements = qEnvironmentVariableIsSet("ORVELLA_BENCH_STATEMENTS");
    const QStringList profiled = qEnvironmentVariable("ORVELLA_BENCH_PROFILE").split(u',', Qt::SkipEmptyParts);

    SizeResult result;
    if (profiled.isEmpty())
        result.starts = measureStarts(label, repetitions);
    ProgramRun program(ui, [&] {
        database.addChangeLog();
        // With ORVELLA_BENCH_CHANGE_LOG the writes before it have logged entries already, whose
        // keys the generated entries would take again: the window is measured on those alone.
        database.exec(u"DELETE FROM db_change_row"_s);
        database.exec(u"DELETE FROM db_change_log"_s);
        const bool sqlite = engine == test::Engine::SQLite;
        for (const QString& statement : changeLogStatements(sqlite ? Dialect::SQLite : Dialect::MariaDB, size.machines))
            database.exec(statement);
        // SQLite's floors run on a copy of the file, made before the log was there.
        if (sqlite && floors) {
            floors.reset();
            QFile::remove(database.databaseName() + u".floor"_s);
            floors = openFloors(database);
        }
    });
    for (const Operation& operation : program.operations()) {
        if (operation.profileOnly && !profiled.contains(operation.name))
            continue;
        // Once to write down its statements and the peak memory of the process while it ran.
        QList<LoggedStatement> statements;
        operation.prepare();
        releaseFreedMemory();
        resetPeakResident();
        {
            StatementLog log;
            operation.act();
            statements = log.statements();
        }
        const qint64 peakKiB = peakResidentKiB();
        if (!floors) {
            result.peakKiB = peakKiB;
            floors = openFloors(database);
        }
        program.expectQuiet(operation.name);
        prepareStatements(*floors->native, statements);
        prepareStatements(*floors->odbc, statements);
        runStatements(*floors->native, statements);
        runStatements(*floors->odbc, statements);

        // The program and its floors take turns, so that whatever else the machine does weighs
        // on all of them alike. Under a profiler, only the operation named is repeated, and
        // only the program's part of it (named with ".shown": painting included).
        QList<qint64> programTimes, shownTimes, floorTimes, odbcTimes;
        if (!profiled.isEmpty()) {
            const bool painted = profiled.contains(operation.name + u".shown"_s);
            const int runs = painted || profiled.contains(operation.name) ? repetitions : 0;
            const qint64 from = monotonicNs();
            for (int i = 0; i < runs; ++i) {
                operation.prepare();
                program.setPainting(painted);
                programTimes.append(timeOf(operation.act));
                program.setPainting(true);
            }
            // For a profile of several operations: the stretch of each (perf record -k
            // CLOCK_MONOTONIC, then perf report --time FROM,TO).
            if (runs > 0)
                progress(u"%1: %2 from %3 to %4 (monotonic clock, s)"_s.arg(label, operation.name)
                             .arg(double(from) / 1e9, 0, 'f', 6)
                             .arg(double(monotonicNs()) / 1e9, 0, 'f', 6));
            result.figures.append({operation.name, median(programTimes), 0, 0, 0, int(statements.size())});
            continue;
        }
        // The floors run what the program ran in the same round, not in the first run, which
        // does more (a tab shown for the first time makes its grids and reads their lists): the
        // painted run is written down, and both floors run its statements. A write is written
        // down at both runs, the native floor running what the program wrote while not painting
        // and the ODBC floor what it wrote while painting, so that each of the four writes the
        // other value of the row (a row written with the values it holds costs a server
        // nothing). Writing down costs a little; a read's own time is taken without it.
        const bool writing = writes(statements);
        QList<LoggedStatement> programStatements, shownStatements;
        const auto timeLogged = [&](QList<LoggedStatement>* logged) {
            if (!logged)
                return timeOf(operation.act);
            StatementLog log;
            const qint64 ns = timeOf(operation.act);
            *logged = log.statements();
            return ns;
        };
        for (int i = 0; i < repetitions; ++i) {
            operation.prepare();
            program.setPainting(false);
            programTimes.append(timeLogged(writing ? &programStatements : nullptr));
            program.setPainting(true);
            program.expectQuiet(operation.name);
            operation.prepare();
            shownTimes.append(timeLogged(&shownStatements));
            program.expectQuiet(operation.name);
            const QList<LoggedStatement>& nativeStatements = writing ? programStatements : shownStatements;
            prepareStatements(*floors->native, nativeStatements);
            prepareStatements(*floors->odbc, shownStatements);
            const qint64 nativeChanged = floors->native->rowsChanged(), odbcChanged = floors->odbc->rowsChanged();
            floorTimes.append(timeOf([&] { runStatements(*floors->native, nativeStatements); }));
            odbcTimes.append(timeOf([&] { runStatements(*floors->odbc, shownStatements); }));
            if (writing) {
                expectWritten(*floors->native, nativeChanged, operation.name, u"engine library's"_s);
                expectWritten(*floors->odbc, odbcChanged, operation.name, u"ODBC"_s);
            }
        }
        Figure figure{operation.name,     median(programTimes), median(shownTimes),
                      median(floorTimes), median(odbcTimes),    int(shownStatements.size())};
        figure.peakKiB = peakKiB;
        figure.shownWorstNs = longest(shownTimes);
        figure.floorMinNs = shortest(floorTimes);
        figure.floorMaxNs = longest(floorTimes);
        figure.odbcMinNs = shortest(odbcTimes);
        figure.odbcMaxNs = longest(odbcTimes);
        progress(label + u": "_s + operation.name + u' ' + QString::number(figure.programNs / 1000) + u" µs, floor "_s +
                 QString::number(figure.floorNs / 1000) + u" µs"_s);
        if (showStatements) {
            progress(u"  the first run:"_s);
            printStatements(statements);
            progress(u"  the last run:"_s);
            printStatements(shownStatements, writing ? nullptr : floors->native.get());
        }
        if (isClick(operation.name))
            result.painted.append({u"offscreen"_s, operation.name, figure.shownNs, figure.shownWorstNs});
        result.figures.append(figure);
    }
    program.stop();
    if (const std::optional<QString> xDisplay = benchDisplay(); xDisplay && profiled.isEmpty())
        result.painted += paintedOnDisplay(*xDisplay, repetitions);
    return result;
}

QList<LatencyFigure> runLatency(const InventorySize& size, int repetitions, const QList<qint64>& oneWayDelaysNs) {
    test::TestInteraction ui;
    test::TestDatabase database(test::Engine::MariaDB);
    const std::optional<MariaServer> server = MariaServer::fromEnvironment();
    if (!server)
        throw platform::Error(u"no MariaDB server named (ORVELLA_TEST_MARIADB_SOCKET or _PORT, _PASSWORD)"_s);
    const QString label = u"mariadb "_s + size.name;
    progress(label + u": generating "_s + QString::number(size.machines) + u" machines"_s);
    fillInventory(database, size);
    if (qEnvironmentVariableIsSet("ORVELLA_BENCH_CHANGE_LOG")) {
        database.addChangeLog();
        progress(label + u": with the change log"_s);
    }
    // ORVELLA_BENCH_PROFILE narrows the run to the operations it names, as in the ordinary run;
    // the start-up, which makes the program, runs whatever it names.
    const QStringList named = qEnvironmentVariable("ORVELLA_BENCH_PROFILE").split(u',', Qt::SkipEmptyParts);
    QList<LatencyFigure> figures;
    for (const qint64 delayNs : oneWayDelaysNs) {
        const Forwarder link({server->socket, server->port}, delayNs);
        database.setDataSourceEntry("SERVER", u"127.0.0.1"_s);
        database.setDataSourceEntry("PORT", QString::number(link.port()));
        database.setDataSourceEntry("SOCKET", QString());
        ProgramRun program(ui);
        for (const Operation& operation : program.operations()) {
            // The removal has no floor to run against, but its round trips are counted as a
            // Save's are: a machine goes each round, of thousands.
            const bool counted = isFelt(operation.name) || operation.name == u"machine_del"_s;
            if (!counted || (!named.isEmpty() && !named.contains(operation.name) && operation.name != u"start_up"_s))
                continue;
            // Once first: a tab shown for the first time makes its grids.
            operation.prepare();
            operation.act();
            program.expectQuiet(operation.name);
            QList<qint64> times, roundTrips;
            for (int i = 0; i < repetitions; ++i) {
                operation.prepare();
                const std::uint64_t before = link.roundTrips();
                times.append(timeOf(operation.act));
                roundTrips.append(qint64(link.roundTrips() - before));
                program.expectQuiet(operation.name);
            }
            const LatencyFigure figure{delayNs,        operation.name,     median(times),
                                       longest(times), median(roundTrips), longest(roundTrips)};
            progress(u"%1, %2 µs each way: %3 %4 µs (worst %5), %6 round trips"_s.arg(label)
                         .arg(delayNs / 1000)
                         .arg(operation.name)
                         .arg(figure.medianNs / 1000)
                         .arg(figure.worstNs / 1000)
                         .arg(figure.roundTrips));
            figures.append(figure);
        }
        program.stop();
    }
    return figures;
}

} // namespace bench
