#pragma once

#include <QString>
#include <optional>

namespace platform {

// Converts text to a whole number the way the program's users expect from a number box:
// optional leading blanks, an optional sign and decimal digits, within 32 bits. Anything else
// throws Error("'<text>' is not a valid integer value").
int toInteger(const QString& text);
// The same conversion asked without an error: the number, or nothing when the text is none.
std::optional<int> wholeNumber(const QString& text);

// Removes leading and trailing characters whose codes are 0 to 32.
QString trimControl(const QString& text);

// The text as a LIKE pattern matches it, character for character: its wildcards and '!' each
// behind a '!', for statements that say ESCAPE '!' (which reads the same on both engines).
QString likeEscaped(const QString& text);

} // namespace platform
