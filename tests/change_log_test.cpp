// The change log through the real program: what one change leaves in db_change_log and
// db_change_row, who it names, and an inventory without the log, which keeps none.

#include "ChangeLog.h"
#include "ProgramFixture.h"
#include "ProgramTest.h"
#include "dat.h"
#include "pk.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A row's JSON text read back as an object, so that tests compare values, not spellings.
QJsonObject objectOf(const QString& text) {
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

class ChangeLogTest : public test::ProgramTest {
    Q_OBJECT
private slots:
    void oneChangeWithItsRows();
    void nothingChangedLeavesNoEntry();
    void withoutTheLogNothingIsRecorded();
};

// A change recorded the way an undo records itself: rows watched by key and by a filter, an
// insert, the change's statements, then the entry.
void ChangeLogTest::oneChangeWithItsRows() {
    f().db().addChangeLog();
    test::OfficeBuilder b = seed();
    const QString group = b.workingGroup(u"Бухгалтерия"_s);
    const QString pc1 = b.machine({.name = u"pc-01"_s, .workingGroup = group, .port = u"1"_s, .hub = u"hub-1"_s});
    const QString pc2 = b.machine({.name = u"pc-02"_s, .workingGroup = group, .hub = u"hub-1"_s});
    QVERIFY(f().start());
    QVERIFY(DM->changeLog().present());

    DM->recordChange(u"Проба"_s, u"Хаб hub-1"_s, [&](changelog::Change& change) {
        change.watchWhere(u"db_machine"_s, u"id_machine"_s, u"net_hub"_s, u"hub-1"_s);
        DM->execute(u"UPDATE db_machine SET net_hub=:a WHERE net_hub=:b"_s, {u"core"_s, u"hub-1"_s});
        DM->execute(u"INSERT INTO db_net_hub (net_hub_name, number_ports) VALUES (:a, :b)"_s, {u"core"_s, u"8"_s});
        change.watchInserted(u"db_net_hub"_s, u"id_net_hub"_s);
    });

    const QList<QStringList> entries = f().db().rows(
        u"SELECT id_change, changed_at, os_user, os_host, session_id, action, record, undoes FROM db_change_log"_s);
    QCOMPARE(entries.size(), 1);
    const QStringList& entry = entries.first();
    QVERIFY2(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"_s).match(entry.at(1)).hasMatch(),
             qPrintable(entry.at(1)));
    const changelog::Identity& who = changelog::Identity::ofThisRun();
    QCOMPARE(entry.mid(2, 5), (QStringList{who.osUser, who.osHost, who.sessionId, u"Проба"_s, u"Хаб hub-1"_s}));
    QVERIFY(!who.sessionId.isEmpty());
    QCOMPARE(entry.at(7), QString());

    const QList<QStringList> rows = f().db().rows(
        u"SELECT row_order, table_name, key_column, key_value, before_values, after_values FROM db_change_row "
        "WHERE id_change=:id ORDER BY row_order"_s,
        {entry.first()});
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).mid(0, 4), (QStringList{u"0"_s, u"db_machine"_s, u"id_machine"_s, pc1}));
    QCOMPARE(rows.at(1).mid(0, 4), (QStringList{u"1"_s, u"db_machine"_s, u"id_machine"_s, pc2}));
    QCOMPARE(rows.at(2).mid(1, 2), (QStringList{u"db_net_hub"_s, u"id_net_hub"_s}));
    // The whole row, key included; a column never written is a null, not an empty text.
    const QJsonObject before = objectOf(rows.at(0).at(4));
    const QJsonObject after = objectOf(rows.at(0).at(5));
    QCOMPARE(before.value(u"id_machine"_s).toString(), pc1);
    QCOMPARE(before.value(u"net_hub"_s).toString(), u"hub-1"_s);
    QCOMPARE(after.value(u"net_hub"_s).toString(), u"core"_s);
    QCOMPARE(before.size(), 14);
    QVERIFY(before.value(u"ip_address"_s).isNull());
    QCOMPARE(objectOf(rows.at(1).at(4)).value(u"id_utp_cable"_s).isNull(), true);
    // An inserted row has no before.
    QCOMPARE(rows.at(2).at(4), QString());
    QCOMPARE(f().db().rows(u"SELECT COUNT(*) FROM db_change_row WHERE before_values IS NULL"_s),
             (QList<QStringList>{{u"1"_s}}));
    const QJsonObject hub = objectOf(rows.at(2).at(5));
    QCOMPARE(hub.value(u"net_hub_name"_s).toString(), u"core"_s);
    QCOMPARE(hub.value(u"id_net_hub"_s).toString(), rows.at(2).at(3));

    const std::optional<changelog::ChangeLog::Author> author = DM->changeLog().lastChangeOf(u"db_machine"_s, pc2);
    QVERIFY(author);
    QCOMPARE(author->action, u"Проба"_s);
    QCOMPARE(author->osUser, who.osUser);
}

void ChangeLogTest::nothingChangedLeavesNoEntry() {
    f().db().addChangeLog();
    const QString group = seed().workingGroup(u"Склад"_s);
    QVERIFY(f().start());
    DM->recordChange(u"Проба"_s, u"Рабочая группа Склад"_s, [&](changelog::Change& change) {
        change.watchKey(u"db_working_group"_s, u"id_working_group"_s, group);
        DM->execute(u"UPDATE db_working_group SET working_group_name=:a WHERE id_working_group=:b"_s,
                    {u"Склад"_s, group});
    });
    QCOMPARE(f().db().rows(u"SELECT COUNT(*) FROM db_change_log"_s), (QList<QStringList>{{u"0"_s}}));
    QCOMPARE(f().db().rows(u"SELECT COUNT(*) FROM db_change_row"_s), (QList<QStringList>{{u"0"_s}}));
}

void ChangeLogTest::withoutTheLogNothingIsRecorded() {
    const QString group = seed().workingGroup(u"Склад"_s);
    QVERIFY(f().start());
    QVERIFY(!DM->changeLog().present());
    bool ran = false;
    DM->recordChange(u"Проба"_s, u"Рабочая группа Склад"_s, [&](changelog::Change& change) {
        ran = true;
        QVERIFY(!change.recording());
        change.watchKey(u"db_working_group"_s, u"id_working_group"_s, group);
        // No transaction of the log's own: the write runs as it would without it.
        QVERIFY(!DM->Database1->inTransaction());
        DM->execute(u"UPDATE db_working_group SET working_group_name=:a WHERE id_working_group=:b"_s,
                    {u"Касса"_s, group});
    });
    QVERIFY(ran);
    QCOMPARE(f().db().rows(u"SELECT working_group_name FROM db_working_group"_s), (QList<QStringList>{{u"Касса"_s}}));
    QVERIFY(!DM->changeLog().lastChangeOf(u"db_working_group"_s, group));
}

ORVELLA_TEST_MAIN(ChangeLogTest)
#include "change_log_test.moc"
