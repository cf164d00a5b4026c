#pragma once

#include "Interaction.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace platform {
class Form;
}

namespace test {

// A login prompt that was shown.
struct PasswordRequest {
    QString dataSource;
    QString userName;
};

// A program that would have been started.
struct Launch {
    QString program;
    QStringList arguments;
};

// Stands in for the person at the screen while a test runs: keeps every message and error text
// that would have been shown, answers the login prompt, keeps the programs that would have been
// started (none is) and lets the test act on each form shown modally.
//
// Constructing one installs it; destroying it puts back the Interaction that was in force.
class TestInteraction : public platform::Interaction {
public:
    using ModalHook = std::function<void(platform::Form&)>;

    // Answers the login prompt with the test database's root password (see testPassword()).
    TestInteraction();
    ~TestInteraction() override;
    TestInteraction(const TestInteraction&) = delete;
    TestInteraction& operator=(const TestInteraction&) = delete;

    // How the next login prompts are answered: with this password, or cancelled.
    void answerPassword(const QString& password) { m_password = password; }
    void cancelLogin() { m_password.reset(); }

    // How the next question boxes are answered: "Да" (the default) or "Нет".
    void answerQuestions(bool yes) { m_answer = yes; }

    // What launch() reports back: whether the program could be started.
    void setLaunchResult(bool started) { m_launchResult = started; }

    // Runs for every form shown modally, while the form is shown (not modally): the hook may fill
    // its boxes and press its buttons. When the hook returns and the form is still shown, it is
    // hidden, as if its close box had been pressed, so that a test never waits on a form. Without
    // a hook a form is hidden at once.
    void onModal(ModalHook hook) { m_modalHook = std::move(hook); }

    const QStringList& messages() const { return m_messages; }
    const QStringList& errors() const { return m_errors; }
    const QStringList& questions() const { return m_questions; }
    const QList<PasswordRequest>& passwordRequests() const { return m_passwordRequests; }
    const QList<Launch>& launches() const { return m_launches; }
    // The object names of the forms shown modally, in order.
    const QStringList& modalForms() const { return m_modalForms; }

    // Forgets everything recorded so far; the answers and the hook stay.
    void clearRecords();

    void message(const QString& text) override;
    void error(const QString& text) override;
    bool ask(const QString& question) override;
    std::optional<QString> askPassword(const QString& dataSource, const QString& userName) override;
    void showModal(platform::Form& form) override;
    bool launch(const QString& program, const QStringList& arguments) override;

private:
    platform::Interaction* m_previous;
    std::optional<QString> m_password;
    bool m_launchResult = true;
    bool m_answer = true;
    ModalHook m_modalHook;

    QStringList m_messages;
    QStringList m_errors;
    QStringList m_questions;
    QList<PasswordRequest> m_passwordRequests;
    QList<Launch> m_launches;
    QStringList m_modalForms;
};

} // namespace test
