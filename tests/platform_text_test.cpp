// The layer's own text handling: the placeholder scanner, whole-number conversion, trimming.

#include "Error.h"
#include "Placeholders.h"
#include "Text.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Checks three text functions of the platform layer against tables of input and expected result.
// Qt Test calls each slot ending in _data first, then runs the slot of the same name once per row.
// QFETCH finds a column by its name and needs the declared type, so a column renamed or retyped in
// one slot has to change in the other. No state passes between rows.
class PlatformTextTest : public QObject {
    Q_OBJECT
private slots:
    void placeholders_data();
    void placeholders();
    void integers_data();
    void integers();
    void trimming_data();
    void trimming();
};

void PlatformTextTest::placeholders_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("driverText");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("none") << u"SELECT * FROM db_users"_s << u"SELECT * FROM db_users"_s << QStringList();
    QTest::newRow("order of appearance") << u"UPDATE t SET a=:a, b=:b WHERE id=:id"_s
                                         << u"UPDATE t SET a=?, b=? WHERE id=?"_s
                                         << QStringList{u"a"_s, u"b"_s, u"id"_s};
    // The list has one name per question mark, repeats included, so its order and length match the
    // marks in the statement.
    QTest::newRow("same name twice") << u"x=:v OR y=:v"_s << u"x=? OR y=?"_s << QStringList{u"v"_s, u"v"_s};
    QTest::newRow("no blank around") << u"WHERE  l_a.id_machine=:id_machine AND u.id_user=l_a.id_user"_s
                                     << u"WHERE  l_a.id_machine=? AND u.id_user=l_a.id_user"_s
                                     << QStringList{u"id_machine"_s};
    QTest::newRow("colon in single quotes") << u"a=':x' AND b=:y"_s << u"a=':x' AND b=?"_s << QStringList{u"y"_s};
    // The doubled quote must not end the literal for good: the :x after it is still text, and only
    // :y becomes a mark.
    QTest::newRow("doubled quote inside literal")
        << u"a='it''s :x' AND b=:y"_s << u"a='it''s :x' AND b=?"_s << QStringList{u"y"_s};
    QTest::newRow("colon in double quotes") << u"\"a:b\"=:c"_s << u"\"a:b\"=?"_s << QStringList{u"c"_s};
    // Both colons have to be passed over together; taking the second as a start would give a name
    // "text".
    QTest::newRow("cast operator") << u"a::text = :b"_s << u"a::text = ?"_s << QStringList{u"b"_s};
    QTest::newRow("lone colon") << u"a : b, :"_s << u"a : b, :"_s << QStringList();
    // The comment ends at the line break, so scanning resumes with :yes.
    QTest::newRow("comment") << u"-- :no\nx=:yes"_s << u"-- :no\nx=?"_s << QStringList{u"yes"_s};
    // An open literal runs to the end of the statement and raises no error.
    QTest::newRow("unterminated literal") << u"a=':x"_s << u"a=':x"_s << QStringList();
    QTest::newRow("cyrillic name") << u"a=:имя"_s << u"a=?"_s << QStringList{u"имя"_s};
}

void PlatformTextTest::placeholders() {
    QFETCH(QString, statement);
    QFETCH(QString, driverText);
    QFETCH(QStringList, names);
    const platform::ParsedStatement parsed = platform::parsePlaceholders(statement);
    QCOMPARE(parsed.text, driverText);
    QCOMPARE(parsed.names, names);
}

void PlatformTextTest::integers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");

    QTest::newRow("plain") << u"24"_s << true << 24;
    QTest::newRow("zero") << u"0"_s << true << 0;
    QTest::newRow("negative") << u"-3"_s << true << -3;
    QTest::newRow("plus sign") << u"+7"_s << true << 7;
    QTest::newRow("leading blanks") << u"  12"_s << true << 12;
    QTest::newRow("largest") << u"2147483647"_s << true << 2147483647;
    // 2147483648 does not fit an int before the minus is applied, hence the LL literal and the
    // cast.
    QTest::newRow("smallest") << u"-2147483648"_s << true << int(-2147483648LL);
    // In rows that are not valid the 0 is only a filler: integers() never compares it.
    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("blank") << u" "_s << false << 0;
    // Blanks are accepted before the number but not after it.
    QTest::newRow("trailing blank") << u"12 "_s << false << 0;
    QTest::newRow("letters") << u"abc"_s << false << 0;
    QTest::newRow("digits then letters") << u"12a"_s << false << 0;
    QTest::newRow("sign alone") << u"-"_s << false << 0;
    QTest::newRow("fraction") << u"1.5"_s << false << 0;
    QTest::newRow("too large") << u"2147483648"_s << false << 0;
    // Too large even for 64 bits, unlike the row above, which is one past the largest int.
    QTest::newRow("far too large") << u"99999999999999999999"_s << false << 0;
    QTest::newRow("arabic-indic digits") << u"١٢"_s << false << 0;
}

void PlatformTextTest::integers() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    if (valid) {
        QCOMPARE(platform::toInteger(text), value);
        return;
    }
    try {
        platform::toInteger(text);
        // Reached only when nothing was thrown; QFAIL records the failure and leaves the slot.
        QFAIL("no error for a text that is not a whole number");
    } catch (const platform::Error& e) {
        // The message quotes the input unchanged, so "12 " keeps its blank inside the quotes.
        QCOMPARE(e.text(), u"'%1' is not a valid integer value"_s.arg(text));
        QCOMPARE(e.kind(), platform::Error::Kind::Conversion);
    }
}

void PlatformTextTest::trimming_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");

    QTest::newRow("nothing to trim") << u"\\\\srv\\docs"_s << u"\\\\srv\\docs"_s;
    QTest::newRow("blanks") << u"  a b  "_s << u"a b"_s;
    QTest::newRow("tabs and line breaks") << u"\t\r\n a\tb \r\n"_s << u"a\tb"_s;
    // The zero characters are appended as QChar values, and the outer QString gives the cell
    // exactly the column's type.
    QTest::newRow("other control characters") << QString(u"\x01\x1f"_s + QChar(0) + u"x"_s + QChar(0)) << u"x"_s;
    QTest::newRow("only blanks") << u" \t "_s << QString();
    QTest::newRow("empty") << QString() << QString();
    // QString::trimmed() would remove these, so it cannot stand in for trimControl().
    QTest::newRow("no-break space stays") << u"\u00a0x\u00a0"_s << u"\u00a0x\u00a0"_s;
    QTest::newRow("delete character stays") << u"\x7fx"_s << u"\x7fx"_s;
}

void PlatformTextTest::trimming() {
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(platform::trimControl(text), trimmed);
}

QTEST_APPLESS_MAIN(PlatformTextTest)
#include "platform_text_test.moc"
