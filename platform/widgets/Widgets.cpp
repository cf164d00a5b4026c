#include "Widgets.h"

#include "Guard.h"
#include "Interaction.h"
#include "ScrollBar.h"

#include <QApplication>
#include <QScreen>
#include <QShortcut>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <iterator>
#include <limits>

namespace platform {

namespace {

constexpr char16_t kLineSeparator = 0x2028;

// The characters each paragraph of a RichEdit ended with, kept as the state of its block.
const QString kBreaks[] = {QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\n\r"), QStringLiteral("\r")};

struct SplitText {
    QStringList lines;
    QList<int> breaks; // index into kBreaks, one per line but the last
};

SplitText splitLines(const QString& text) {
    SplitText split;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n') {
            line += c;
            continue;
        }
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        int kind = c == u'\n' ? 0 : 3;
        if (c == u'\r' && next == u'\n')
            kind = 1;
        else if (c == u'\n' && next == u'\r')
            kind = 2;
        if (kind == 1 || kind == 2)
            ++i;
        split.lines.append(line);
        split.breaks.append(kind);
        line.clear();
    }
    split.lines.append(line);
    return split;
}

} // namespace

Form::Form(QWidget* parent, Qt::WindowFlags kind)
    : QWidget(parent, kind) {}

namespace {

// The frame the window system put around a window, as last seen; none before its first showing.
QMargins frameOf(const QWidget& window) {
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

} // namespace

void Form::centreOverParent() {
    if (!parentWidget())
        return;
    const QWidget* over = parentWidget()->window();
    const QRect room = over->screen()->availableGeometry();
    // Before the first showing the window manager has not framed the window yet: the frame of
    // the window it opens over stands for its own. Centred by a frame of size 0 at its first
    // showing and by its real frame from then on, it would open half a title bar lower the
    // first time than ever after.
    QMargins frame = frameOf(*this);
    if (frame.isNull())
        frame = frameOf(*over);
    const QSize outer = size().grownBy(frame);
    QPoint topLeft = over->frameGeometry().center() - QPoint(outer.width() / 2, outer.height() / 2);
    topLeft.setX(std::clamp(topLeft.x(), room.left(), std::max(room.left(), room.right() + 1 - outer.width())));
    topLeft.setY(std::clamp(topLeft.y(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height())));
    // The client area, not the frame (move() would place the frame, and before the first showing
    // takes the place for the frame's whatever its size turns out to be).
    setGeometry(QRect(topLeft + QPoint(frame.left(), frame.top()), size()));
}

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

void PageControl::paintEvent(QPaintEvent* event) {
    if (documentMode()) {
        QTabWidget::paintEvent(event);
        return;
    }
    // As the toolkit's tab widget paints its frame, in parts: the toolkit's raster painter hands
    // each line of more than about 95 pixels that it draws as spans to its thread pool and waits
    // for it, which for the frame's long thin lines costs far more than the painting (and the
    // pool's threads are made at the first of them); under a clip whose meeting with the region
    // to paint is one rectangle it sets their pixels itself, the same pixels. The region has the
    // opaque pages cut out, so the parts are the four sides around the pages and the pages' own
    // rectangle; the style draws each pixel once, in the part it lies in.
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    option.rect = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &option, this);
    const QRect frame = option.rect;
    const QRect pages = style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this) & frame;
    QStylePainter painter(this);
    if (pages.isEmpty()) {
        painter.drawPrimitive(QStyle::PE_FrameTabWidget, option);
        return;
    }
    for (const QRect& part :
         {QRect(frame.left(), frame.top(), frame.width(), pages.top() - frame.top()),
          QRect(frame.left(), pages.bottom() + 1, frame.width(), frame.bottom() - pages.bottom()),
          QRect(frame.left(), pages.top(), pages.left() - frame.left(), pages.height()),
          QRect(pages.right() + 1, pages.top(), frame.right() - pages.right(), pages.height()), pages}) {
        if (part.isEmpty())
            continue;
        painter.save();
        painter.setClipRect(part, Qt::IntersectClip);
        painter.drawPrimitive(QStyle::PE_FrameTabWidget, option);
        painter.restore();
    }
}

void PageControl::onShow(QWidget* page, std::function<void()> handler) {
    m_onShow[page] = std::move(handler);
}

