#pragma once

#include "Records.h"
#include "SearchIndex.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace platform {
class Database;
}

// A tool window of the main window that lists records: Enter or a double-click on a row takes
// the main window to the record the row names, as clicks there would; a line under the list
// says what the window found, or why a record could not be reached.
class RecordListWindow : public QWidget {
    Q_OBJECT
public:
    RecordListWindow(const QString& name, const QStringList& columns, QWidget* mainWindow);

    QTreeWidget* list() const { return m_list; }
    QLabel* status() const { return m_status; }

    // Takes the main window to the record of a row.
    void goTo(QTreeWidgetItem* row);

protected:
    // A row of the list; marked rows stand out.
    QTreeWidgetItem* addRow(const QStringList& cells, const RecordRef& record, bool marked = false);
    void clearRows();
    // Puts the window, when it is not shown yet, over the right half of the main window.
    void placeBesideMainWindow();
    // Shows the window over the main window, the keyboard in the list on its first row.
    void showWithListFocused();
    QVBoxLayout* layout() const { return m_layout; }

private:
    QVBoxLayout* m_layout;
    QTreeWidget* m_list;
    QLabel* m_status;
};

// "Поиск": one line box, and below it the records whose searched fields hold its text, as
// the person types.
class SearchWindow : public RecordListWindow {
    Q_OBJECT
public:
    explicit SearchWindow(platform::Database& database, QWidget* mainWindow);

    QLineEdit* line() const { return m_line; }
    // Most rows listed; a line tells how many more were found.
    static constexpr int kMostRows = 500;
    // The pause after a key before the search runs, so that a fast typist's keys make one search.
    static constexpr int kPauseMs = 20;

    // Shows the window over the main window with its line box ready for typing.
    void showForTyping();
    // Runs the search for the text in the box now.
    void search();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The index, read again when this program has written since it was read.
    void ensureIndex();

    platform::Database& m_database;
    QLineEdit* m_line;
    QTimer m_pause;
    SearchIndex m_index;
    quint64 m_indexedAt = 0;
};

// "Порты хаба NAME": the ports of one hub and the machines on them.
class HubPortsWindow : public RecordListWindow {
    Q_OBJECT
public:
    explicit HubPortsWindow(QWidget* mainWindow);

    // Lists the ports of the hub, reading its machines on a query of the window's own.
    void showHub(platform::Database& database, const QString& hubName, const QString& numberPorts);
};

// "Проверка инвентаря": every contradiction of the inventory, one row each.
class CheckWindow : public RecordListWindow {
    Q_OBJECT
public:
    explicit CheckWindow(QWidget* mainWindow);

    void check(platform::Database& database);
};
