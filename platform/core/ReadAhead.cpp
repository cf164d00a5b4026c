#include "ReadAhead.h"

#include "Database.h"
#include "Error.h"
#include "PasswordProvider.h"
#include "ResultReader.h"
#include "Statement.h"

#include <QHash>
#include <algorithm>

namespace platform {

struct ReadAhead::Job {
    enum class State {
        // Waiting for a reader (a follow-up: for its read to be read).
        Queued,
        Running,
        Done,
        // The query runs it itself.
        TakenBack,
    };
    AheadRead read;
    // Work to do rather than a read (runAtOnce), and whether it failed on its reader.
    ConnectionWork work;
    bool failed = false;
    // A follow-up's value is known once the read it follows has been read.
    bool valuesKnown = true;
    State state = State::Queued;
    std::optional<AheadResult> result;
    std::shared_ptr<Job> then;
    std::weak_ptr<Job> parent;
};

// One reader: its connection, made and used on its own thread only, and the statements it keeps
// prepared by their text, so that a read's second run onwards costs one round trip.
class ReadAhead::Reader {
public:
    Reader(ReadAhead& owner, int index, QByteArray connectText)
        : m_thread([&owner, index, text = std::move(connectText)]() mutable { run(owner, index, text); }) {}
    ~Reader() { m_thread.join(); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

private:
    // Counts a reader as ready while it reads, however its reading ends.
    class Ready {
    public:
        Ready(ReadAhead& owner, int index)
            : m_owner(owner)
            , m_index(index) {
            m_owner.readerReady(m_index, true);
        }
        ~Ready() { m_owner.readerReady(m_index, false); }
        Ready(const Ready&) = delete;
        Ready& operator=(const Ready&) = delete;

    private:
        ReadAhead& m_owner;
        int m_index;
    };

    static void run(ReadAhead& owner, int index, QByteArray& connectText) noexcept {
        try {
            Database connection;
            const bool connected = connection.openReader(connectText);
            wipe(connectText);
            if (connected)
                readUntilStopped(owner, index, connection);
        } catch (const std::exception&) {
            // No memory or no thread: this reader reads nothing more; the queries run the reads.
            wipe(connectText);
        }
    }

    static void readUntilStopped(ReadAhead& owner, int index, Database& connection) {
        const Ready ready(owner, index);
        QHash<QString, std::shared_ptr<Statement>> statements;
        // Texts that ran by their text: prepared apart while there is nothing to read, so that
        // their next run is one round trip rather than two.
        QStringList unprepared;
        const auto ran = [&](const std::shared_ptr<Job>& job) -> std::shared_ptr<Job> {
            if (job->work) {
                owner.workDone(job, !work(connection, *job));
                return nullptr;
            }
            std::optional<AheadResult> result = read(connection, statements, job->read);
            if (result && !unprepared.contains(job->read.text))
                unprepared.append(job->read.text);
            return owner.finished(job, std::move(result));
        };
        for (;;) {
            bool stopped = false;
            const std::shared_ptr<Job> job = owner.nextJob(index, unprepared.isEmpty(), stopped);
            if (stopped)
                return;
            if (job) {
                if (const std::shared_ptr<Job> then = ran(job))
                    ran(then);
            } else {
                prepare(statements, unprepared.takeFirst());
            }
            if (connection.lost())
                return;
        }
    }

    // False when the work failed: the caller does it again on its connection.
    static bool work(Database& connection, const Job& job) {
        try {
            job.work(connection);
            return !connection.lost();
        } catch (const std::exception&) {
            return false;
        }
    }

    static void prepare(QHash<QString, std::shared_ptr<Statement>>& statements, const QString& text) {
        try {
            if (const std::shared_ptr<Statement> statement = statements.value(text))
                statement->prepareForNextRun();
        } catch (const std::exception&) {
            // Left to its next run, which prepares it anew.
            statements.remove(text);
        }
    }

    static std::optional<AheadResult> read(Database& connection, QHash<QString, std::shared_ptr<Statement>>& statements,
                                           const AheadRead& read) {
        try {
            std::shared_ptr<Statement>& statement = statements[read.text];
            if (!statement)
                statement = std::make_shared<Statement>(connection, read.text);
            statement->closeResult();
            statement->unbind();
            statement->execute(read.values);
            const ResultReader reader(*statement);
            AheadResult result;
            result.columns = reader.columnNames();
            while (std::optional<QStringList> row = reader.nextRow(int(result.columns.size())))
                result.rows.push_back(std::move(*row));
            statement->closeResult();
            return result;
        } catch (const std::exception&) {
            // The query runs it itself and reports what the engine says (or that there is no
            // memory); a statement that failed is prepared anew next time.
            statements.remove(read.text);
            return std::nullopt;
        }
    }

    std::thread m_thread;
};

ReadAhead::ReadAhead(int connections, QByteArray connectText)
    : m_held(size_t(connections))
    , m_busy(size_t(connections), false) {
    for (int i = 0; i < connections; ++i)
        m_readers.push_back(std::make_unique<Reader>(*this, i, connectText));
    wipe(connectText);
}

ReadAhead::~ReadAhead() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        dropAll();
    }
    m_changed.notify_all();
    m_readers.clear();
}

