#pragma once

#include <QStringView>
#include <QtGlobal>
#include <optional>
#include <vector>

// The keys of a table, read once, so that references to it are looked up in memory rather
// than one by one in the engine's index.
class KeySet {
public:
    explicit KeySet(std::vector<qint32> keys);
    bool contains(qint32 key) const;

private:
    // Keys close together (as the engines hand them out) are bits from the lowest one on;
    // keys far apart are kept sorted instead, so that memory stays with their number.
    qint64 m_low = 0;
    std::vector<quint64> m_bits;
    std::vector<qint32> m_sorted;
};

// The key a reference names when its text is a whole number as the engine writes one (no sign
// but a minus, no leading zero, no blank) within the keys' range; nothing otherwise, when only
// the engine's own comparison says which row, if any, it names.
std::optional<qint32> writtenKey(QStringView text);
