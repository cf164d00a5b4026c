#pragma once

#include "ChangeHistory.h"

#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Журнал изменений": the inventory's changes, newest first, a filter box over any of their
// texts, the rows of the selected change before and after, and "Отменить изменение".
//
// It reads the log a page at a time, the newest page when it is shown and the next when the
// list is scrolled to its end, so that it opens at once however long the log is; each showing
// reads it anew, with what other copies of the program logged since. On an inventory without
// the log it says that history is off and how to turn it on.
class HistoryWindow : public QWidget {
    Q_OBJECT
public:
    // `undo` undoes a change as the main window does, asking first; true when it was undone.
    using Undo = std::function<bool(const changelog::Entry&)>;
    HistoryWindow(changelog::ChangeLog& log, Undo undo, QWidget* mainWindow);

    // Entries read at a time.
    static constexpr int kPageSize = 200;
    // The pause after a key in the filter box before the log is read, so that a word typed
    // makes one reading.
    static constexpr int kPauseMs = 150;

    // What the window and the undo say on an inventory without the log.
    static QString historyOffText();

    QLineEdit* filter() const { return m_filter; }
    QTreeWidget* list() const { return m_list; }
    QTreeWidget* rows() const { return m_rows; }
    QPushButton* undoButton() const { return m_undo; }
    QLabel* status() const { return m_status; }

    // Shows the window over the main window with the newest changes.
    void showNewest();
    // Reads the log again from its newest entry, for the filter in the box now.
    void reload();
    // Reads the next page, when there is one.
    void readMore();
    // The id of the selected change; empty when none is.
    QString selectedId() const;
    // Selects the change with the id; false when the list does not show it.
    bool select(const QString& id);

private:
    void appendPage();
    void showRowsOf(QTreeWidgetItem* entry);
    // Undoes the selected change, then lists the log anew with the undo on top.
    void undoSelected();

    changelog::ChangeLog& m_log;
    Undo m_undoChange;
    QLineEdit* m_filter;
    QTreeWidget* m_list;
    QTreeWidget* m_rows;
    QPushButton* m_undo;
    QLabel* m_status;
    QTimer m_pause;
    // The id of the oldest entry listed, where the next page starts; empty once the last page
    // was read.
    QString m_oldestListed;
    bool m_moreToRead = false;
};
