#include "MessageBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>

namespace platform {

namespace {

// The longest line shown in one piece, and how far back from its end a piece looks for a blank
// to end at, so that prose breaks between words.
constexpr qsizetype kPieceLength = 500;
constexpr qsizetype kPieceSlack = 100;
// The widest a text runs before it wraps, and the room the box keeps beside and below it.
constexpr int kWidestText = 640;
constexpr int kNarrowestText = 160;
constexpr int kRoomAround = 120;
constexpr int kRoomBelow = 160;

// The length of the line break that starts at i: 2 for "\r\n" and "\n\r", 1 for a lone "\n" or
// "\r" (and the paragraph separator, which a text box also breaks at), 0 for none.
qsizetype breakLength(const QString& text, qsizetype i) {
    const QChar c = text.at(i);
    if (c == QChar::ParagraphSeparator)
        return 1;
    if (c != u'\n' && c != u'\r')
        return 0;
    const bool pair =
        i + 1 < text.size() && (text.at(i + 1) == u'\n' || text.at(i + 1) == u'\r') && text.at(i + 1) != c;
    return pair ? 2 : 1;
}

// Where a piece that has run from `start` to `end` (kPieceLength characters) ends: after the last
// blank near its end, else at `end`, never between the halves of a surrogate pair.
qsizetype pieceEnd(const QString& text, qsizetype start, qsizetype end) {
    for (qsizetype j = end; j > std::max(start + 1, end - kPieceSlack); --j) {
        if (text.at(j - 1) == u' ')
            return j;
    }
    return text.at(end).isLowSurrogate() ? end - 1 : end;
}

// How many lines a shown line takes at a width, wrapped as the text view wraps it.
int wrappedLines(const QString& line, const QFont& font, int width) {
    QTextLayout layout(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine textLine = layout.createLine(); textLine.isValid(); textLine = layout.createLine()) {
        textLine.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return std::max(lines, 1);
}

} // namespace

MessageText::MessageText(const QString& text, QWidget* parent)
    : QPlainTextEdit(parent)
    , m_text(text) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::Window));
    setPalette(colours);

    QString shown;
    shown.reserve(text.size());
    m_lineStarts.append(0);
    qsizetype lineStart = 0;
    qsizetype i = 0;
    const auto endLine = [&](qsizetype end, qsizetype next) {
        shown += QStringView(text).mid(lineStart, end - lineStart);
        shown += u'\n';
        lineStart = next;
        m_lineStarts.append(next);
    };
    while (i < text.size()) {
        if (const qsizetype length = breakLength(text, i)) {
            endLine(i, i + length);
            i += length;
        } else if (i - lineStart >= kPieceLength) {
            i = pieceEnd(text, lineStart, i);
            endLine(i, i);
        } else {
            ++i;
        }
    }
    shown += QStringView(text).mid(lineStart);
    setPlainText(shown);
}

qsizetype MessageText::textPosition(int shownPosition) const {
    const QTextBlock block = document()->findBlock(shownPosition);
    if (!block.isValid())
        return m_text.size();
    const qsizetype start = m_lineStarts.value(block.blockNumber(), m_text.size());
    return std::min(start + (shownPosition - block.position()), m_text.size());
}

QMimeData* MessageText::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    const qsizetype from = textPosition(cursor.selectionStart());
    const qsizetype to = textPosition(cursor.selectionEnd());
    auto* data = new QMimeData;
    data->setText(m_text.mid(from, to - from));
    return data;
}

MessageBox::MessageBox(Kind kind, const QString& text, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QApplication::applicationName());
    auto* layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    int textColumn = 0;
    if (kind == Kind::Error) {
        auto* icon = new QLabel(this);
        const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(side, side));
        layout->addWidget(icon, 0, 0, Qt::AlignTop);
        textColumn = 1;
    }
    m_text = new MessageText(text, this);
    layout->addWidget(m_text, 0, textColumn);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons, 1, 0, 1, textColumn + 1);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    ok->setFocus();

    // As wide as the widest line up to a limit, as high as the wrapped lines up to the screen's
    // height; a longer text scrolls. Only the lines up to that height are measured.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen->availableGeometry();
    const int widest = std::min(kWidestText, room.width() - kRoomAround);
    const int highest = room.height() - kRoomBelow;
    const QFontMetrics metrics = m_text->fontMetrics();
    const int margins = 2 * int(m_text->document()->documentMargin()) + 2 * m_text->frameWidth();
    int width = kNarrowestText;
    int lines = 0;
    QTextBlock block = m_text->document()->firstBlock();
    for (int n = 0; block.isValid() && n * metrics.lineSpacing() < highest; block = block.next(), ++n)
        width = std::max(width, metrics.horizontalAdvance(block.text()) + metrics.averageCharWidth());
    width = std::min(width, widest);
    bool scrolls = false;
    for (block = m_text->document()->firstBlock(); block.isValid(); block = block.next()) {
        lines += wrappedLines(block.text(), m_text->font(), width);
        if (lines * metrics.lineSpacing() > highest) {
            scrolls = true;
            break;
        }
    }
    const int height = std::min(lines * metrics.lineSpacing(), highest);
    const int scrollBar = scrolls ? m_text->verticalScrollBar()->sizeHint().width() : 0;
    m_text->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_text->setFixedSize(width + margins + scrollBar, height + margins);
}

} // namespace platform
