#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <functional>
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
    // A read that follows from this one: its text, sent as soon as this one is read, with the
    // value of this column in the first row of the result (an empty text when there is none)
    // as its one value, on the same connection; or, `thenForEachRow`, one such read for every
    // row, with that row's value (none when there is no row), on whichever reader is free. No
    // text: none.
    QString thenText;
    QString thenColumn;
    bool thenForEachRow = false;
};

// A piece of reading done on one connection of the data source, with nothing shared with the
// other pieces but what it reads: a reader's on its thread, or the program's own.
class Database;
using ConnectionWork = std::function<void(Database& connection)>;

// What a read gave: the result's columns and all its rows.
struct AheadResult {
    QStringList columns;
    std::vector<QStringList> rows;
};

// A few connections of their own to the data source, each on a thread of its own, that run the
// reads a data change is about to ask for at the same time, so that a server a network away
// answers them in one round trip instead of one each. They only read: every write stays on the
// program's connection. A query takes a read's result instead of running it; a read that no
// reader has begun while one of them is still connecting (at the program's start) is taken back
// and the query runs it itself, so readers slow to connect never hold the window up.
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

    // Does every piece of work at once: the readers take them as they are free, and the caller's
    // thread takes the ones no reader has begun, on `own`. Returns when all are done. A piece a
    // reader could not finish (its connection failed) is done again on `own`, where an error is
    // thrown as it comes, once no reader is doing any of them any longer.
    void runAtOnce(const std::vector<ConnectionWork>& work, Database& own);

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
    // The read a reader takes next from the queue; end() when there is none for it now.
    std::deque<std::shared_ptr<Job>>::iterator pick(int reader);
    // The reads that follow from each row of a job's result, first in the queue.
    void queueForEachRow(const std::shared_ptr<Job>& job, const AheadResult& result, int column);
    // Work that no reader has begun, taken back for the caller; nothing when there is none left.
    std::shared_ptr<Job> takeBackWork(const std::vector<std::shared_ptr<Job>>& jobs);
    // Takes back what no reader has begun and waits for those that are running.
    void settleWork(const std::vector<std::shared_ptr<Job>>& jobs);
    // Work done on a reader: whether it failed there, so that the caller does it again.
    void workDone(const std::shared_ptr<Job>& job, bool failed);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<Job>> m_queue;
    // Every job of the last send, follow-ups included.
    std::vector<std::shared_ptr<Job>> m_sent;
    quint64 m_stamp = 0;
    bool m_stopping = false;
    // Readers connected and reading: a read none of them has begun is waited for while all of
    // them are, and taken back while one is still connecting or gone (the query is then no
    // slower than running it itself, while the readers connect at its start).
    int m_readersReady = 0;
    bool allReady() const { return m_readersReady == int(m_readers.size()); }
    // The texts each reader holds prepared, and whether it is reading: a reader takes a read of
    // a text it holds first, then one of a text that none holds, then one whose readers are all
    // busy, so that a statement is prepared on as few connections as keep the reads moving.
    std::vector<QSet<QString>> m_held;
    std::vector<bool> m_busy;
    std::vector<std::unique_ptr<Reader>> m_readers;
};

} // namespace platform
