#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <map>

namespace platform {

// Puts a control at a fixed place and size inside its parent: forms are laid out in pixels and
// nothing moves or stretches when a window is resized.
template <class W> W* place(W* widget, int left, int top, int width, int height) {
    widget->setGeometry(left, top, width, height);
    return widget;
}

// A label, edit box or check box placed at left, top in its natural size.
template <class W> W* placeAt(W* widget, int left, int top) {
    widget->adjustSize();
    widget->move(left, top);
    return widget;
}

// A top-level window of fixed layout. Editors are shown modally through the Interaction seam
// and end their modal run by hiding (close()).
class Form : public QWidget {
    Q_OBJECT
public:
    // A form with a parent window is a dialog of it (Qt::Dialog): a transient window that the
    // window manager keeps above it and gives no task-bar entry of its own.
    explicit Form(QWidget* parent = nullptr, Qt::WindowFlags kind = Qt::Window);

    // Puts the form centred over its parent window, within the screen.
    void centreOverParent();

    // Outer size as given for the window; the client area is what the frame leaves of it.
    void setClientSize(int width, int height);

    // Shows the form modally and returns when it is hidden again.
    void showModal();

signals:
    void hidden();

protected:
    void hideEvent(QHideEvent* event) override;
};

// A button that never takes the keyboard focus, so the grid the person works in keeps it.
class SpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit SpeedButton(const QString& caption, QWidget* parent);

    // The click handler runs through the guard.
    void onClick(std::function<void()> handler);
};

// Tabs that tell, each time a page becomes the active one, that it is shown.
class PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent);

    QWidget* addPage(const QString& caption);
    // The handler runs through the guard each time the page becomes the active tab.
    void onShow(QWidget* page, std::function<void()> handler);
    // Ctrl+Tab and Ctrl+PgDn show the next tab, Ctrl+Shift+Tab and Ctrl+PgUp the previous one
    // (round from the last to the first), wherever the focus is in the window, a grid included.
    // A focus on the page left goes to the first control of the page shown.
    void takeSwitchKeysIn(QWidget* window);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void step(int by);

    std::map<QWidget*, std::function<void()>> m_onShow;
};

// A multi-line plain-text box; Tab and Shift+Tab move the focus on, as in every other box (a tab
// character can still be pasted). It gives back exactly the text it was given, carriage returns,
// no-break spaces and all; QPlainTextEdit alone would turn every "\r" into a line break of its
// own and read "\n" back for each. Each of "\r\n", "\n\r", "\n" and "\r" shows as one line
// break. While the person has not typed into the box, text() is the very text last set; after
// typing, every line break that was there keeps its characters, and a new one is written the way
// most breaks of the text were ("\n" in a text that had none).
class RichEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit RichEdit(QWidget* parent);

    QString text() const;
    void setText(const QString& text);
    void clear();
    // Appends one line: the text itself when the box is empty, else after a line break.
    void add(const QString& line);

    // From now on, a text given while the box is hidden is kept (text() gives it) and put into
    // the box only when it is shown or typed into: a box on a page that is not open is not laid
    // out anew at each change. Until then document() holds the text put into it last.
    void showTextOnlyWhenShown();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showText(const QStringList& lines, const QList<int>& breaks);
    void showPendingText();

    QString m_text;
    QString m_newBreak = QStringLiteral("\n");
    bool m_typedInto = false;
    bool m_settingText = false;
    bool m_onlyWhenShown = false;
    bool m_textPending = false;
};

// A single-line box that holds a text of any length as given: QLineEdit alone cuts what it is
// given at 32,767 characters, and a stored value opened and saved unchanged would come back cut.
class Edit : public QLineEdit {
    Q_OBJECT
public:
    explicit Edit(QWidget* parent = nullptr);
};

// Lets a line edit hold a text of any length.
void holdAnyLength(QLineEdit* edit);

// An editable combo box that takes what is typed as it is typed: no completion from its items
// (QComboBox would complete, ignoring case, so that "hub" became "hub-10"), no typed text added
// to its items, and no length limit.
class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent = nullptr);
};

} // namespace platform
