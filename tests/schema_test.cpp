// The inventory's tables on each engine, through the same ODBC layer the program uses: every
// value travels as text, keys are generated and compared with their decimal text, any text fits
// in any other column and comes back unchanged, references join without being enforced.

#include "Error.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QTest>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Runs SQL against a database that is created afresh for each data row and checks what comes back.
// One list of tables drives nearly everything: the data functions make a test row from each table
// name, the test looks the name up again and builds its statements from the columns found there.
// Table and column names are pasted into the SQL, while values go separately as a list in the
// order of the placeholders. Since each database starts empty, tests can count on keys 1, 2, 3 in
// order of insertion and on exact row counts.
struct Table {
    QString name;
    QString key;
    QStringList columns; // every column but the key
};

// Column order matters: several tests fill only the first column, so it must take free text. A
// reference column bears the same name as the key it refers to, which the reference test relies
// on. Mind the near twins: the allow and deny tables have the key id_users and the reference
// id_user.
const QList<Table> kTables = {
    {u"db_working_group"_s, u"id_working_group"_s, {u"working_group_name"_s, u"description"_s}},
    {u"db_machine"_s,
     u"id_machine"_s,
     {u"machine_name"_s, u"ip_address"_s, u"net_mask"_s, u"id_working_group"_s, u"inventory_number"_s, u"model_name"_s,
      u"model"_s, u"owner"_s, u"division"_s, u"room"_s, u"id_utp_cable"_s, u"net_hub"_s, u"description"_s}},
    {u"db_net_hub"_s, u"id_net_hub"_s, {u"net_hub_name"_s, u"number_ports"_s, u"description"_s}},
    {u"db_users"_s, u"id_user"_s, {u"user_name"_s, u"user_password"_s, u"id_machine"_s, u"description"_s}},
    {u"db_local_users_allow"_s, u"id_users"_s, {u"id_user"_s, u"id_machine"_s}},
    {u"db_local_users_deny"_s, u"id_users"_s, {u"id_user"_s, u"id_machine"_s}},
    {u"db_net_users_allow"_s, u"id_users"_s, {u"id_user"_s, u"id_machine"_s}},
    {u"db_net_users_deny"_s, u"id_users"_s, {u"id_user"_s, u"id_machine"_s}},
    {u"db_group"_s, u"id_group"_s, {u"id_machine"_s, u"group_name"_s, u"description"_s}},
    {u"db_group_and_users"_s, u"id_group_and_users"_s, {u"id_user"_s, u"id_group"_s}},
    {u"db_shares"_s, u"id_share"_s, {u"share_name"_s, u"id_machine"_s, u"share_address"_s, u"description"_s}},
    {u"db_share_permit"_s,
     u"id_share_permit"_s,
     {u"id_share"_s, u"id_group"_s, u"full_access"_s, u"changes"_s, u"reading"_s}},
};

// The name must be one in kTables, because the result of the search is dereferenced without a
// check for the end. The reference points into the constant list and so outlives the test.
const Table& table(const QString& name) {
    return *std::find_if(kTables.begin(), kTables.end(), [&](const Table& t) { return t.name == name; });
}

// An insert of every column but the key, one placeholder each, as the program writes its rows.
QString insertAll(const Table& t) {
    // For db_group this gives INSERT INTO db_group (id_machine, group_name, description) VALUES
    // (:id_machine, :group_name, :description). Callers must pass one value per column, in the
    // order of t.columns.
    QStringList placeholders;
    for (const QString& column : t.columns)
        placeholders.append(u':' + column);
    return u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(t.name, t.columns.join(u", "_s), placeholders.join(u", "_s));
}

// The key the engine gave the one row whose first column holds the value. Keys are read back
// rather than counted: an engine may step them by more than one (a node of a cluster by the
// number of nodes), and only promises each new key above every key it gave before.
QString keyOf(test::TestDatabase& db, const Table& t, const QString& value) {
    const QList<QStringList> rows =
        db.rows(u"SELECT %1 FROM %2 WHERE %3 = :value"_s.arg(t.key, t.name, t.columns.first()), {value});
    if (rows.size() != 1)
        throw platform::Error(u"%1 rows of %2 hold '%3'"_s.arg(rows.size()).arg(t.name, value));
    return rows.first().first();
}

