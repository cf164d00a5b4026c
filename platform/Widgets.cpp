/*
 * Builds the platform's windows, buttons, tabs and text editor on Qt widgets. Page handlers are
 * looked up by page widget and run through guarded() when the current tab changes. The editor
 * holds its text twice, as the string last set and as the Qt document, and m_typedInto decides
 * which of them text() answers from.
 */
#include "Widgets.h"

#include "Guard.h"
#include "Interaction.h"

#include <QTextDocument>

namespace platform {

namespace {

constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kParagraphSeparator = 0x2029;

} // namespace

Form::Form(QWidget* parent)
    : QWidget(parent, Qt::Window) {}

void Form::setClientSize(int width, int height) {
    setFixedSize(width, height);
}

void Form::showModal() {
    platform::showModal(*this);
}

void Form::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit hidden();
}

SpeedButton::SpeedButton(const QString& caption, QWidget* parent)
    : QToolButton(parent) {
    setText(caption);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void SpeedButton::onClick(std::function<void()> handler) {
    platform::onClick(this, std::move(handler));
}

PageControl::PageControl(QWidget* parent)
    : QTabWidget(parent) {
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        // Adding the first page makes it current before addPage returns, so a handler registered
        // afterwards misses that change.
        const auto found = m_onShow.find(widget(index));
        if (found != m_onShow.end())
            guarded(found->second);
    });
}

QWidget* PageControl::addPage(const QString& caption) {
    auto* page = new QWidget;
    addTab(page, caption);
    return page;
}

void PageControl::onShow(QWidget* page, std::function<void()> handler) {
    m_onShow[page] = std::move(handler);
}

RichEdit::RichEdit(QWidget* parent)
    : QPlainTextEdit(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(this, &QPlainTextEdit::textChanged, this, [this]() {
        if (!m_settingText)
            m_typedInto = true;
    });
}

QString RichEdit::text() const {
    // Until an edit, the string comes back exactly as it was set.
    if (!m_typedInto)
        return m_text;
    // toPlainText would turn both separators into line feeds; the raw text keeps them apart, so
    // "a\rb\nc" survives typing elsewhere in it.
    QString raw = document()->toRawText();
    raw.replace(QChar(kParagraphSeparator), QChar(u'\n'));
    raw.replace(QChar(kLineSeparator), QChar(u'\r'));
    return raw;
}

void RichEdit::setText(const QString& text) {
    m_text = text;
    m_typedInto = false;
    // A carriage return is shown as a line break inside its paragraph, which the document keeps
    // as a character of its own; a line feed starts a new paragraph.
    QString shown = text;
    shown.replace(QChar(u'\r'), QChar(kLineSeparator));
    // setPlainText emits textChanged before it returns; without this flag, text set by the program
    // would count as typed.
    m_settingText = true;
    setPlainText(shown);
    m_settingText = false;
}

void RichEdit::clear() {
    setText(QString());
}

void RichEdit::add(const QString& line) {
    const QString current = text();
    setText(current.isEmpty() ? line : current + u'\n' + line);
}

} // namespace platform
