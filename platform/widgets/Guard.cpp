#include "Guard.h"

#include "Error.h"
#include "Interaction.h"

#include <QAbstractButton>
#include <QAction>

namespace platform {

using namespace Qt::StringLiterals;

QString errorText(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e))
        return error->text();
    return QString::fromLocal8Bit(e.what());
}

void guarded(const std::function<void()>& code) noexcept {
    try {
        try {
            code();
        } catch (const std::exception& e) {
            showError(errorText(e));
        } catch (...) {
            showError(u"Unknown error"_s);
        }
    } catch (...) {
        // Showing the error failed as well (out of memory, a broken seam); there is nothing
        // left to tell the person, and unwinding into Qt must not happen.
    }
}

void onClick(QAbstractButton* button, std::function<void()> handler) {
    QObject::connect(button, &QAbstractButton::clicked, button, [handler = std::move(handler)]() { guarded(handler); });
}

void onTriggered(QAction* action, std::function<void()> handler) {
    QObject::connect(action, &QAction::triggered, action, [handler = std::move(handler)]() { guarded(handler); });
}

} // namespace platform