// A SELECT without ORDER BY promises no order, so results of several differing rows are sorted
// before they are compared. The parameter is a copy, which leaves the caller's list as it was.
QList<QStringList> sorted(QList<QStringList> rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The column name "table" must match the QFETCH in each test that uses these rows. A table added
// to kTables is then covered by those tests without further changes.
void addTableRows() {
    QTest::addColumn<QString>("table");
    for (const Table& t : kTables)
        QTest::newRow(qPrintable(t.name)) << t.name;
}

} // namespace

class SchemaTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keyComparedWithText_data();
    void keyComparedWithText();
    void emptyKeyMatchesNothing_data();
    void emptyKeyMatchesNothing();
    void anyTextInEveryColumn_data();
    void anyTextInEveryColumn();
    void textComparesExactly_data();
    void textComparesExactly();
    void referencesJoinWithoutBeingEnforced_data();
    void referencesJoinWithoutBeingEnforced();
    void keysAreNotReused_data();
    void keysAreNotReused();
    void duplicatesAreAccepted_data();
    void duplicatesAreAccepted();

private:
    // Filled by init() and emptied by cleanup(), so no row of data sees what another one stored.
    std::unique_ptr<test::TestDatabase> m_db;
};

void SchemaTest::init() {
    // An exception here becomes an ordinary test failure, and Qt Test then skips the test
    // function, which would otherwise use a null pointer.
    QVERIFY_THROWS_NO_EXCEPTION(m_db = std::make_unique<test::TestDatabase>());
}

void SchemaTest::cleanup() {
    // Destroys the old database before the next init(). Assignment alone would build the new one
    // while the old one still existed.
    m_db.reset();
}

void SchemaTest::keyComparedWithText_data() {
    addTableRows();
}

void SchemaTest::keyComparedWithText() {
    QFETCH(QString, table);
    const Table& t = ::table(table);
    const QString column = t.columns.first();
    for (int i = 1; i <= 12; ++i)
        m_db->exec(u"INSERT INTO %1 (%2) VALUES (:value)"_s.arg(t.name, column), {u"row %1"_s.arg(i)});

    // The last key has more digits than the first: compared as numbers, not as text's order.
    const QString byKey = u"SELECT %1 FROM %2 WHERE %3 = :key"_s.arg(column, t.name, t.key);
    QCOMPARE(m_db->rows(byKey, {keyOf(*m_db, t, u"row 12"_s)}), (QList<QStringList>{{u"row 12"_s}}));
    QCOMPARE(m_db->rows(byKey, {keyOf(*m_db, t, u"row 1"_s)}), (QList<QStringList>{{u"row 1"_s}}));
}

void SchemaTest::emptyKeyMatchesNothing_data() {
    addTableRows();
}

void SchemaTest::emptyKeyMatchesNothing() {
    QFETCH(QString, table);
    const Table& t = ::table(table);
    const QString column = t.columns.first();
    m_db->exec(u"INSERT INTO %1 (%2) VALUES (:value)"_s.arg(t.name, column), {u"kept"_s});
    const auto everything = u"SELECT %1, %2 FROM %3"_s.arg(t.key, column, t.name);
    // The key is read along with the value, so the last comparison shows that the row is still
    // there under the same key and with its text unchanged.
    const QList<QStringList> before = m_db->rows(everything);

    QCOMPARE(m_db->rows(u"SELECT %1 FROM %2 WHERE %3 = :key"_s.arg(column, t.name, t.key), {QString()}),
             QList<QStringList>());
    m_db->exec(u"UPDATE %1 SET %2 = :value WHERE %3 = :key"_s.arg(t.name, column, t.key), {u"changed"_s, QString()});
    m_db->exec(u"DELETE FROM %1 WHERE %2 = :key"_s.arg(t.name, t.key), {QString()});
    QCOMPARE(m_db->rows(everything), before);
}

void SchemaTest::anyTextInEveryColumn_data() {
    QTest::addColumn<QString>("value");
    // About a megabyte of UTF-8: two-byte Cyrillic letters, line breaks, a four-byte character.
    QString large;
    // size() counts UTF-16 units, not bytes. A line with a five-digit number has 26 units but 42
    // bytes in UTF-8, so some 614,400 units come to nearly a million bytes.
    for (int line = 0; large.size() < qsizetype(600) * 1024; ++line)
        large += u"Строка описания %1 \U0001F5A5\r\n"_s.arg(line);

    QTest::newRow("empty") << QString();
    QTest::newRow("letters") << u"abc"_s;
    // A numeric column would give back 12 and lose the leading zeros.
    QTest::newRow("digits") << u"0012"_s;
    QTest::newRow("line breaks, quotes, Cyrillic, four-byte")
        << u"первая\n\r\n\rвторая 'одинарные' \"двойные\" `обратные` \\ %; -- \U0001F600 ё"_s;
    // Shows up a column that trims or pads blanks at either end.
    QTest::newRow("blanks and control characters") << u"  \t ведущие и хвостовые \x01\x1f  "_s;
    QTest::newRow("about a megabyte") << large;
}

