/*
 * Calls made through the current Interaction are appended to lists and answered at once from
 * stored values. Only showModal hands control back to the test, through its hook, before it
 * returns.
 */
#include "TestInteraction.h"

#include "TestDatabase.h"
#include "Widgets.h"

#include <QCoreApplication>
#include <QPointer>

namespace test {

TestInteraction::TestInteraction()
    : m_previous(&platform::Interaction::current())
    , m_password(testPassword()) {
    // Must follow the read of m_previous: once this object is installed, current() would no longer
    // give the one to put back.
    platform::Interaction::install(this);
}

TestInteraction::~TestInteraction() {
    // Nested instances must go in reverse order of construction, or an outer one's pointer is put
    // back too late.
    platform::Interaction::install(m_previous);
}

void TestInteraction::clearRecords() {
    m_messages.clear();
    m_errors.clear();
    m_questions.clear();
    m_passwordRequests.clear();
    m_launches.clear();
    m_modalForms.clear();
}

void TestInteraction::message(const QString& text) {
    m_messages.append(text);
}

void TestInteraction::error(const QString& text) {
    m_errors.append(text);
}

bool TestInteraction::ask(const QString& question) {
    m_questions.append(question);
    return m_answer;
}

std::optional<QString> TestInteraction::askPassword(const QString& dataSource, const QString& userName) {
    m_passwordRequests.append({dataSource, userName});
    return m_password;
}

void TestInteraction::showModal(platform::Form& form) {
    m_modalForms.append(form.objectName());
    // Turns null if the hook deletes the form, so the guard's destructor skips it.
    QPointer<platform::Form> shown(&form);
    // Whatever the hook does, even when it throws, the form does not stay shown.
    struct HideAfterwards {
        QPointer<platform::Form>& form;
        ~HideAfterwards() {
            if (form && form->isVisible())
                form->hide();
        }
    } hideAfterwards{shown};

    form.show();
    // No nested event loop runs here, so events already posted are delivered before the hook acts.
    QCoreApplication::sendPostedEvents();
    // A copy: the hook may set another one while it runs.
    const ModalHook hook = m_modalHook;
    // Calling an empty std::function would throw std::bad_function_call.
    if (hook)
        hook(form);
}

bool TestInteraction::launch(const QString& program, const QStringList& arguments) {
    m_launches.append({program, arguments});
    return m_launchResult;
}

} // namespace test
