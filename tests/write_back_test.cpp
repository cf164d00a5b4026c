// A live list's cells written back on the engine under test: which columns of which lists may be
// written, and a write by the row's key, of the same text again, and to a row that is gone.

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
    writeBack.write(connection(), columns, row, name, u"Отдел 'кадров'"_s);
    writeBack.write(connection(), columns, row, description, longText);
    QCOMPARE(
        inventory().rows(u"SELECT working_group_name, description FROM db_working_group ORDER BY id_working_group"_s),
        (QList<QStringList>{{u"first"_s, u"d"_s}, {u"Отдел 'кадров'"_s, longText}, {u"third"_s, u"d"_s}}));

    // The text the row holds already (another program stored it meanwhile) is no missing row,
    // although MariaDB counts no change.
    QVERIFY_THROWS_NO_EXCEPTION(writeBack.write(connection(), columns, row, name, u"Отдел 'кадров'"_s));

    // The row is gone: an error that says so, and nothing else is written.
    inventory().exec(u"DELETE FROM db_working_group WHERE working_group_name = 'Отдел ''кадров'''"_s);
    try {
        writeBack.write(connection(), columns, row, name, u"lost"_s);
        QFAIL("a write to a removed row went through");
    } catch (const platform::Error& e) {
        QCOMPARE(e.text(), u"Запись не найдена: возможно, она уже удалена."_s);
        QCOMPARE(e.kind(), platform::Error::Kind::Statement);
    }
    QCOMPARE(inventory().rows(u"SELECT working_group_name FROM db_working_group ORDER BY id_working_group"_s),
             (QList<QStringList>{{u"first"_s}, {u"third"_s}}));
}

ORVELLA_TEST_MAIN(WriteBackTest)
#include "write_back_test.moc"
