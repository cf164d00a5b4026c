/*
 * Keeps the held rows gapless: put joins new rows only where they touch an end of the run exactly
 * and otherwise, even on overlap, replaces the run.
 */
#include "RowWindow.h"

#include <algorithm>
#include <iterator>

namespace platform {

void RowWindow::clear() {
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_first = 0;
}

void RowWindow::put(int offset, std::vector<QStringList> rows, int keep, bool bounded) {
    if (rows.empty())
        return;
    const int rowsEnd = offset + int(rows.size());
    if (!empty() && offset == end()) {
        m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    } else if (!empty() && rowsEnd == first()) {
        m_rows.insert(m_rows.begin(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        m_first = offset;
    } else {
        m_rows = std::move(rows);
        m_first = offset;
    }
    if (!bounded || size() <= kMostRows)
        return;
    // The most rows around `keep`, as far as the run reaches.
    const int start = std::clamp(keep - kMostRows / 2, first(), end() - kMostRows);
    // With rows 0 to 9999 and keep 5000, start is 2952 and rows 2952 to 7047 stay. The tail goes
    // first, since erasing the front would shift the positions it is counted from.
    m_rows.erase(m_rows.begin() + (start + kMostRows - m_first), m_rows.end());
    m_rows.erase(m_rows.begin(), m_rows.begin() + (start - m_first));
    m_first = start;
}

} // namespace platform
