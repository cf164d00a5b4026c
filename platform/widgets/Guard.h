#pragma once

#include <QString>
#include <functional>

class QAbstractButton;
class QAction;

namespace platform {

// Runs program code entered from the toolkit (a click, a tab shown, a row selected, a menu
// item, a cell edited). An exception ends the code, the standard error box shows its text and
// the program goes on; nothing ever propagates into a Qt frame.
void guarded(const std::function<void()>& code) noexcept;

// The text an exception would show in the error box.
QString errorText(const std::exception& e);

// Connects toolkit signals to guarded program code.
void onClick(QAbstractButton* button, std::function<void()> handler);
void onTriggered(QAction* action, std::function<void()> handler);

} // namespace platform
