#pragma once

#include <QPixmap>
#include <QScrollBar>
#include <QStyle>

class QStyleOptionSlider;

namespace platform {

// A scroll bar painted from a picture of itself while it looks as it did. Each time a grid's list
// is read anew the grid is laid out again, and the toolkit then repaints both scroll bars even
// when they show what they showed; drawing a tall one anew costs about as much as a screen of
// cells. The picture is painted so that the toolkit's painter keeps all of the work on the thread
// that paints (see ScrollBar.cpp). Under the pointer, while held, or in a style whose bars fade in
// and out, the bar paints as the toolkit's bar does.
class ScrollBar : public QScrollBar {
public:
    ScrollBar(Qt::Orientation orientation, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Everything of the bar that its picture shows: where its handle is, rather than the range
    // and value that put it there, so that lists of 10,002 and 9,998 rows share a picture.
    struct Look {
        QRect rect;
        QStyle::State state;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        qint64 palette = 0;
        const QStyle* style = nullptr;
        qreal pixelRatio = 1;
        QRect handle;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look&) const = default;
    };

    Look lookOf(const QStyleOptionSlider& option) const;
    void paintPicture(const QStyleOptionSlider& option);

    QPixmap m_picture;
    Look m_look;
};

} // namespace platform