void PageControl::takeSwitchKeysIn(QWidget* window) {
    // Shortcuts of the window: the keys reach them before the focused control, which would take
    // Ctrl+PgDn as a page down of its own.
    const std::pair<QKeyCombination, int> keys[] = {
        {Qt::CTRL | Qt::Key_Tab, 1},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1},
        {Qt::CTRL | Qt::Key_PageDown, 1},
        {Qt::CTRL | Qt::Key_PageUp, -1},
    };
    for (const auto& [key, by] : keys) {
        auto* shortcut = new QShortcut(QKeySequence(key), window);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, by = by] { step(by); });
    }
}

void PageControl::step(int by) {
    if (count() < 2)
        return;
    QWidget* left = currentWidget();
    QWidget* focus = QApplication::focusWidget();
    const bool focusOnPage = left && focus && left->isAncestorOf(focus);
    setCurrentIndex((currentIndex() + by + count()) % count());
    QWidget* shown = currentWidget();
    if (!focusOnPage || shown == left)
        return;
    // The page's controls chain in their order after the page itself.
    for (QWidget* w = shown->nextInFocusChain(); w && w != shown; w = w->nextInFocusChain()) {
        if (shown->isAncestorOf(w) && w->isVisible() && w->isEnabled() && !w->focusProxy() &&
            (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

RichEdit::RichEdit(QWidget* parent)
    : QPlainTextEdit(parent) {
    // The always-shown bar is painted from its picture, and so without the toolkit's thread
    // pool. The box's own paging by the bar is told of it as it was of the bar it made itself.
    setVerticalScrollBar(new ScrollBar(Qt::Vertical, this));
    connect(verticalScrollBar(), SIGNAL(actionTriggered(int)), this, SLOT(_q_verticalScrollbarActionTriggered(int)));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this]() {
        if (!m_settingText)
            m_typedInto = true;
    });
}

QString RichEdit::text() const {
    if (!m_typedInto)
        return m_text;
    QString text;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        QString line = block.text(); // unlike toPlainText(), keeps no-break spaces as they are
        line.replace(QChar(kLineSeparator), m_newBreak);
        text += line;
        if (block.next().isValid()) {
            const int kind = block.userState();
            text += kind >= 0 && kind < int(std::size(kBreaks)) ? kBreaks[kind] : m_newBreak;
        }
    }
    return text;
}

void RichEdit::setText(const QString& text) {
    m_text = text;
    m_typedInto = false;
    const SplitText split = splitLines(text);
    int counts[std::size(kBreaks)] = {};
    for (int kind : split.breaks)
        ++counts[kind];
    m_newBreak = kBreaks[std::max_element(std::begin(counts), std::end(counts)) - std::begin(counts)];
    m_textPending = m_onlyWhenShown && !isVisible();
    if (!m_textPending)
        showText(split.lines, split.breaks);
}

void RichEdit::showText(const QStringList& lines, const QList<int>& breaks) {
    m_textPending = false;
    m_settingText = true;
    setPlainText(lines.join(u'\n'));
    QTextBlock block = document()->firstBlock();
    for (int kind : breaks) {
        if (!block.isValid())
            break;
        block.setUserState(kind);
        block = block.next();
    }
    m_settingText = false;
}

void RichEdit::showPendingText() {
    if (!m_textPending)
        return;
    const SplitText split = splitLines(m_text);
    showText(split.lines, split.breaks);
}

void RichEdit::showTextOnlyWhenShown() {
    m_onlyWhenShown = true;
}

bool RichEdit::event(QEvent* event) {
    // Typing works on the text given last, even into a hidden box. (The mouse reaches only a
    // box that is shown, and so holds it already.)
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::FocusIn:
        showPendingText();
        break;
    default:
        break;
    }
    return QPlainTextEdit::event(event);
}

void RichEdit::showEvent(QShowEvent* event) {
    showPendingText();
    QPlainTextEdit::showEvent(event);
}

void RichEdit::clear() {
    setText(QString());
}

void RichEdit::add(const QString& line) {
    const QString current = text();
    setText(current.isEmpty() ? line : current + u'\n' + line);
}

void holdAnyLength(QLineEdit* edit) {
    edit->setMaxLength(std::numeric_limits<int>::max());
}

Edit::Edit(QWidget* parent)
    : QLineEdit(parent) {
    holdAnyLength(this);
}

ComboBox::ComboBox(QWidget* parent)
    : QComboBox(parent) {
    setEditable(true);
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    holdAnyLength(lineEdit());
}

} // namespace platform
