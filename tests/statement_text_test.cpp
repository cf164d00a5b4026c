// What the layer reads from a statement's text: whether a list may be read a window at a time,
// the table a list's cells are written back to, and which names are quoted as identifiers. Each
// table holds the edge cases of case, blanks, comments and quotes, both ways.

#include "StatementText.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString invalidUtf16(const QString& text) {
    return text + QChar(0xD800);
}

} // namespace

// Qt Test calls each _data slot first and then runs the slot of the same name once per row, so the
// two names must stay paired. The functions tested take only a text, so a bare QObject is enough
// and no database fixture is set up.
class StatementTextTest : public QObject {
    Q_OBJECT
private slots:
    void windowableSelect_data();
    void windowableSelect();
    void singleTableOf_data();
    void singleTableOf();
    void equalityFilterOf_data();
    void equalityFilterOf();
    void plainIdentifier_data();
    void plainIdentifier();
};

void StatementTextTest::windowableSelect_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("windowable");
    QTest::newRow("list") << u"SELECT * FROM db_machine"_s << true;
    QTest::newRow("condition") << u"select * from db_machine WHERE id_working_group=?"_s << true;
    QTest::newRow("every blank first") << u" \t\n\v\f\rSeLeCt 1"_s << true;
    // Only the ASCII blanks of the row above may stand before the word; U+00A0 is no blank here.
    QTest::newRow("no-break space first") << u"\u00A0select 1"_s << false;
    // U+017F is equal to "s" when case is ignored under Unicode rules, so this still counts as the
    // word select.
    QTest::newRow("long s folds to s") << u"\u017Felect 1"_s << true;
    QTest::newRow("select alone") << u"select"_s << true;
    QTest::newRow("longer word") << u"selectx from t"_s << false;
    // Only ASCII letters, digits and the underscore continue a word. The é therefore ends "select"
    // here, while the x of "selectx" makes another word.
    QTest::newRow("non-ASCII letter ends the word") << u"select\u00E9"_s << true;
    QTest::newRow("not a select") << u"update t set a=1"_s << false;
    QTest::newRow("parenthesised") << u"(select 1)"_s << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("own limit") << u"select * from t limit 5"_s << false;
    QTest::newRow("own limit, any case, after a line") << u"select * from t\nLiMiT 5"_s << false;
    // The same word rule works the other way here: é does not join "limit", so a whole word limit
    // is found and the list is refused.
    QTest::newRow("limit after a non-ASCII letter") << u"select * from t \u00E9limit"_s << false;
    QTest::newRow("limit inside words") << u"select limited, a_limit, limit_x from t"_s << true;
    QTest::newRow("second statement") << u"select 1; drop table t"_s << false;
    QTest::newRow("line comment") << u"select 1 -- c"_s << false;
    QTest::newRow("block comment") << u"select 1 /* c */"_s << false;
    QTest::newRow("hash comment") << u"select 1 # c"_s << false;
    // A single minus or slash is harmless; it takes the pairs that open a comment, as in the rows
    // above, to refuse a list.
    QTest::newRow("minus and division") << u"select '-' - 1 / 2"_s << true;
    // A mark inside a quoted text counts like one outside it, so this harmless list is refused
    // rather than its quotes parsed.
    QTest::newRow("quotes are not read") << u"select '#', 'a;b' from t"_s << false;
    // A complete surrogate pair is valid text, unlike the lone half in the next row.
    QTest::newRow("character beyond the BMP") << u"select 1 \U0001F600"_s << true;
    QTest::newRow("invalid UTF-16") << invalidUtf16(u"select 1"_s) << false;
}

void StatementTextTest::windowableSelect() {
    QFETCH(QString, statement);
    QFETCH(bool, windowable);
    QCOMPARE(platform::windowableSelect(statement), windowable);
}

