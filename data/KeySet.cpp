/*
 * Answers whether a key is in a table's set from memory: the constructor fills either a bitmap or
 * a sorted list, and contains() searches whichever was filled. Keys and references both come
 * through writtenKey(), which turns engine text into numbers.
 */
#include "KeySet.h"

#include <algorithm>
#include <limits>

namespace {

// Bits for each key at most: beyond it the keys are kept sorted.
constexpr qint64 kBitsPerKey = 64;
// Keys this close together are bits whatever their number.
constexpr qint64 kFewBits = qint64(1) << 20;
// "-2147483648" is the longest text of a key.
constexpr qsizetype kLongestKey = 11;

} // namespace

KeySet::KeySet(std::vector<qint32> keys) {
    // With both containers left empty, contains() finds nothing.
    if (keys.empty())
        return;
    const auto [low, high] = std::minmax_element(keys.begin(), keys.end());
    // Widened before subtracting, since the distance between two qint32 keys can overflow 32 bits.
    const qint64 span = qint64(*high) - *low + 1;
    // Above 16384 keys the allowance per key exceeds the fixed one.
    if (span <= std::max(kFewBits, kBitsPerKey * qint64(keys.size()))) {
        m_low = *low;
        m_bits.assign(size_t((span + 63) / 64), 0);
        for (qint32 key : keys) {
            const qint64 bit = key - m_low;
            m_bits[size_t(bit / 64)] |= quint64(1) << (bit % 64);
        }
        return;
    }
    std::sort(keys.begin(), keys.end());
    m_sorted = std::move(keys);
}

bool KeySet::contains(qint32 key) const {
    if (!m_bits.empty()) {
        const qint64 bit = key - m_low;
        // With lowest key 5, key 70 is bit 65: word 1, bit 1. Unused bits of the last word stay
        // zero.
        return bit >= 0 && bit < qint64(m_bits.size()) * 64 && (m_bits[size_t(bit / 64)] >> (bit % 64) & 1) != 0;
    }
    return std::binary_search(m_sorted.begin(), m_sorted.end(), key);
}

std::optional<qint32> writtenKey(QStringView text) {
    const bool negative = text.startsWith(u'-');
    const QStringView digits = negative ? text.mid(1) : text;
    // "0" passes, "05" and "-0" do not; the length limit also keeps the sum within qint64.
    if (digits.isEmpty() || text.size() > kLongestKey || (digits.front() == u'0' && (digits.size() > 1 || negative)))
        return std::nullopt;
    qint64 value = 0;
    for (QChar digit : digits) {
        if (digit < u'0' || digit > u'9')
            return std::nullopt;
        value = value * 10 + (digit.unicode() - u'0');
    }
    // Negated before the range check, so that -2147483648 is accepted.
    if (negative)
        value = -value;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}
