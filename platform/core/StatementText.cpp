#include "StatementText.h"

#include <algorithm>

namespace platform {

namespace {

constexpr char16_t kLongS = u'\u017F';
constexpr char16_t kKelvinSign = u'\u212A';

bool isBlank(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool isAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool isWordCharacter(char16_t c) {
    return isAsciiLetter(c) || isDigit(c) || c == u'_';
}

// A letter of a table name, matched in any case.
bool isNameStart(char16_t c) {
    return isAsciiLetter(c) || c == u'_' || c == kLongS || c == kKelvinSign;
}

bool isNamePart(char16_t c) {
    return isNameStart(c) || isDigit(c);
}

qsizetype skipBlanks(QStringView text, qsizetype at) {
    while (at < text.size() && isBlank(text[at].unicode()))
        ++at;
    return at;
}

// Whether the text has the keyword (lower-case ASCII) at the position, in any case.
bool keywordAt(QStringView text, qsizetype at, QStringView keyword) {
    if (at + keyword.size() > text.size())
        return false;
    for (qsizetype i = 0; i < keyword.size(); ++i) {
        const char16_t c = text[at + i].unicode();
        const char16_t lower = keyword[i].unicode();
        const bool same = c == lower || c == lower - (u'a' - u'A') || (lower == u's' && c == kLongS);
        if (!same)
            return false;
    }
    return true;
}

// Whether a word may end before the position: the text ends there or goes on with no word
// character.
bool wordBoundaryAt(QStringView text, qsizetype at) {
    return at >= text.size() || !isWordCharacter(text[at].unicode());
}

// The keyword as a whole word at the position (a word of the text may begin before it: the
// caller knows what stands there).
bool wordAt(QStringView text, qsizetype at, QStringView keyword) {
    return keywordAt(text, at, keyword) && wordBoundaryAt(text, at + keyword.size());
}

// The keyword at the position, then at least one blank: where what follows begins, or -1.
qsizetype afterKeywordAndBlanks(QStringView text, qsizetype at, QStringView keyword) {
    if (!keywordAt(text, at, keyword))
        return -1;
    at += keyword.size();
    const qsizetype next = skipBlanks(text, at);
    return next == at ? -1 : next;
}

// Whether a statement ends at the position: blanks only, or a WHERE and anything after it.
bool endsOrWhere(QStringView text, qsizetype at) {
    at = skipBlanks(text, at);
    return at == text.size() || wordAt(text, at, u"where");
}

bool endsAppendedText(QStringView text, qsizetype at) {
    const char16_t c = text[at].unicode();
    if (c == u';' || c == u'#')
        return true;
    const char16_t next = at + 1 < text.size() ? text[at + 1].unicode() : u'\0';
    return (c == u'-' && next == u'-') || (c == u'/' && next == u'*');
}

} // namespace

bool windowableSelect(QStringView statement) {
    if (!statement.isValidUtf16())
        return false;
    if (!wordAt(statement, skipBlanks(statement, 0), u"select"))
        return false;
    for (qsizetype at = 0; at < statement.size(); ++at) {
        if (endsAppendedText(statement, at))
            return false;
        if ((at == 0 || !isWordCharacter(statement[at - 1].unicode())) && wordAt(statement, at, u"limit"))
            return false;
    }
    return true;
}

QString singleTableOf(QStringView statement) {
    if (!statement.isValidUtf16())
        return {};
    qsizetype at = afterKeywordAndBlanks(statement, skipBlanks(statement, 0), u"select");
    if (at < 0 || at >= statement.size() || statement[at] != u'*')
        return {};
    const qsizetype from = skipBlanks(statement, at + 1);
    if (from == at + 1)
        return {};
    at = afterKeywordAndBlanks(statement, from, u"from");
    if (at < 0 || at >= statement.size() || !isNameStart(statement[at].unicode()))
        return {};
    qsizetype end = at + 1;
    while (end < statement.size() && isNamePart(statement[end].unicode()))
        ++end;
    if (endsOrWhere(statement, end))
        return statement.sliced(at, end - at).toString();
    // A name that runs into the WHERE ("…FROM tWHERE x"): the longest part before a WHERE.
    for (qsizetype cut = end - 1; cut > at; --cut) {
        if (wordAt(statement, cut, u"where"))
            return statement.sliced(at, cut - at).toString();
    }
    return {};
}

std::optional<QString> equalityFilterOf(QStringView statement) {
    const QString table = singleTableOf(statement);
    if (table.isEmpty() || !plainIdentifier(table))
        return std::nullopt;
    // Past the name of the table, where singleTableOf found it.
    qsizetype at = afterKeywordAndBlanks(statement, skipBlanks(statement, 0), u"select");
    at = afterKeywordAndBlanks(statement, skipBlanks(statement, at + 1), u"from") + table.size();
    at = skipBlanks(statement, at);
    if (at == statement.size())
        return QString();
    at = afterKeywordAndBlanks(statement, at, u"where");
    if (at < 0 || at >= statement.size() || !isNameStart(statement[at].unicode()))
        return std::nullopt;
    qsizetype end = at;
    while (end < statement.size() && isWordCharacter(statement[end].unicode()))
        ++end;
    const QString column = statement.sliced(at, end - at).toString();
    at = skipBlanks(statement, end);
    if (at >= statement.size() || statement[at] != u'=')
        return std::nullopt;
    at = skipBlanks(statement, at + 1);
    if (at >= statement.size() || statement[at] != u'?')
        return std::nullopt;
    if (skipBlanks(statement, at + 1) != statement.size() || !plainIdentifier(column))
        return std::nullopt;
    return column;
}

bool plainIdentifier(QStringView name) {
    if (name.endsWith(u'\n'))
        name.chop(1);
    if (name.isEmpty() || !(isAsciiLetter(name.front().unicode()) || name.front() == u'_'))
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) { return isWordCharacter(c.unicode()); });
}

} // namespace platform
