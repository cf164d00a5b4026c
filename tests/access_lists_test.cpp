// The tab "Доступ" through the real window: the radio buttons choose one of the four access
// lists of the selected machine, "Добавить " puts the current user on it once, "Удалить" takes
// the selected entry off it.

#include "AccountsSupport.h"
#include "ProgramTest.h"
#include "dat.h"
#include "pk.h"

#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {

struct AccessList {
    QRadioButton* choice;
    platform::DBGrid* grid;
    QString table;
};

// In the order of the radio buttons.
AccessList accessList(int index) {
    const AccessList lists[] = {
        {Form1->RadioButton1, Form1->DBGrid5, u"db_local_users_allow"_s},
        {Form1->RadioButton2, Form1->DBGrid6, u"db_local_users_deny"_s},
        {Form1->RadioButton3, Form1->DBGrid7, u"db_net_users_allow"_s},
        {Form1->RadioButton4, Form1->DBGrid8, u"db_net_users_deny"_s},
    };
    return lists[index];
}

// In the order of the radio buttons too.
const QStringList& kTables = test::OfficeBuilder::kAccessLists;

void choose(QRadioButton* choice) {
    test::ProgramFixture::showTab(Form1->TabSheet3);
    QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(6, choice->height() / 2));
}

} // namespace

class AccessListsTest : public test::ProgramTest {
    Q_OBJECT
private slots:
    void init();

    void eachListAddsOnceAndRemoves_data();
    void eachListAddsOnceAndRemoves();
    void removeActsOnTheCheckedList();

private:
    QList<QStringList> entries(const QString& table) {
        return f().db().rows(u"SELECT id_user, id_machine FROM "_s + table + u" ORDER BY id_users"_s);
    }

    accounts::Office m_office;
    QString m_ivanov, m_petrov, m_sidorov;
};

void AccessListsTest::init() {
    ProgramTest::init();
    m_office = accounts::seedOffice(f());
    m_ivanov = seed().user(u"ivanov"_s, u"1"_s, m_office.pc1);
    m_petrov = seed().user(u"petrov"_s, u"2"_s, m_office.pc1);
    m_sidorov = seed().user(u"sidorov"_s, u"3"_s, m_office.pc2);
}

void AccessListsTest::eachListAddsOnceAndRemoves_data() {
    QTest::addColumn<int>("list");
    QTest::newRow("Разрешить локальный вход") << 0;
    QTest::newRow("Запретить локальный вход") << 1;
    QTest::newRow("Разрешить сетевой доступ") << 2;
    QTest::newRow("Запретить сетевой доступ") << 3;
}

void AccessListsTest::eachListAddsOnceAndRemoves() {
    QFETCH(int, list);
    const QString& table = kTables.at(list);
    // An entry of another machine, which the list of pc-01 does not show.
    seed().listEntry(table, m_sidorov, m_office.pc2);
    QVERIFY(f().start());
    const AccessList chosen = accessList(list);
    choose(chosen.choice);
    QVERIFY(chosen.choice->isChecked());
    QCOMPARE(f().column(Form1->DBGrid9, u"user_name"_s), (QStringList{u"ivanov"_s, u"petrov"_s}));

    f().press(Form1->SpeedButton19); // the list is empty: nothing to remove
    QCOMPARE(entries(table).size(), 1);

    f().clickRow(Form1->DBGrid9, 1);
    f().press(Form1->SpeedButton18);
    f().press(Form1->SpeedButton18); // a second time: refused, silently
    f().clickRow(Form1->DBGrid9, 0);
    f().press(Form1->SpeedButton18);
    QCOMPARE(entries(table),
             (QList<QStringList>{{m_sidorov, m_office.pc2}, {m_petrov, m_office.pc1}, {m_ivanov, m_office.pc1}}));
    QCOMPARE(accounts::sorted(f().column(chosen.grid, u"user_name"_s)), (QStringList{u"ivanov"_s, u"petrov"_s}));
    for (int other = 0; other < 4; ++other) {
        if (other != list)
            QCOMPARE(entries(kTables.at(other)), QList<QStringList>());
    }

    f().clickRow(chosen.grid, accounts::rowOf(chosen.grid, u"user_name"_s, u"ivanov"_s));
    f().press(Form1->SpeedButton19);
    QCOMPARE(entries(table), (QList<QStringList>{{m_sidorov, m_office.pc2}, {m_petrov, m_office.pc1}}));
    QCOMPARE(f().column(chosen.grid, u"user_name"_s), (QStringList{u"petrov"_s}));
    QVERIFY(f().ui().messages().isEmpty());
    QVERIFY(f().ui().errors().isEmpty());
}

void AccessListsTest::removeActsOnTheCheckedList() {
    // One user may stand on the allow and the deny list at once.
    seed().listEntry(kTables[0], m_ivanov, m_office.pc1);
    seed().listEntry(kTables[0], m_petrov, m_office.pc1);
    seed().listEntry(kTables[1], m_ivanov, m_office.pc1);
    QVERIFY(f().start());
    choose(Form1->RadioButton1);
    f().clickRow(Form1->DBGrid5, accounts::rowOf(Form1->DBGrid5, u"user_name"_s, u"petrov"_s));
    f().clickRow(Form1->DBGrid6, 0); // a row of another list: not the list acted on
    f().press(Form1->SpeedButton19);
    QCOMPARE(entries(kTables[0]), (QList<QStringList>{{m_ivanov, m_office.pc1}}));
    QCOMPARE(entries(kTables[1]), (QList<QStringList>{{m_ivanov, m_office.pc1}}));
    QCOMPARE(f().column(Form1->DBGrid6, u"user_name"_s), (QStringList{u"ivanov"_s}));
}

ORVELLA_TEST_MAIN(AccessListsTest)
#include "access_lists_test.moc"