void SchemaTest::anyTextInEveryColumn() {
    QFETCH(QString, value);
    // Differences are collected rather than compared at once, because QCOMPARE would stop at the
    // first column and hide the others.
    QStringList changed;
    for (const Table& t : kTables) {
        // The same value goes into every column, those holding references included.
        m_db->exec(insertAll(t), QStringList(t.columns.size(), value));
        const QList<QStringList> rows = m_db->rows(u"SELECT %1 FROM %2"_s.arg(t.columns.join(u", "_s), t.name));
        QCOMPARE(rows.size(), 1);
        for (int i = 0; i < t.columns.size(); ++i) {
            if (rows.first().at(i).toUtf8() != value.toUtf8())
                changed.append(t.name + u'.' + t.columns.at(i));
        }
    }
    // The columns whose value did not come back byte for byte.
    QCOMPARE(changed, QStringList());
}

void SchemaTest::textComparesExactly_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("compared");
    QTest::addColumn<bool>("equal");
    QTest::newRow("same") << u"Hub-2 этаж"_s << u"Hub-2 этаж"_s << true;
    QTest::newRow("case") << u"hub"_s << u"HUB"_s << false;
    QTest::newRow("Cyrillic case") << u"коммутатор"_s << u"Коммутатор"_s << false;
    QTest::newRow("ё and е") << u"ёлка"_s << u"елка"_s << false;
    QTest::newRow("trailing blank compared") << u"hub"_s << u"hub "_s << false;
    QTest::newRow("trailing blank stored") << u"hub "_s << u"hub"_s << false;
    // Equal if the engine compared them as numbers, different as text.
    QTest::newRow("number-like text") << u"5"_s << u"05"_s << false;
    // An engine that stored the empty text as NULL would fail here, since NULL = NULL is not true
    // in SQL.
    QTest::newRow("empty") << QString() << QString() << true;
}

void SchemaTest::textComparesExactly() {
    QFETCH(QString, stored);
    QFETCH(QString, compared);
    QFETCH(bool, equal);
    m_db->exec(u"INSERT INTO db_net_hub (net_hub_name, number_ports) VALUES (:name, :ports)"_s, {stored, u"8"_s});
    m_db->exec(u"INSERT INTO db_machine (machine_name, net_hub, id_utp_cable) VALUES (:name, :hub, :port)"_s,
               {u"pc"_s, stored, stored});

    const auto hubs = m_db->rows(u"SELECT number_ports FROM db_net_hub WHERE net_hub_name = :name"_s, {compared});
    QCOMPARE(hubs.size(), equal ? 1 : 0);
    // Both conditions must hold for the row to be found, so the equal cases prove both columns at
    // once.
    const auto machines = m_db->rows(
        u"SELECT machine_name FROM db_machine WHERE net_hub = :hub AND id_utp_cable = :port"_s, {compared, compared});
    QCOMPARE(machines.size(), equal ? 1 : 0);
}

void SchemaTest::referencesJoinWithoutBeingEnforced_data() {
    QTest::addColumn<QString>("referring");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("referred");
    const QList<std::pair<QString, QString>> byKey = {
        {u"db_machine"_s, u"db_working_group"_s},   {u"db_users"_s, u"db_machine"_s},
        {u"db_group"_s, u"db_machine"_s},           {u"db_shares"_s, u"db_machine"_s},
        {u"db_local_users_allow"_s, u"db_users"_s}, {u"db_local_users_allow"_s, u"db_machine"_s},
        {u"db_local_users_deny"_s, u"db_users"_s},  {u"db_local_users_deny"_s, u"db_machine"_s},
        {u"db_net_users_allow"_s, u"db_users"_s},   {u"db_net_users_allow"_s, u"db_machine"_s},
        {u"db_net_users_deny"_s, u"db_users"_s},    {u"db_net_users_deny"_s, u"db_machine"_s},
        {u"db_group_and_users"_s, u"db_users"_s},   {u"db_group_and_users"_s, u"db_group"_s},
        {u"db_share_permit"_s, u"db_group"_s},      {u"db_share_permit"_s, u"db_shares"_s},
    };
    for (const auto& [referring, referred] : byKey) {
        // For db_users and db_machine the column is id_machine and the row is called
        // db_users.id_machine. The column is part of the name because some tables refer to two
        // others.
        const QString column = table(referred).key;
        QTest::addRow("%s.%s", qPrintable(referring), qPrintable(column)) << referring << column << referred;
    }
}

