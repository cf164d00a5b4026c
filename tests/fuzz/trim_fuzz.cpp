// Trimming on any input: the result is the input less leading and trailing characters 0 to 32,
// and nothing inside it changes.

#include "Text.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

bool allControl(QStringView text) {
    for (QChar c : text) {
        if (c.unicode() > 32)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString trimmed = platform::trimControl(text);

    if (!trimmed.isEmpty()) {
        require(trimmed.front().unicode() > 32);
        require(trimmed.back().unicode() > 32);
    }
    const qsizetype at = trimmed.isEmpty() ? text.size() : text.indexOf(trimmed);
    require(at >= 0);
    require(allControl(QStringView(text).left(at)));
    require(allControl(QStringView(text).mid(at + trimmed.size())));
    require(platform::trimControl(trimmed) == trimmed);
    return 0;
}
