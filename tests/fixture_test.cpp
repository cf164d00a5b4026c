// What the suites rely on of their fixture: the program's own way in (data source pk, user
// root, the login prompt) reaches the fixture's database while the fixture seeds and reads it,
// every fixture starts from empty tables, and no form shown modally outlives its test.

#include "Query.h"
#include "TestDatabase.h"
#include "TestInteraction.h"
#include "TestMain.h"
#include "Widgets.h"

#include <QFile>
#include <QTest>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

class FixtureTest : public QObject {
    Q_OBJECT

private slots:
    void programAndFixtureShareTheDatabase();
    void everyFixtureStartsEmpty();
    void modalFormsDoNotStayOpen();
};

void FixtureTest::programAndFixtureShareTheDatabase() {
    std::unique_ptr<test::TestDatabase> db;
    QVERIFY_THROWS_NO_EXCEPTION(db = std::make_unique<test::TestDatabase>());
    test::TestInteraction person;
    platform::Database program;
    program.open(u"pk"_s, u"root"_s);
    QCOMPARE(person.passwordRequests().size(), 1);
    QCOMPARE(person.passwordRequests().first().dataSource, u"pk"_s);
    QCOMPARE(person.passwordRequests().first().userName, u"root"_s);

    for (const QString& name : {u"alpha"_s, u"beta"_s})
        db->exec(u"INSERT INTO db_machine (machine_name) VALUES (:name)"_s, {name});
    platform::Query list(program, u"Query2"_s);
    list.setSql(u"SELECT * FROM db_machine"_s);
    list.open();
    QCOMPARE(list.fieldByName(u"machine_name"_s), u"alpha"_s);

    // While the program still reads its list, it writes and the fixture reads.
    platform::Query write(program, u"Q"_s);
    write.setSql(u"INSERT INTO db_net_hub (net_hub_name) VALUES (:name)"_s);
    write.setParam(0, u"hub"_s);
    write.execSql();
    QCOMPARE(db->rows(u"SELECT net_hub_name FROM db_net_hub"_s), (QList<QStringList>{{u"hub"_s}}));
    list.last();
    QCOMPARE(list.recordCount(), 2);

    // Read to its end, the list holds nothing back from the fixture's writes.
    db->exec(u"INSERT INTO db_machine (machine_name) VALUES (:name)"_s, {u"gamma"_s});
    list.close();
    list.open();
    list.last();
    QCOMPARE(list.recordCount(), 3);
}

void FixtureTest::everyFixtureStartsEmpty() {
    QString first;
    {
        test::TestDatabase db;
        first = db.databaseName();
        db.exec(u"INSERT INTO db_working_group (working_group_name) VALUES ('old')"_s);
    }
    test::TestDatabase db;
    QVERIFY(db.databaseName() != first);
    QCOMPARE(db.rows(u"SELECT * FROM db_working_group"_s), QList<QStringList>());
    db.exec(u"INSERT INTO db_working_group (working_group_name) VALUES ('new')"_s);
    QCOMPARE(db.rows(u"SELECT id_working_group FROM db_working_group"_s), (QList<QStringList>{{u"1"_s}}));

    // The first one is gone, not merely unused.
    if (db.engine() == test::Engine::SQLite)
        QVERIFY(!QFile::exists(first));
    else
        QCOMPARE(db.rows(u"SELECT schema_name FROM information_schema.schemata WHERE schema_name = :name"_s, {first}),
                 QList<QStringList>());
}

void FixtureTest::modalFormsDoNotStayOpen() {
    test::TestInteraction person;
    platform::Form form;
    form.setObjectName(u"Form3"_s);

    bool shownToHook = false;
    person.onModal([&](platform::Form& shown) { shownToHook = &shown == &form && shown.isVisible(); });
    form.showModal();
    QVERIFY(shownToHook);
    QVERIFY(!form.isVisible());

    // Without a hook, or when the hook breaks off, the form is closed all the same.
    person.onModal({});
    form.showModal();
    QVERIFY(!form.isVisible());
    person.onModal([](platform::Form&) { throw std::runtime_error("the hook gives up"); });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, form.showModal());
    QVERIFY(!form.isVisible());
    QCOMPARE(person.modalForms(), (QStringList{u"Form3"_s, u"Form3"_s, u"Form3"_s}));
}

ORVELLA_TEST_MAIN(FixtureTest)
#include "fixture_test.moc"
