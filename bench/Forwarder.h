#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <thread>

namespace bench {

// A server a network away, made on this machine: listens on 127.0.0.1 (a port of its own) and
// passes each connection's bytes on to the real server (its unix socket or its loopback port)
// and back, every packet held for a fixed time in each direction, as a link with that one-way
// delay would. The TCP handshake with the forwarder itself is not delayed: what a connect costs
// beyond it (the server's greeting, the login) is.
//
// It also counts the round trips of the link: a server's answer on a connection counts when
// the client sent on that connection after the last answer counted began. Requests sent on
// several connections at once and answered together count once, as the person at the window
// waits for them once; requests the server does not answer (closing a statement, quitting)
// count only with the next answer.
class Forwarder {
public:
    // Where the server listens: a unix socket path, or (when it is empty) a loopback port.
    struct Upstream {
        QString socket;
        int port = 0;
    };

    Forwarder(Upstream upstream, std::int64_t oneWayDelayNs);
    ~Forwarder();
    Forwarder(const Forwarder&) = delete;
    Forwarder& operator=(const Forwarder&) = delete;

    int port() const { return m_port; }
    std::uint64_t roundTrips() const { return m_roundTrips.load(); }

private:
    void run() noexcept;

    Upstream m_upstream;
    std::int64_t m_delayNs;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    int m_port = 0;
    std::atomic<std::uint64_t> m_roundTrips = 0;
    std::thread m_thread;
};

} // namespace bench