void SchemaTest::referencesJoinWithoutBeingEnforced() {
    QFETCH(QString, referring);
    QFETCH(QString, column);
    QFETCH(QString, referred);
    const Table& target = table(referred);
    for (int i = 1; i <= 3; ++i)
        m_db->exec(u"INSERT INTO %1 (%2) VALUES (:value)"_s.arg(target.name, target.columns.first()),
                   {u"target %1"_s.arg(i)});
    const QString second = keyOf(*m_db, target, u"target 2"_s);
    const QString third = keyOf(*m_db, target, u"target 3"_s);
    // References as the program stores them: a key's text; and what a person may have left:
    // text that is no key, the empty text.
    const QStringList references = {second, third, u"abc"_s, QString(), second};
    for (const QString& reference : references)
        m_db->exec(u"INSERT INTO %1 (%2) VALUES (:value)"_s.arg(referring, column), {reference});

    const QString join = u"SELECT r.%2, t.%4 FROM %1 r INNER JOIN %3 t ON r.%2 = t.%5"_s.arg(
        referring, column, referred, target.columns.first(), target.key);
    QCOMPARE(sorted(m_db->rows(join)),
             sorted({{second, u"target 2"_s}, {second, u"target 2"_s}, {third, u"target 3"_s}}));

    // Removing a row that others refer to neither fails nor touches them.
    m_db->exec(u"DELETE FROM %1 WHERE %2 = :key"_s.arg(referred, target.key), {second});
    QCOMPARE(m_db->rows(join), (QList<QStringList>{{third, u"target 3"_s}}));
    QCOMPARE(m_db->rows(u"SELECT %1 FROM %2"_s.arg(column, referring)).size(), references.size());
}

void SchemaTest::keysAreNotReused_data() {
    addTableRows();
}

void SchemaTest::keysAreNotReused() {
    QFETCH(QString, table);
    const Table& t = ::table(table);
    const QString insert = u"INSERT INTO %1 (%2) VALUES (:value)"_s.arg(t.name, t.columns.first());
    QList<qlonglong> old;
    for (int i = 0; i < 3; ++i) {
        m_db->exec(insert, {u"old %1"_s.arg(i)});
        const qlonglong key = keyOf(*m_db, t, u"old %1"_s.arg(i)).toLongLong();
        if (!old.isEmpty())
            QVERIFY2(key > old.last(), qPrintable(u"key %1 given after %2"_s.arg(key).arg(old.last())));
        old.append(key);
    }

    // The newest row goes: its key is not given again, nor any below it.
    m_db->exec(u"DELETE FROM %1 WHERE %2 = :key"_s.arg(t.name, t.key), {QString::number(old.last())});
    m_db->exec(insert, {u"new"_s});
    const qlonglong fresh = keyOf(*m_db, t, u"new"_s).toLongLong();
    QVERIFY2(fresh > old.last(), qPrintable(u"key %1 given after %2"_s.arg(fresh).arg(old.last())));
}

void SchemaTest::duplicatesAreAccepted_data() {
    addTableRows();
}

void SchemaTest::duplicatesAreAccepted() {
    QFETCH(QString, table);
    const Table& t = ::table(table);
    QStringList values;
    for (int i = 0; i < t.columns.size(); ++i)
        values.append(u"1"_s);
    m_db->exec(insertAll(t), values);
    // The second insert fails if any column, or any combination of them, is declared unique. Both
    // rows are identical, so their order in the result does not matter.
    m_db->exec(insertAll(t), values);

    const auto rows = m_db->rows(u"SELECT %1 FROM %2"_s.arg(t.columns.join(u", "_s), t.name));
    QCOMPARE(rows, (QList<QStringList>{values, values}));
}

// The moc include after this line must stay, because the Q_OBJECT class is defined in this source
// file and not in a header.
ORVELLA_TEST_MAIN(SchemaTest)
#include "schema_test.moc"
