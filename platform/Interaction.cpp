#include "Interaction.h"

#include "LoginDialog.h"
#include "Widgets.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QProcess>

namespace platform {

namespace {

Interaction* installed = nullptr;

QString windowTitle() {
    return QApplication::applicationName();
}

// A box with one OK button that shows the text as it is: the texts carry stored values, and a
// value that looks like markup is not formatted.
void showBox(QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, windowTitle(), text, QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

Interaction::~Interaction() = default;

void Interaction::message(const QString& text) {
    showBox(QMessageBox::NoIcon, text);
}

void Interaction::error(const QString& text) {
    showBox(QMessageBox::Critical, text);
}

std::optional<QString> Interaction::askPassword(const QString& dataSource, const QString& userName) {
    LoginDialog dialog(dataSource, userName, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QString password = dialog.password();
    dialog.forgetPassword();
    return password;
}

void Interaction::showModal(Form& form) {
    QEventLoop loop;
    const auto ended = QObject::connect(&form, &Form::hidden, &loop, &QEventLoop::quit);
    form.setWindowModality(Qt::ApplicationModal);
    form.show();
    form.raise();
    form.activateWindow();
    if (form.isVisible())
        loop.exec(QEventLoop::DialogExec);
    QObject::disconnect(ended);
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
    return process.startDetached();
}

Interaction& Interaction::current() {
    static Interaction standard;
    return installed ? *installed : standard;
}

void Interaction::install(Interaction* interaction) {
    installed = interaction;
    PasswordProvider::install(&current());
}

void showMessage(const QString& text) {
    Interaction::current().message(text);
}

void showError(const QString& text) {
    Interaction::current().error(text);
}

void showModal(Form& form) {
    Interaction::current().showModal(form);
}

bool launchProgram(const QString& program, const QStringList& arguments) {
    return Interaction::current().launch(program, arguments);
}

} // namespace platform
