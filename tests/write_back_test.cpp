// A live list's cells written back on the engine under test: which columns of which lists may be
// written, and a write by the row's key, of the same text again, to a row another program
// changed, and to a row that is gone.

#include "Database.h"
#include "Error.h"
#include "PlatformTest.h"
#include "ResultReader.h"
#include "Statement.h"
#include "TestDatabase.h"
#include "TestInteraction.h"
#include "TestMain.h"
#include "WriteBack.h"

#include <QTest>

using namespace Qt::StringLiterals;

class WriteBackTest : public test::PlatformTest {
    Q_OBJECT
private slots:
    void columnsThatMayBeWritten();
    void writesTheCellByTheRowsKey();

private:
    // The column names of the statement's result and its first row.
    std::pair<QStringList, QStringList> firstRow(const QString& statement);
};

std::pair<QStringList, QStringList> WriteBackTest::firstRow(const QString& statement) {
    platform::Statement select(connection(), statement);
    select.execute({});
    const platform::ResultReader reader(select);
    const QStringList columns = reader.columnNames();
    const QStringList row = reader.nextRow(int(columns.size())).value_or(QStringList());
    while (reader.nextRow(0))
        ;
    return {columns, row};
}

void WriteBackTest::columnsThatMayBeWritten() {
    inventory().exec(u"CREATE TABLE t_pair (a INT NOT NULL, b INT NOT NULL, c INT, PRIMARY KEY (a, b))"_s);
    inventory().exec(u"CREATE TABLE t_none (a INT, b INT)"_s);
    inventory().exec(u"INSERT INTO db_working_group (working_group_name, description) VALUES ('g', 'd')"_s);
    const std::pair<QString, QStringList> lists[] = {
        {u"SELECT * FROM db_working_group"_s, {u"working_group_name"_s, u"description"_s}},
        {u"select *\n  from db_working_group\n where description <> ''"_s, {u"working_group_name"_s, u"description"_s}},
        {u"SELECT * FROM db_working_group w, db_working_group w2"_s, {}},
        {u"SELECT w.* FROM db_working_group w"_s, {}},
        {u"SELECT working_group_name, id_working_group FROM db_working_group"_s, {}},
        {u"SELECT * FROM t_pair"_s, {}}, // a key of two columns is none the layer can use
        {u"SELECT * FROM t_none"_s, {}},
    };
    for (const auto& [statement, expected] : lists) {
        const QStringList columns = firstRow(statement).first;
        platform::WriteBack writeBack;
        writeBack.setStatement(statement);
        QStringList writable;
        for (int column = 0; column < columns.size(); ++column) {
            if (writeBack.editable(connection(), columns, column))
                writable.append(columns.at(column));
        }
        QVERIFY2(writable == expected, qPrintable(statement + u": "_s + writable.join(u", "_s)));
        QVERIFY(!writeBack.editable(connection(), columns, int(columns.size())));
    }
}

void WriteBackTest::writesTheCellByTheRowsKey() {
    for (const QString& name : {u"first"_s, u"second"_s, u"third"_s})
        inventory().exec(u"INSERT INTO db_working_group (working_group_name, description) VALUES (:n, 'd')"_s, {name});
    const QString list = u"SELECT * FROM db_working_group WHERE working_group_name = 'second'"_s;
    const auto [columns, row] = firstRow(list);
    const int name = platform::indexOfColumn(columns, u"working_group_name"_s);
    const int description = platform::indexOfColumn(columns, u"description"_s);
    platform::WriteBack writeBack;
    writeBack.setStatement(list);
    QVERIFY(writeBack.editable(connection(), columns, name));

    const QString longText = QString(5000, u'ж') + u"'\""_s;
    QStringList asRead = row;
    QCOMPARE(writeBack.write(connection(), columns, asRead, name, u"Отдел 'кадров'"_s), platform::RowWrite::Written);
    asRead[name] = u"Отдел 'кадров'"_s;
    QCOMPARE(writeBack.write(connection(), columns, asRead, description, longText), platform::RowWrite::Written);
    asRead[description] = longText;
    QCOMPARE(
        inventory().rows(u"SELECT working_group_name, description FROM db_working_group ORDER BY id_working_group"_s),
        (QList<QStringList>{{u"first"_s, u"d"_s}, {u"Отдел 'кадров'"_s, longText}, {u"third"_s, u"d"_s}}));

    // The text the row holds already (another program stored it meanwhile) is no missing row,
    // although MariaDB counts no change.
    inventory().exec(u"UPDATE db_working_group SET working_group_name='same' WHERE working_group_name=:n"_s,
                     {u"Отдел 'кадров'"_s});
    QCOMPARE(writeBack.write(connection(), columns, asRead, name, u"same"_s), platform::RowWrite::Written);
    asRead[name] = u"same"_s;

    // Another column of the row changed since it was read: nothing is written.
    inventory().exec(u"UPDATE db_working_group SET description='theirs' WHERE working_group_name='same'"_s);
    QCOMPARE(writeBack.write(connection(), columns, asRead, name, u"mine"_s), platform::RowWrite::Changed);
    QCOMPARE(inventory().rows(u"SELECT working_group_name FROM db_working_group WHERE description='theirs'"_s),
             (QList<QStringList>{{u"same"_s}}));
    asRead[description] = u"theirs"_s;

    // The row is gone: nothing is written.
    inventory().exec(u"DELETE FROM db_working_group WHERE working_group_name='same'"_s);
    QCOMPARE(writeBack.write(connection(), columns, asRead, name, u"lost"_s), platform::RowWrite::Removed);
    QCOMPARE(inventory().rows(u"SELECT working_group_name FROM db_working_group ORDER BY id_working_group"_s),
             (QList<QStringList>{{u"first"_s}, {u"third"_s}}));
}

ORVELLA_TEST_MAIN(WriteBackTest)
#include "write_back_test.moc"
