// Stored values longer than a line edit holds by default (32,767 characters): every one-line box
// of every editor opened with Edit and saved unchanged gives its record back unchanged.

#include "ProgramTest.h"
#include "pk.h"

#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A value of `length` characters, words that say which column they belong to, ending in a letter
// that a cut would lose.
QString longValue(const QString& column, int length) {
    const QString word = column + u' ';
    QString value = word.repeated((length - 1) / word.size());
    value += QString(length - 1 - value.size(), u'x');
    return value + u'я';
}

} // namespace

class LongValuesTest : public test::ProgramTest {
    Q_OBJECT
private slots:
    void editAndSaveKeepEveryCharacter_data();
    void editAndSaveKeepEveryCharacter();
    void cellEditedInPlaceKeepsEveryCharacter();

private:
    // The value a column is seeded with: 40,000 characters, a megabyte for the one column named.
    QString value(const QString& column) const {
        return longValue(column, column == m_megabyteColumn ? 1 << 20 : 40'000);
    }
    // A record whose text columns all hold long values; the key of the inserted row.
    QString insertLong(const QString& table, const QStringList& columns, const QStringList& keyColumns = {},
                       const QStringList& keys = {});

    QString m_megabyteColumn;
};

QString LongValuesTest::insertLong(const QString& table, const QStringList& columns, const QStringList& keyColumns,
                                   const QStringList& keys) {
    QStringList values;
    for (const QString& column : columns)
        values.append(value(column));
    return f().insert(table, columns + keyColumns, values + keys);
}

void LongValuesTest::editAndSaveKeepEveryCharacter_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("megabyteColumn");
    const std::tuple<const char*, QString, QString> editors[] = {
        {"working group", u"SpeedButton3"_s, u"db_working_group"_s},
        {"machine", u"SpeedButton6"_s, u"db_machine"_s},
        {"hub", u"SpeedButton11"_s, u"db_net_hub"_s},
        {"user", u"SpeedButton16"_s, u"db_users"_s},
        {"group", u"SpeedButton24"_s, u"db_group"_s},
        {"share", u"SpeedButton28"_s, u"db_shares"_s},
    };
    for (const auto& [editor, button, table] : editors)
        QTest::addRow("%s, 40,000", editor) << button << table << QString();
    // A megabyte takes its time to show in a box and a grid cell (and a machine of eleven would
    // outgrow the server's packet): one box of two editors stands for the rest.
    QTest::newRow("working group name, 1 MiB") << u"SpeedButton3"_s << u"db_working_group"_s << u"working_group_name"_s;
    QTest::newRow("inventory number, 1 MiB") << u"SpeedButton6"_s << u"db_machine"_s << u"inventory_number"_s;
}

void LongValuesTest::editAndSaveKeepEveryCharacter() {
    QFETCH(QString, button);
    QFETCH(QString, table);
    QFETCH(QString, megabyteColumn);
    m_megabyteColumn = megabyteColumn;

    // One record of each kind, on one machine; the machine is on the hub, which the machine list
    // shows at start.
    const QString group = insertLong(u"db_working_group"_s, {u"working_group_name"_s});
    const QString hubName = value(u"net_hub"_s);
    f().insert(u"db_net_hub"_s, {u"net_hub_name"_s, u"number_ports"_s}, {hubName, value(u"number_ports"_s)});
    const QString machine =
        insertLong(u"db_machine"_s,
                   {u"machine_name"_s, u"ip_address"_s, u"net_mask"_s, u"inventory_number"_s, u"model_name"_s,
                    u"model"_s, u"owner"_s, u"division"_s, u"room"_s, u"id_utp_cable"_s},
                   {u"id_working_group"_s, u"net_hub"_s}, {group, hubName});
    f().insert(u"db_users"_s, {u"user_name"_s, u"user_password"_s, u"id_machine"_s},
               {value(u"user_name"_s), value(u"user_password"_s), machine});
    insertLong(u"db_group"_s, {u"group_name"_s}, {u"id_machine"_s}, {machine});
    insertLong(u"db_shares"_s, {u"share_name"_s, u"share_address"_s}, {u"id_machine"_s}, {machine});
    QVERIFY(f().start());

    const QList<QStringList> before = f().db().rows(u"SELECT * FROM %1"_s.arg(table));
    bool saved = false;
    f().ui().onModal([&](platform::Form& editor) {
        QTest::mouseClick(editor.findChild<platform::SpeedButton*>(u"SpeedButton1"_s), Qt::LeftButton);
        saved = !editor.isVisible();
    });
    f().press(Form1->findChild<platform::SpeedButton*>(button));

    QVERIFY2(saved, qUtf8Printable((f().ui().errors() + f().ui().messages()).join(u"; "_s).left(500)));
    const QList<QStringList> after = f().db().rows(u"SELECT * FROM %1"_s.arg(table));
    QCOMPARE(after.size(), before.size());
    for (qsizetype row = 0; row < after.size(); ++row) {
        for (qsizetype column = 0; column < after[row].size(); ++column) {
            // Compared by length and ending first: a failure then reads in a line, not a megabyte.
            const QString& was = before[row][column];
            const QString& is = after[row][column];
            QCOMPARE(is.size(), was.size());
            QCOMPARE(is.right(20), was.right(20));
            QVERIFY(is == was);
        }
    }
}

void LongValuesTest::cellEditedInPlaceKeepsEveryCharacter() {
    const QString group = seed().workingGroup(u"Офис"_s);
    const QString number = value(u"inventory_number"_s);
    seed().machine({.name = u"buh-1"_s, .workingGroup = group, .inventoryNumber = number});
    QVERIFY(f().start());

    // The inventory number's cell opened for editing and left as it is.
    f().clickRow(Form1->DBGrid2, 0);
    platform::QueryTableModel* model = Form1->DBGrid2->tableModel();
    int shown = 0;
    while (shown < model->columnCount() &&
           model->headerData(shown, Qt::Horizontal, Qt::DisplayRole) != u"inventory_number"_s)
        ++shown;
    const QModelIndex cell = Form1->DBGrid2->model()->index(0, shown);
    Form1->DBGrid2->scrollTo(cell);
    QTest::mouseClick(Form1->DBGrid2->viewport(), Qt::LeftButton, {}, Form1->DBGrid2->visualRect(cell).center());
    QTest::keyClick(Form1->DBGrid2, Qt::Key_F2);
    QPointer<QLineEdit> editor = Form1->DBGrid2->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view closes the editor and lets it go once it has handed the text on.
    QTRY_VERIFY(!editor || !editor->isVisible());

    const QString stored = f().db().rows(u"SELECT inventory_number FROM db_machine"_s).value(0).value(0);
    QCOMPARE(stored.size(), number.size());
    QVERIFY(stored == number);
}

ORVELLA_TEST_MAIN(LongValuesTest)
#include "long_values_test.moc"
