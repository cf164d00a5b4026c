/*
 * Routes message boxes, questions, login prompts, modal forms and program starts through one
 * replaceable object. The free functions at the end look up Interaction::current() on each call
 * and forward to its virtual methods. The default methods block in a nested event loop until the
 * person is done, except launch(), which returns at once. install() swaps the object and registers
 * it for login prompts too.
 */
#include "Interaction.h"

#include "LoginDialog.h"
#include "MessageBox.h"
#include "Widgets.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

namespace platform {

namespace {

// Not owned: an installed object must stay alive until another one, or nullptr, replaces it. Null
// means the default.
Interaction* installed = nullptr;

// The window a box belongs to: the editor shown modally, else the program's main window (the
// form shown that belongs to no other window). Boxes open centred over it, as its dialogs.
QWidget* boxParent() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<Form*>(window) && !window->parentWidget() && window->isVisible())
            return window;
    }
    // This can be null when no window is active; the box then opens without a parent.
    return QApplication::activeWindow();
}

void showBox(MessageBox::Kind kind, const QString& text) {
    MessageBox box(kind, text, boxParent());
    box.exec();
}

} // namespace

Interaction::~Interaction() = default;

void Interaction::message(const QString& text) {
    showBox(MessageBox::Kind::Message, text);
}

void Interaction::error(const QString& text) {
    showBox(MessageBox::Kind::Error, text);
}

bool Interaction::ask(const QString& question) {
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), question, QMessageBox::NoButton,
                    boxParent());
    QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    // Enter answers yes; Escape or closing the box counts as no.
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

std::optional<QString> Interaction::askPassword(const QString& dataSource, const QString& userName) {
    LoginDialog dialog(dataSource, userName, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Read first, since forgetPassword() empties the field.
    QString password = dialog.password();
    dialog.forgetPassword();
    return password;
}

void Interaction::showModal(Form& form) {
    QEventLoop loop;
    const auto ended = QObject::connect(&form, &Form::hidden, &loop, &QEventLoop::quit);
    form.setWindowModality(Qt::ApplicationModal);
    form.centreOverParent();
    form.show();
    form.raise();
    form.activateWindow();
    // A form that hid itself during show() has already sent its signal, and quitting a loop that
    // is not running does nothing, so exec() would wait forever.
    if (form.isVisible())
        loop.exec(QEventLoop::DialogExec);
    QObject::disconnect(ended);
    // The form is used after the loop, so it has to be hidden, not deleted, to end the call.
    // Resetting the modality lets it be shown later without blocking other windows.
    form.setWindowModality(Qt::NonModal);
}

bool Interaction::launch(const QString& program, const QStringList& arguments) {
    // A process object with its streams on the null device: the static startDetached would hand
    // the new program our own output pipes.
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // The detached program does not depend on the local process object, which is destroyed on
    // return.
    return process.startDetached();
}

Interaction& Interaction::current() {
    static Interaction standard;
    return installed ? *installed : standard;
}

void Interaction::install(Interaction* interaction) {
    installed = interaction;
    // Passing current() instead of the argument turns nullptr into the default object; `installed`
    // must be set before it is called.
    PasswordProvider::install(&current());
}

void showMessage(const QString& text) {
    Interaction::current().message(text);
}

void showError(const QString& text) {
    Interaction::current().error(text);
}

bool askYesNo(const QString& question) {
    return Interaction::current().ask(question);
}

void showModal(Form& form) {
    Interaction::current().showModal(form);
}

bool launchProgram(const QString& program, const QStringList& arguments) {
    return Interaction::current().launch(program, arguments);
}

} // namespace platform
