// The menu "Журнал": the change log's window and the undo of a change.

#include "ChangeHistory.h"
#include "Guard.h"
#include "HistoryWindow.h"
#include "Interaction.h"
#include "pk.h"

#include <QKeySequence>

using namespace Qt::StringLiterals;

// Builds the menu and ties its two entries to historyClick and undoLastClick.
void TForm1::makeHistoryMenu() {
    m_historyMenu = MainMenu1->addMenu(u"Журнал"_s);
    m_historyMenu->setObjectName(u"HistoryMenu"_s);
    QAction* log = m_historyMenu->addAction(u"Журнал изменений…"_s);
    log->setObjectName(u"HistoryAction"_s);
    log->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    log->setShortcutContext(Qt::WindowShortcut);
    QAction* undoLast = m_historyMenu->addAction(u"Отменить последнее изменение"_s);
    undoLast->setObjectName(u"UndoLastAction"_s);
    platform::onTriggered(log, [this] { historyClick(); });
    platform::onTriggered(undoLast, [this] { undoLastClick(); });
}

void TForm1::historyClick() {
    if (!m_dm || !m_dm->connected())
        return;
    if (!m_historyWindow) {
        // The window gets undoChange as a callback, so an undo started there asks, reports and
        // reopens lists just as the menu entry does. The result tells it whether the change was
        // undone.
        m_historyWindow = new HistoryWindow(
            m_dm->changeLog(), [this](const changelog::Entry& change) { return undoChange(change); }, this);
    }
    m_historyWindow->showNewest();
}

void TForm1::undoLastClick() {
    if (!m_dm || !m_dm->connected())
        return;
    changelog::ChangeLog& log = m_dm->changeLog();
    // The log may have been added since the program started (orvella-setup upgrade).
    log.forget();
    if (!log.present()) {
        platform::showMessage(HistoryWindow::historyOffText());
        return;
    }
    // The search is limited to this run's session, so changes recorded by other sessions are not
    // offered here.
    const std::optional<changelog::Entry> last =
        changelog::History(log).lastOfSession(changelog::Identity::ofThisRun().sessionId);
    if (!last) {
        platform::showMessage(u"В этом сеансе нет изменений, которые можно отменить."_s);
        return;
    }
    // undoChange stands first so that it runs whether or not the window exists. The log is
    // reloaded only after a completed undo and while the window is visible.
    if (undoChange(*last) && m_historyWindow && m_historyWindow->isVisible())
        m_historyWindow->reload();
}

// Returns true only when the change was undone. A declined question and a refused undo both give
// false; the refusal is shown here, so callers need not report it.
bool TForm1::undoChange(const changelog::Entry& change) {
    // One arg call with all four values fills the places in a single pass, so a "%2" inside a
    // record's name stays plain text.
    const QString question = u"Отменить изменение «%1» (%2, %3, %4)?"_s.arg(
        change.action, change.record, changelog::shownTime(change.changedAt), change.who());
    if (!platform::askYesNo(question))
        return false;
    const changelog::UndoResult undone = changelog::undo(m_dm->changeLog(), *m_dm->Q, change);
    if (!undone.done) {
        platform::showMessage(undone.refusal);
        return false;
    }
    reopenListsOf(undone.tables);
    return true;
}

// The set has no order of its own, so the array supplies it. After an undo touching db_users and
// db_machine, Query2 is reopened before Query4.
void TForm1::reopenListsOf(const QSet<QString>& tables) {
    // Masters first: reopening one runs the cascade of the lists that follow it.
    const std::pair<const char*, platform::Query*> lists[] = {
        {"db_working_group", m_dm->Query1},
        {"db_net_hub", m_dm->Query3},
        {"db_machine", m_dm->Query2},
        {"db_users", m_dm->Query4},
        {"db_local_users_allow", m_dm->Query5},
        {"db_local_users_deny", m_dm->Query6},
        {"db_net_users_allow", m_dm->Query7},
        {"db_net_users_deny", m_dm->Query8},
        {"db_group", m_dm->Query9},
        {"db_group_and_users", m_dm->Query10},
        {"db_shares", m_dm->Query11},
        {"db_share_permit", m_dm->Query12},
    };
    for (const auto& [table, list] : lists) {
        // A list that is not open is skipped, so an undo does not open it. A table name missing
        // from the array has no effect.
        if (tables.contains(QLatin1String(table)) && list->active())
            TDM::reopen(list);
    }
}
