#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace platform {

// A head start for the first window: work that the start-up needs soon after the application
// object and that depends on nothing of the toolkit, done on a thread of its own while the
// application object connects to the display (on X most of that is waiting for the server):
// - the system's font configuration, which the window's first text needs: reading its XML
//   files and mapping its caches costs several milliseconds;
// - the driver library of the data source that the program connects to first, with the
//   libraries it needs (a server's client library, TLS): mapping and linking them is the part of
//   the connect that does not need the database;
// - OpenSSL's one-time set-up, when that driver brings OpenSSL (the MariaDB driver runs it in its
//   first connect, even for a connection without TLS, and it reads OpenSSL's configuration).
//
// Nothing here touches a widget, a font object of the toolkit or a connection: the connect and
// every database call stay on the user-interface thread. The thread ends before the application
// object is done (finish()), so that thread is again the program's only one. Whatever fails in
// here is only a head start lost: the same work is done later where it is needed, and reports
// what it finds as it always did.
class WarmUp {
public:
    // dataSource: the data source whose driver to load, or none.
    explicit WarmUp(const char* dataSource = nullptr);
    ~WarmUp();
    WarmUp(const WarmUp&) = delete;
    WarmUp& operator=(const WarmUp&) = delete;

    // Ends the head start: waits for the step under way, and leaves those not begun to where
    // they are needed. Called before the first font is used: two threads that set up the font
    // configuration at the same time would each read all of it.
    void finish();

private:
    void run(const std::string& dataSource) noexcept;

    std::atomic<bool> m_finishing = false;
    std::thread m_thread;
    // The driver library, held while this lives, so that it is still loaded when the connect
    // takes its own hold of it.
    void* m_driver = nullptr;
};

} // namespace platform
