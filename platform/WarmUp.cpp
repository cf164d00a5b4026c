#include "WarmUp.h"

#include <system_error>

#ifdef ORVELLA_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace platform {

namespace {

#ifdef ORVELLA_HAVE_FONTCONFIG
constexpr bool kAnythingToDo = true;
#else
constexpr bool kAnythingToDo = false;
#endif

void warmUp() noexcept {
#ifdef ORVELLA_HAVE_FONTCONFIG
    // Loads the configuration and the font caches and makes them the current ones, which the
    // toolkit's font database then finds ready. On failure fontconfig has printed why, once, and
    // the toolkit goes on with fontconfig's fallback as it would have without this.
    FcInit();
#endif
}

} // namespace

WarmUp::WarmUp() {
    if (!kAnythingToDo)
        return;
    try {
        m_thread = std::thread(warmUp);
    } catch (const std::system_error&) {
        // No thread to be had: the work is done where it is needed, as without a head start.
    }
}

WarmUp::~WarmUp() {
    finish();
}

void WarmUp::finish() {
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace platform
