#include "Forwarder.h"

#include "Error.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <list>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace bench {

using namespace Qt::StringLiterals;

namespace {

std::int64_t nowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Bytes read from one side, to be written to the other once their delay has passed.
struct Chunk {
    std::int64_t dueNs;
    QByteArray bytes;
};

// One direction of a connection.
struct Direction {
    int from = -1;
    int to = -1;
    std::deque<Chunk> waiting;
    bool ended = false;
};

// One connection of the client, passed on to one of the server.
struct Link {
    Direction up;   // client to server
    Direction down; // server to client
    // When the client last sent, and whether it sent since the server last answered.
    std::int64_t lastSentNs = 0;
    bool awaitingAnswer = false;

    bool finished() const { return (up.ended && up.waiting.empty()) || (down.ended && down.waiting.empty()); }
};

int connectUpstream(const Forwarder::Upstream& upstream) {
    int fd = -1;
    if (!upstream.socket.isEmpty()) {
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = upstream.socket.toLocal8Bit();
        if (fd < 0 || size_t(path.size()) >= sizeof address.sun_path)
            return -1;
        std::copy(path.begin(), path.end(), address.sun_path);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            return fd;
    } else {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(upstream.port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;
        if (fd >= 0 && setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0 &&
            connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            return fd;
    }
    if (fd >= 0)
        close(fd);
    return -1;
}

// Writes all of it; false when the other side is gone.
bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// Reads what is there; false at the end of the stream or on an error.
bool readSome(Direction& direction, std::int64_t delayNs) {
    char buffer[65536];
    const ssize_t got = recv(direction.from, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return true;
    if (got <= 0)
        return false;
    direction.waiting.push_back({nowNs() + delayNs, QByteArray(buffer, qsizetype(got))});
    return true;
}

// Writes what is due; the direction ends when its other side is gone.
void writeDue(Direction& direction, std::int64_t now) {
    while (!direction.waiting.empty() && direction.waiting.front().dueNs <= now) {
        if (!writeAll(direction.to, direction.waiting.front().bytes)) {
            direction.waiting.clear();
            direction.ended = true;
            return;
        }
        direction.waiting.pop_front();
    }
    if (direction.ended && direction.waiting.empty())
        shutdown(direction.to, SHUT_WR);
}

} // namespace

Forwarder::Forwarder(Upstream upstream, std::int64_t oneWayDelayNs)
    : m_upstream(std::move(upstream))
    , m_delayNs(oneWayDelayNs) {
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listener, 16) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe2(m_wake, O_CLOEXEC) != 0) {
        if (m_listener >= 0)
            close(m_listener);
        throw platform::Error(u"the forwarder cannot listen on 127.0.0.1"_s);
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

Forwarder::~Forwarder() {
    const char stop = 's';
    [[maybe_unused]] const ssize_t written = write(m_wake[1], &stop, 1);
    m_thread.join();
    close(m_listener);
    close(m_wake[0]);
    close(m_wake[1]);
}

void Forwarder::run() noexcept {
    std::list<Link> links;
    // When the last answer counted began: a request sent before it was answered with it.
    std::int64_t lastCountedNs = 0;
    std::vector<pollfd> polled;
    for (;;) {
        const std::int64_t now = nowNs();
        std::int64_t nextDue = -1;
        for (Link& link : links) {
            writeDue(link.up, now);
            writeDue(link.down, now);
            for (const Direction* direction : {&link.up, &link.down}) {
                if (!direction->waiting.empty() && (nextDue < 0 || direction->waiting.front().dueNs < nextDue))
                    nextDue = direction->waiting.front().dueNs;
            }
        }
        for (auto link = links.begin(); link != links.end();) {
            if (link->finished()) {
                close(link->up.from);
                close(link->down.from);
                link = links.erase(link);
            } else {
                ++link;
            }
        }

        polled.clear();
        polled.push_back({m_wake[0], POLLIN, 0});
        polled.push_back({m_listener, POLLIN, 0});
        for (const Link& link : links) {
            polled.push_back({link.up.from, short(link.up.ended ? 0 : POLLIN), 0});
            polled.push_back({link.down.from, short(link.down.ended ? 0 : POLLIN), 0});
        }
        timespec timeout{};
        if (nextDue >= 0) {
            const std::int64_t wait = std::max<std::int64_t>(0, nextDue - nowNs());
            timeout = {time_t(wait / 1000000000), long(wait % 1000000000)};
        }
        if (ppoll(polled.data(), polled.size(), nextDue >= 0 ? &timeout : nullptr, nullptr) < 0 && errno != EINTR)
            break;
        if (polled[0].revents)
            break;
        // The links polled; one accepted now is polled from the next turn on.
        const size_t polledLinks = links.size();
        if (polled[1].revents & POLLIN) {
            const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = client >= 0 ? connectUpstream(m_upstream) : -1;
            if (server >= 0) {
                const int on = 1;
                setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                Link& link = links.emplace_back();
                link.up = {client, server, {}, false};
                link.down = {server, client, {}, false};
            } else if (client >= 0) {
                close(client);
            }
        }
        size_t at = 2;
        auto polledLink = links.begin();
        for (size_t i = 0; i < polledLinks; ++i, ++polledLink) {
            Link& link = *polledLink;
            const short fromClient = polled[at].revents;
            const short fromServer = polled[at + 1].revents;
            at += 2;
            if (fromClient && !link.up.ended) {
                const size_t before = link.up.waiting.size();
                link.up.ended = !readSome(link.up, m_delayNs);
                if (link.up.waiting.size() > before) {
                    link.lastSentNs = nowNs();
                    link.awaitingAnswer = true;
                }
            }
            if (fromServer && !link.down.ended) {
                const size_t before = link.down.waiting.size();
                link.down.ended = !readSome(link.down, m_delayNs);
                if (link.down.waiting.size() > before && link.awaitingAnswer) {
                    link.awaitingAnswer = false;
                    if (link.lastSentNs > lastCountedNs) {
                        lastCountedNs = nowNs();
                        ++m_roundTrips;
                    }
                }
            }
        }
    }
    for (Link& link : links) {
        close(link.up.from);
        close(link.down.from);
    }
}

} // namespace bench
