#pragma once

#include "RowWindow.h"

#include <optional>

namespace platform {

// Which rows of a long list to read next, so that a row asked for is held: a result opens with
// its first kFirstWindow rows; a walk or a scroll down the list reads on in windows that grow as
// it goes on; a row far from the rows held is read with the rows around it.
class WindowPlan {
public:
    struct Read {
        int offset = 0;
        int limit = 0;
        bool operator==(const Read&) const = default;
    };

    // More than the tallest grid shows, so that a list that is opened and shown runs once.
    static constexpr int kFirstWindow = 32;
    // A read past the window asks for this many times the rows of the one before, up to the
    // longest.
    static constexpr int kWindowGrowth = 8;
    static constexpr int kLongestWindow = RowWindow::kMostRows / 2;
    // A row this near the rows held is read with those next to them; one farther off with the
    // rows around it, kJumpWindow of them.
    static constexpr int kReach = 128;
    static constexpr int kJumpWindow = 128;

    // A new result, whose reads past its first window start again at kFirstWindow rows.
    void restart() { m_nextWindow = kFirstWindow; }
    // The read that joins `row` to the rows `held`, or none when the row is too far from them:
    // then around() tells, once the rows of the list are counted.
    std::optional<Read> near(const RowWindow& held, int row);
    // The kJumpWindow rows around `row`, within the `count` rows of the list.
    static Read around(int row, int count);

private:
    int m_nextWindow = kFirstWindow;
};

} // namespace platform
