/*
 * Ties a source to one query at a time and passes the query's notices to the handlers. A switch
 * detaches from the old query before attaching to the new one, and queryChanged comes last.
 */
#include "DataSource.h"

#include "Query.h"

namespace platform {

DataSource::DataSource(const QString& name, QObject* parent)
    : QObject(parent) {
    setObjectName(name);
}

DataSource::~DataSource() {
    if (m_query)
        m_query->detach(this);
}

void DataSource::setQuery(Query* query) {
    if (m_query == query)
        return;
    if (m_query)
        m_query->detach(this);
    m_query = query;
    if (m_query)
        m_query->attach(this);
    emit queryChanged();
}

void DataSource::dataChanged(const QString& field) {
    if (m_onDataChange)
        m_onDataChange(*this, field);
}

bool DataSource::currentRowRead() {
    if (!m_onCurrentRowRead)
        return false;
    m_onCurrentRowRead();
    return true;
}

// The query itself is going, so the pointer is dropped without a detach.
void DataSource::queryDestroyed() {
    m_query = nullptr;
    emit queryChanged();
}

} // namespace platform
