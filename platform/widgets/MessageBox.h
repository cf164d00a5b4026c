#pragma once

#include <QDialog>
#include <QList>
#include <QPlainTextEdit>

namespace platform {

// The text of a message box: read-only, the whole of it selectable and copied exactly as given
// (carriage returns included), shown as written (a text that looks like markup is not
// formatted). Each of "\r\n", "\n\r", "\n" and "\r" shows as one line break. A very long line
// shows in pieces of a few hundred characters, so that a text of many megabytes is laid out at
// once rather than in minutes; the pieces join again when copied.
class MessageText : public QPlainTextEdit {
    Q_OBJECT
public:
    MessageText(const QString& text, QWidget* parent);

    const QString& text() const { return m_text; }
    // The lines as shown, the long ones in their pieces.
    int shownLines() const { return int(m_lineStarts.size()); }

protected:
    QMimeData* createMimeDataFromSelection() const override;

private:
    // Where a place of the shown text lies in the text as given.
    qsizetype textPosition(int shownPosition) const;

    QString m_text;
    // For each shown line, where it starts in m_text.
    QList<qsizetype> m_lineStarts;
};

// The plain message box and the error box, with one OK button. It never outgrows the screen: a
// longer text scrolls. It opens centred over its parent window, as a dialog of it.
class MessageBox : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Message, Error };

    MessageBox(Kind kind, const QString& text, QWidget* parent);

    MessageText* textView() const { return m_text; }

private:
    MessageText* m_text;
};

} // namespace platform
