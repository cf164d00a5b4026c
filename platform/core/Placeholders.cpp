/*
 * Turns named placeholders into positional markers in one pass from left to right: each branch
 * takes a whole token at i, appends it or its marker, and moves i past it. Quoted text and
 * comments are taken whole, so the colon tests never see what is inside them.
 */
#include "Placeholders.h"

namespace platform {

namespace {

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

ParsedStatement parsePlaceholders(const QString& statement) {
    ParsedStatement parsed;
    parsed.text.reserve(statement.size());
    const qsizetype n = statement.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = statement.at(i);
        if (c == u'\'' || c == u'"' || c == u'`') {
            // A quoted literal runs to the matching quote; a doubled quote stays inside it.
            qsizetype j = i + 1;
            while (j < n) {
                if (statement.at(j) == c) {
                    if (j + 1 < n && statement.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // An unclosed quote takes the rest of the statement.
            const qsizetype end = j < n ? j + 1 : n;
            parsed.text += QStringView(statement).mid(i, end - i);
            i = end;
        } else if (c == u'-' && i + 1 < n && statement.at(i + 1) == u'-') {
            qsizetype j = statement.indexOf(u'\n', i);
            if (j < 0)
                j = n;
            parsed.text += QStringView(statement).mid(i, j - i);
            i = j;
        } else if (c == u'/' && i + 1 < n && statement.at(i + 1) == u'*') {
            qsizetype j = statement.indexOf(u"*/", i + 2);
            j = j < 0 ? n : j + 2;
            parsed.text += QStringView(statement).mid(i, j - i);
            i = j;
        } else if (c == u':' && i + 1 < n && statement.at(i + 1) == u':') {
            // Both colons go together, or the second would start a placeholder: "a::int" would
            // bind "int".
            parsed.text += u"::";
            i += 2;
        } else if (c == u':' && i + 1 < n && isNameChar(statement.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(statement.at(j)))
                ++j;
            // A repeated name is listed again, one entry for each marker: ":a + :a" gives "? + ?"
            // and two names.
            parsed.names.append(statement.mid(i + 1, j - i - 1));
            parsed.text += u'?';
            i = j;
        } else {
            parsed.text += c;
            ++i;
        }
    }
    return parsed;
}

} // namespace platform
