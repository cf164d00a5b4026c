#pragma once

#include "PasswordProvider.h"

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace platform {

class Form;

// Everything the program shows to or asks of the person at the screen, and every program it
// starts, passes through the installed Interaction. The default one uses plain Qt dialogs and
// QProcess; a test installs its own to read what would have been shown and to answer prompts.
// The Interaction in force is also the password provider of the connections: its login prompt.
class Interaction : public PasswordProvider {
public:
    ~Interaction() override;

    // The plain message box with one OK button.
    virtual void message(const QString& text);
    // The standard error box for an error that ended a handler.
    virtual void error(const QString& text);
    // A question box with the buttons "Да" and "Нет": true when the person answers "Да".
    virtual bool ask(const QString& question);
    // The login prompt: returns the password, or nothing when the person cancels.
    std::optional<QString> askPassword(const QString& dataSource, const QString& userName) override;
    // Shows a form modally and returns when it is hidden again.
    virtual void showModal(Form& form);
    // Starts a program directly (no shell) without waiting for it; false when it cannot start.
    virtual bool launch(const QString& program, const QStringList& arguments);

    // The Interaction in force. Installing one makes it the password provider as well;
    // installing nullptr restores the default one.
    static Interaction& current();
    static void install(Interaction* interaction);
};

// Shorthands for the calls above on the current Interaction.
void showMessage(const QString& text);
void showError(const QString& text);
bool askYesNo(const QString& question);
void showModal(Form& form);
bool launchProgram(const QString& program, const QStringList& arguments);

} // namespace platform
