#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace platform {

class Query;

// Links one query to its grids and to a data-change handler. The handler runs synchronously,
// inside the call that changed the data, when the query opens, is refreshed, moves its current
// row or changes a field of it; closing the query runs nothing. The field is empty when the
// whole row or result changed.
class DataSource : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(DataSource& source, const QString& field)>;

    explicit DataSource(const QString& name, QObject* parent = nullptr);
    ~DataSource() override;

    void setQuery(Query* query);
    Query* query() const { return m_query; }

    void setOnDataChange(Handler handler) { m_onDataChange = std::move(handler); }
    // Runs when the query has read its new current row (it opened, was refreshed or moved), before
    // its grids and the data-change handler hear of it: the place to send ahead the reads that
    // the handler is about to make (Database::sendAhead), so that they travel together. It must
    // not change the query or anything the handler reads.
    void setOnCurrentRowRead(std::function<void()> handler) { m_onCurrentRowRead = std::move(handler); }

signals:
    // The source now shows another query (or none).
    void queryChanged();

private:
    // Called by the query: its data changed (runs the handler), or it is gone.
    friend class Query;
    void dataChanged(const QString& field);
    // Whether it has a handler for it.
    bool currentRowRead();
    void queryDestroyed();

    Query* m_query = nullptr;
    Handler m_onDataChange;
    std::function<void()> m_onCurrentRowRead;
};

} // namespace platform