// An empty table is the expected answer for each statement that is not a plain "select * from" one
// name, with or without a where.
void StatementTextTest::singleTableOf_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("table");
    QTest::newRow("list") << u"SELECT * FROM db_machine"_s << u"db_machine"_s;
    QTest::newRow("condition") << u"select * from db_machine WHERE id_working_group=?"_s << u"db_machine"_s;
    QTest::newRow("blanks and case") << u" Select\t*\nFrom  t1 \n"_s << u"t1"_s;
    // Once where is found, the rest is not looked at, so even a semicolon and a comment leave the
    // table known.
    QTest::newRow("anything after where") << u"select * from t where a=1;\n-- x"_s << u"t"_s;
    QTest::newRow("where alone") << u"select * from t where"_s << u"t"_s;
    QTest::newRow("longer word than where") << u"select * from t wherever"_s << QString();
    QTest::newRow("where_ is a word") << u"select * from t where_x = 1"_s << QString();
    // No blank is needed between name and where: "twhere x" is split into t and where, because a
    // blank follows the word.
    QTest::newRow("name running into where") << u"select * from twhere x"_s << u"t"_s;
    // The name takes as much as it can: of "abwherewhere" only the last where is given up, which
    // leaves "abwhere".
    QTest::newRow("longest part before where") << u"select * from abwherewhere x"_s << u"abwhere"_s;
    // With nothing after it, the whole word is the name; a where is split off only when it must
    // be, to account for text that follows.
    QTest::newRow("where ending the name") << u"select * from tWHERE"_s << u"tWHERE"_s;
    QTest::newRow("non-ASCII letter after where") << u"select * from twhere\u00E9"_s << u"t"_s;
    // Ignoring case lets U+017F pass for s and U+212A for k, so both are accepted in the name,
    // which comes back as written, not folded.
    QTest::newRow("name with long s and Kelvin sign")
        << u"\u017Felect * from \u017Fhop\u212A where x"_s << u"\u017Fhop\u212A"_s;
    QTest::newRow("underscore first") << u"select * from _t"_s << u"_t"_s;
    QTest::newRow("digit first") << u"select * from 1t"_s << QString();
    QTest::newRow("order by") << u"select * from t order by a"_s << QString();
    QTest::newRow("two tables") << u"select * from t, u"_s << QString();
    QTest::newRow("columns") << u"select a from t"_s << QString();
    QTest::newRow("no blank before star") << u"select* from t"_s << QString();
    QTest::newRow("no blank after star") << u"select *from t"_s << QString();
    QTest::newRow("no blank after from") << u"select * fromt"_s << QString();
    QTest::newRow("no-break space after the name") << u"select * from t\u00A0"_s << QString();
    QTest::newRow("non-ASCII letter in the name") << u"select * from t\u00E9"_s << QString();
    QTest::newRow("invalid UTF-16") << invalidUtf16(u"select * from t"_s) << QString();
}

void StatementTextTest::singleTableOf() {
    QFETCH(QString, statement);
    QFETCH(QString, table);
    QCOMPARE(platform::singleTableOf(statement), table);
}

// Three answers are told apart: a column name for a single comparison with a parameter, an empty
// text for the whole table, and no value for the rest.
void StatementTextTest::equalityFilterOf_data() {
    QTest::addColumn<QString>("statement");
    // "-" for a statement that is no plain single-table list.
    QTest::addColumn<QString>("filter");
    QTest::newRow("whole table") << u"SELECT * FROM db_machine"_s << QString();
    QTest::newRow("whole table, blanks after") << u"select * from t \n"_s << QString();
    QTest::newRow("one comparison") << u"select * from db_machine WHERE id_working_group=?"_s << u"id_working_group"_s;
    QTest::newRow("blanks around it") << u"SELECT * FROM db_group WHERE  id_machine = ?\n"_s << u"id_machine"_s;
    // Unlike a bare "tWHERE", the text goes on after the word, so the table is t and the filter is
    // a.
    QTest::newRow("where ending the name") << u"select * from tWHERE a=?"_s << u"a"_s;
    QTest::newRow("a second condition") << u"select * from t where a=? and b=?"_s << u"-"_s;
    QTest::newRow("either of two") << u"select * from t where a=? or b=?"_s << u"-"_s;
    QTest::newRow("own order") << u"select * from t where a=? order by b"_s << u"-"_s;
    QTest::newRow("a value in the text") << u"select * from t where a=1"_s << u"-"_s;
    QTest::newRow("another comparison") << u"select * from t where a>?"_s << u"-"_s;
    QTest::newRow("parameter first") << u"select * from t where ?=a"_s << u"-"_s;
    QTest::newRow("qualified column") << u"select * from t where t.a=?"_s << u"-"_s;
    QTest::newRow("join") << u"select a.x from t a, u b where a.y=?"_s << u"-"_s;
    // singleTableOf accepts such a letter in a name, but here the statement is refused, in line
    // with plainIdentifier, which rejects U+017F.
    QTest::newRow("name with long s") << u"select * from \u017Fhop"_s << u"-"_s;
}

void StatementTextTest::equalityFilterOf() {
    QFETCH(QString, statement);
    QFETCH(QString, filter);
    const std::optional<QString> found = platform::equalityFilterOf(statement);
    // The dash stands in for a missing value, since an empty text already means the whole table.
    QCOMPARE(found.value_or(u"-"_s), filter);
}

void StatementTextTest::plainIdentifier_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("column") << u"id_machine"_s << true;
    QTest::newRow("any case, underscore first, digits") << u"_ID_Machine2"_s << true;
    QTest::newRow("digit first") << u"1x"_s << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("blank") << u"a b"_s << false;
    QTest::newRow("quote") << u"a`b"_s << false;
    QTest::newRow("long s") << u"\u017F"_s << false;
    QTest::newRow("Kelvin sign") << u"\u212A"_s << false;
    QTest::newRow("non-ASCII letter") << u"caf\u00E9"_s << false;
    // Exactly one line feed may follow the name. A second one, a carriage return before it, or a
    // line feed without a name makes the answer false.
    QTest::newRow("one line feed at the end") << u"ab\n"_s << true;
    QTest::newRow("two line feeds") << u"ab\n\n"_s << false;
    QTest::newRow("line feed alone") << u"\n"_s << false;
    QTest::newRow("carriage return") << u"ab\r\n"_s << false;
}

void StatementTextTest::plainIdentifier() {
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(platform::plainIdentifier(name), plain);
}

// These tests need no window system, so the guiless main creates only a QCoreApplication.
QTEST_GUILESS_MAIN(StatementTextTest)
#include "statement_text_test.moc"
