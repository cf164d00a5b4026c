#pragma once

#include <thread>

namespace platform {

// A head start for the first window: work that the window's first text needs and that depends on
// nothing of the toolkit, done on a thread of its own while the application object connects to
// the display (on X most of that is waiting for the server). For now that is the system's font
// configuration: reading its XML files and mapping its caches costs several milliseconds that
// the first text would otherwise pay on the user-interface thread.
//
// Nothing here touches a widget, a font object of the toolkit or the database; the thread ends
// before the application object is done (finish()), so the program's one user-interface thread
// is again the only one. Whatever fails in here is only a head start lost: the toolkit does the
// same work later and reports what it finds as it always did.
class WarmUp {
public:
    WarmUp();
    ~WarmUp();
    WarmUp(const WarmUp&) = delete;
    WarmUp& operator=(const WarmUp&) = delete;

    // Waits until the work is done. Called before the first font is used: two threads that set
    // up the font configuration at the same time would each read all of it.
    void finish();

private:
    std::thread m_thread;
};

} // namespace platform