void ReadAhead::readerReady(int reader, bool ready) {
    {
        const std::lock_guard lock(m_mutex);
        m_readersReady += ready ? 1 : -1;
        // Its texts go to the others.
        m_held[size_t(reader)].clear();
        m_busy[size_t(reader)] = ready;
    }
    m_changed.notify_all();
}

void ReadAhead::dropAll() {
    for (const std::shared_ptr<Job>& job : m_sent) {
        if (job->state == Job::State::Queued)
            job->state = Job::State::TakenBack;
    }
    m_sent.clear();
    m_queue.clear();
}

void ReadAhead::send(const QList<AheadRead>& reads, quint64 stamp) {
    {
        const std::lock_guard lock(m_mutex);
        dropAll();
        m_stamp = stamp;
        for (const AheadRead& read : reads) {
            auto job = std::make_shared<Job>();
            job->read = read;
            m_sent.push_back(job);
            if (!read.thenText.isEmpty()) {
                job->then = std::make_shared<Job>();
                job->then->read.text = read.thenText;
                job->then->valuesKnown = false;
                job->then->parent = job;
                m_sent.push_back(job->then);
            }
        }
        // Those with a follow-up first: theirs is the longer way.
        for (const std::shared_ptr<Job>& job : m_sent) {
            if (job->then)
                m_queue.push_back(job);
        }
        for (const std::shared_ptr<Job>& job : m_sent) {
            if (!job->then && job->valuesKnown)
                m_queue.push_back(job);
        }
    }
    m_changed.notify_all();
}

std::deque<std::shared_ptr<ReadAhead::Job>>::iterator ReadAhead::pick(int reader) {
    const auto heldBy = [&](const QString& text, size_t other) {
        return m_held[other].contains(text);
    };
    const auto first = [&](auto&& wanted) {
        return std::find_if(m_queue.begin(), m_queue.end(), wanted);
    };
    auto job = first([&](const std::shared_ptr<Job>& queued) { return heldBy(queued->read.text, size_t(reader)); });
    if (job != m_queue.end())
        return job;
    job = first([&](const std::shared_ptr<Job>& queued) {
        for (size_t other = 0; other < m_held.size(); ++other) {
            if (heldBy(queued->read.text, other))
                return false;
        }
        return true;
    });
    if (job != m_queue.end())
        return job;
    return first([&](const std::shared_ptr<Job>& queued) {
        for (size_t other = 0; other < m_held.size(); ++other) {
            if (heldBy(queued->read.text, other) && !m_busy[other])
                return false;
        }
        return true;
    });
}

std::shared_ptr<ReadAhead::Job> ReadAhead::nextJob(int reader, bool wait, bool& stopped) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        std::erase_if(m_queue, [](const std::shared_ptr<Job>& job) { return job->state != Job::State::Queued; });
        const auto mine = pick(reader);
        if (mine != m_queue.end()) {
            std::shared_ptr<Job> job = std::move(*mine);
            m_queue.erase(mine);
            job->state = Job::State::Running;
            m_busy[size_t(reader)] = true;
            if (job->work)
                return job;
            m_held[size_t(reader)].insert(job->read.text);
            if (job->then && !job->read.thenForEachRow)
                m_held[size_t(reader)].insert(job->then->read.text);
            return job;
        }
        if (m_busy[size_t(reader)]) {
            // Others may have left a read of its texts to it, which they take now.
            m_busy[size_t(reader)] = false;
            m_changed.notify_all();
        }
        stopped = m_stopping;
        if (m_stopping || !wait)
            return nullptr;
        m_changed.wait(lock);
    }
}

void ReadAhead::queueForEachRow(const std::shared_ptr<Job>& job, const AheadResult& result, int column) {
    auto at = m_queue.begin();
    for (const QStringList& row : result.rows) {
        auto next = std::make_shared<Job>();
        next->read.text = job->then->read.text;
        next->read.values = {row.value(column)};
        m_sent.push_back(next);
        at = std::next(m_queue.insert(at, next));
    }
    job->then->state = Job::State::TakenBack;
    std::erase(m_sent, job->then);
}

