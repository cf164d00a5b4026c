#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace platform {

// A read sent ahead of the query that will run it: the text exactly as the query runs it and the
// values it binds to it.
struct AheadRead {
    QString text;
    QStringList values;
    // A read that follows from this one: its text, sent on the same connection as soon as this
    // one is read, with the value of this column in the first row of the result (an empty text
    // when there is none) as its one value. No text: none.
    QString thenText;
    QString thenColumn;
};

// What a read gave: the result's columns and all its rows.
struct AheadResult {
    QStringList columns;
    std::vector<QStringList> rows;
};

// A few connections of their own to the data source, each on a thread of its own, that run the
// reads a data change is about to ask for at the same time, so that a server a network away
// answers them in one round trip instead of one each. They only read: every write stays on the
// program's connection. A query takes a read's result instead of running it; a read that no
// connection has begun by then is taken back and the query runs it itself, so a reader slow to
// connect or busy never holds the window up longer than running the read itself would.
class ReadAhead {
public:
    // Connects `connections` readers to the data source, each on its thread, with the
    // connection string given (the password in it); the string is wiped once each has connected.
    ReadAhead(int connections, QByteArray connectText);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Sends the reads, in their order, under a stamp that says what the program's connection had
    // written when they were sent. The reads sent before and not taken are dropped.
    void send(const QList<AheadRead>& reads, quint64 stamp);
    // The result of a read of that text and values, sent under the same stamp, waiting for it
    // while a reader runs it; nothing when no such read was sent, none has begun it or it failed:
    // the query then runs it itself (and reports what the engine says).
    std::optional<AheadResult> take(const QString& text, const QStringList& values, quint64 stamp);

private:
    struct Job;
    class Reader;

    // The next read for a reader, waiting for one when `wait`; nothing when there is none yet,
    // or (`stopped`) none will come.
    std::shared_ptr<Job> nextJob(int reader, bool wait, bool& stopped);
    // Records a job's result; gives its follow-up when the reader is to read it next.
    std::shared_ptr<Job> finished(const std::shared_ptr<Job>& job, std::optional<AheadResult> result);
    void dropAll();
    void readerReady(int reader, bool ready);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<Job>> m_queue;
    // Every job of the last send, follow-ups included.
    std::vector<std::shared_ptr<Job>> m_sent;
    quint64 m_stamp = 0;
    bool m_stopping = false;
    // Readers connected and reading: a read none of them has begun is waited for while there is
    // one, and taken back while there is none (still connecting, or all gone).
    int m_readersReady = 0;
    // The reader that reads a text, once one has: it keeps the text prepared, so that each
    // statement is prepared on one connection once rather than on every one in turn.
    QHash<QString, int> m_readerOf;
    std::vector<std::unique_ptr<Reader>> m_readers;
};

} // namespace platform
