// The placeholder scanner on any input: it never fails, every name it finds is a real name,
// the driver text accounts for every character, and the text it hands the driver holds no
// placeholder of its own.

#include "Placeholders.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString statement = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const platform::ParsedStatement parsed = platform::parsePlaceholders(statement);

    qsizetype removed = 0;
    for (const QString& name : parsed.names) {
        require(!name.isEmpty());
        for (QChar c : name)
            require(isNameChar(c));
        removed += name.size() + 1;
    }
    // Each ":name" became one "?"; nothing else was added or lost.
    require(parsed.text.size() == statement.size() - removed + parsed.names.size());
    require(parsed.text.count(u'?') >= parsed.names.size());
    // What goes to the driver is final: scanning it again finds nothing more.
    require(platform::parsePlaceholders(parsed.text).names.isEmpty());
    return 0;
}
