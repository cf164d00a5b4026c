// Starts that fail: the password wrong, the server down, the SQLite file gone, a table missing
// (the data source unknown, its driver library gone: tests/start_failures.sh, on the real executable). Each shows one
// clear error and ends the start before the main window is shown, which makes the program exit with a non-zero status
// (main returns 1).

#include "Error.h"
#include "ProgramFixture.h"
#include "ProgramTest.h"
#include "dat.h"
#include "pk.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

enum class Fault { WrongPassword, ServerDown, FileGone, TableMissing };

} // namespace

Q_DECLARE_METATYPE(Fault)

class StartFailuresTest : public test::ProgramTest {
    Q_OBJECT
private slots:

    void endsBeforeTheWindow_data();
    void endsBeforeTheWindow();

private:
};

void StartFailuresTest::endsBeforeTheWindow_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("serverOnly");
    QTest::addColumn<QString>("errorPart");
    QTest::newRow("wrong password") << Fault::WrongPassword << true << u"Access denied"_s;
    QTest::newRow("server down") << Fault::ServerDown << true << u"Can't connect"_s;
    QTest::newRow("SQLite file gone") << Fault::FileGone << false
                                      << u"Не удалось подключиться к базе данных «pk»:\n[SQLite]connect failed"_s;
    QTest::newRow("a table missing") << Fault::TableMissing << false << u"db_net_hub"_s;
}

void StartFailuresTest::endsBeforeTheWindow() {
    QFETCH(Fault, fault);
    QFETCH(bool, serverOnly);
    QFETCH(QString, errorPart);
    const bool server = f().db().engine() == test::Engine::MariaDB;
    if (serverOnly && !server)
        QSKIP("the SQLite driver ignores the password and has no server");
    if (fault == Fault::FileGone && server)
        QSKIP("a server has no database file");

    QTemporaryDir nowhere;
    switch (fault) {
    case Fault::WrongPassword:
        f().ui().answerPassword(test::testPassword() + u"-wrong"_s);
        break;
    case Fault::ServerDown:
        f().db().setDataSourceEntry("SERVER", u"localhost"_s);
        f().db().setDataSourceEntry("SOCKET", nowhere.filePath(u"mysqld.sock"_s));
        break;
    case Fault::FileGone:
        f().db().setDataSourceEntry("Database", nowhere.filePath(u"inventory.sqlite"_s));
        break;
    case Fault::TableMissing:
        f().db().exec(u"DROP TABLE db_net_hub"_s);
        break;
    }

    QVERIFY(!f().start());
    const QStringList errors = f().ui().errors();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(errorPart), qPrintable(errors.first()));
    // Nothing of the program is shown, and the data module is gone again.
    for (QWidget* window : QApplication::topLevelWidgets())
        QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
    QVERIFY(!DM);
    QVERIFY(f().ui().modalForms().isEmpty());
    QVERIFY(f().ui().messages().isEmpty());
}

ORVELLA_TEST_MAIN(StartFailuresTest)
#include "start_failures_test.moc"
