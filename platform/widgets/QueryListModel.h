#pragma once

#include <QAbstractListModel>
#include <QPointer>

class QComboBox;

namespace platform {

class Query;

// The rows of a query in one column as the list of a choice box, read as they are shown. Filled,
// it offers the rows the query read as it opened (offerFirstRows), so that a box opens as fast
// over a long list as over a short one, and without asking the engine for the number of rows.
// When the box's list drops down, it offers every row at once (the number is asked for then),
// so that End reaches the last one; the list lays out rows of one height and so reads only the
// values it shows. A query that starts anew empties the list.
class QueryListModel : public QAbstractListModel {
public:
    // Becomes the model of `choice`'s list, owned by the box.
    QueryListModel(QComboBox* choice, Query* query, QString column);

    Query* query() const { return m_query; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The rows the query read as it opened, as the box shows them before its list drops down.
    void offerFirstRows();
    int rowsOffered() const { return m_offered; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // A row's value of a column as a view shows it (see shownValue).
    QString valueAt(int row, const QString& column) const;

private:
    void offerUpTo(int rows);

    QPointer<Query> m_query;
    QString m_column;
    int m_offered = 0;
};

} // namespace platform