std::shared_ptr<ReadAhead::Job> ReadAhead::finished(const std::shared_ptr<Job>& job,
                                                    std::optional<AheadResult> result) {
    std::shared_ptr<Job> then;
    {
        const std::lock_guard lock(m_mutex);
        if (job->then && job->then->state == Job::State::Queued) {
            // The follow-up's value, as the query's current row gives it once the read opens it.
            const int column = result ? indexOfColumn(result->columns, job->read.thenColumn) : -1;
            if (column < 0 || m_stopping) {
                job->then->state = Job::State::TakenBack;
            } else if (job->read.thenForEachRow) {
                queueForEachRow(job, *result, column);
            } else {
                job->then->read.values = {result->rows.empty() ? QString() : result->rows.front().value(column)};
                job->then->valuesKnown = true;
                job->then->state = Job::State::Running;
                then = job->then;
            }
        }
        job->result = std::move(result);
        job->state = Job::State::Done;
    }
    m_changed.notify_all();
    return then;
}

std::optional<AheadResult> ReadAhead::take(const QString& text, const QStringList& values, quint64 stamp) {
    std::unique_lock lock(m_mutex);
    if (stamp != m_stamp) {
        // Written to since they were sent: what they read may be out of date.
        dropAll();
        return std::nullopt;
    }
    for (;;) {
        const auto known = std::find_if(m_sent.begin(), m_sent.end(), [&](const std::shared_ptr<Job>& job) {
            return job->read.text == text && job->valuesKnown && job->read.values == values;
        });
        if (known != m_sent.end()) {
            const std::shared_ptr<Job> job = *known;
            if (job->state == Job::State::Running || (job->state == Job::State::Queued && allReady())) {
                m_changed.wait(lock);
                continue;
            }
            m_sent.erase(known);
            if (job->state == Job::State::Done)
                return std::move(job->result);
            // Not begun, and no reader to begin it: run here, and so is what would have followed
            // from it.
            job->state = Job::State::TakenBack;
            if (job->then && job->then->state == Job::State::Queued)
                job->then->state = Job::State::TakenBack;
            return std::nullopt;
        }
        // A follow-up of that text whose value comes with a read being read: wait for it.
        const bool followUpComing = std::any_of(m_sent.begin(), m_sent.end(), [&](const std::shared_ptr<Job>& job) {
            if (job->read.text != text || job->valuesKnown || job->state != Job::State::Queued)
                return false;
            const std::shared_ptr<Job> parent = job->parent.lock();
            return parent &&
                   (parent->state == Job::State::Running || (parent->state == Job::State::Queued && allReady()));
        });
        if (!followUpComing)
            return std::nullopt;
        m_changed.wait(lock);
    }
}

void ReadAhead::runAtOnce(const std::vector<ConnectionWork>& work, Database& own) {
    std::vector<std::shared_ptr<Job>> jobs;
    jobs.reserve(work.size());
    for (const ConnectionWork& piece : work) {
        auto job = std::make_shared<Job>();
        job->work = piece;
        jobs.push_back(std::move(job));
    }
    {
        const std::lock_guard lock(m_mutex);
        // Before the reads sent ahead: these are waited for now.
        m_queue.insert(m_queue.begin(), jobs.begin(), jobs.end());
    }
    m_changed.notify_all();
    try {
        while (const std::shared_ptr<Job> job = takeBackWork(jobs))
            job->work(own);
        settleWork(jobs);
        for (const std::shared_ptr<Job>& job : jobs) {
            if (job->failed)
                job->work(own);
        }
    } catch (...) {
        // What the readers are doing writes into what the caller is about to let go of.
        settleWork(jobs);
        throw;
    }
}

std::shared_ptr<ReadAhead::Job> ReadAhead::takeBackWork(const std::vector<std::shared_ptr<Job>>& jobs) {
    const std::lock_guard lock(m_mutex);
    for (const std::shared_ptr<Job>& job : jobs) {
        if (job->state == Job::State::Queued) {
            job->state = Job::State::TakenBack;
            return job;
        }
    }
    return nullptr;
}

void ReadAhead::settleWork(const std::vector<std::shared_ptr<Job>>& jobs) {
    std::unique_lock lock(m_mutex);
    for (const std::shared_ptr<Job>& job : jobs) {
        if (job->state == Job::State::Queued)
            job->state = Job::State::TakenBack;
    }
    m_changed.wait(lock, [&] {
        return std::none_of(jobs.begin(), jobs.end(),
                            [](const std::shared_ptr<Job>& job) { return job->state == Job::State::Running; });
    });
}

void ReadAhead::workDone(const std::shared_ptr<Job>& job, bool failed) {
    {
        const std::lock_guard lock(m_mutex);
        job->failed = failed;
        job->state = Job::State::Done;
    }
    m_changed.notify_all();
}

} // namespace platform
