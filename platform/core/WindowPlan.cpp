#include "WindowPlan.h"

#include <algorithm>

namespace platform {

std::optional<WindowPlan::Read> WindowPlan::near(const RowWindow& held, int row) {
    if (row >= held.end() && row < held.end() + kReach) {
        const Read read{held.end(), std::max(m_nextWindow, row - held.end() + 1)};
        m_nextWindow = std::min(m_nextWindow * kWindowGrowth, kLongestWindow);
        return read;
    }
    if (row < held.first() && row >= held.first() - kReach) {
        const int offset = std::max(0, held.first() - kJumpWindow);
        return Read{offset, held.first() - offset};
    }
    return std::nullopt;
}

WindowPlan::Read WindowPlan::around(int row, int count) {
    return {std::clamp(row - kJumpWindow / 2, 0, std::max(0, count - kJumpWindow)), kJumpWindow};
}

} // namespace platform
