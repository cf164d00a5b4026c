#pragma once

#include <QStringList>
#include <vector>

namespace platform {

// The rows of a result held in memory: one run of consecutive rows of the result, at most
// kMostRows of them, so that a list of any length costs what a few screens cost.
class RowWindow {
public:
    static constexpr int kMostRows = 4096;

    void clear();
    bool empty() const { return m_rows.empty(); }
    // The first row held and the one after the last.
    int first() const { return m_first; }
    int end() const { return m_first + int(m_rows.size()); }
    bool holds(int row) const { return row >= first() && row < end(); }
    int size() const { return int(m_rows.size()); }

    const QStringList& row(int row) const { return m_rows[size_t(row - m_first)]; }
    QStringList& row(int row) { return m_rows[size_t(row - m_first)]; }

    // Takes the rows read from `offset` on: they join the run when they meet it, and replace it
    // otherwise. Of a `bounded` run longer than kMostRows, the rows farthest from `keep` go (rows
    // that can be read again).
    void put(int offset, std::vector<QStringList> rows, int keep, bool bounded);

private:
    int m_first = 0;
    std::vector<QStringList> m_rows;
};

} // namespace platform
