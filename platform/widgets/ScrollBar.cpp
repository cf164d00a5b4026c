#include "ScrollBar.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyleOptionSlider>
#include <algorithm>

namespace platform {

namespace {

// The toolkit's raster painter hands each fill of more than about 95 rows of pixels, and each
// plain line longer than about 95 pixels that it draws as spans, to its thread pool and waits for
// it to finish: for a bar's thin fills and lines that costs far more than the painting, and the
// pool's threads are made at the first of them. Fills of this many rows stay on the thread that
// paints.
constexpr int kSliceDeviceRows = 64;

} // namespace

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

void ScrollBar::paintEvent(QPaintEvent* event) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    // Under the pointer or held, the bar shows what the pointer does, which the toolkit keeps to
    // itself; a style that fades its bars in and out draws them its own way.
    if (underMouse() || isSliderDown() || QGuiApplication::mouseButtons() != Qt::NoButton ||
        style()->styleHint(QStyle::SH_ScrollBar_Transient, &option, this)) {
        m_picture = QPixmap();
        QScrollBar::paintEvent(event);
        return;
    }
    const Look look = lookOf(option);
    if (m_picture.isNull() || look != m_look) {
        paintPicture(option);
        m_look = look;
    }
    QPainter(this).drawPixmap(0, 0, m_picture);
}

ScrollBar::Look ScrollBar::lookOf(const QStyleOptionSlider& option) const {
    return {option.rect,
            option.state,
            option.direction,
            option.palette.cacheKey(),
            style(),
            devicePixelRatio(),
            style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
            option.sliderPosition == option.minimum,
            option.sliderPosition == option.maximum};
}

void ScrollBar::paintPicture(const QStyleOptionSlider& option) {
    const qreal ratio = devicePixelRatio();
    const QSize size = option.rect.size();
    m_picture = QPixmap(size * ratio);
    m_picture.setDevicePixelRatio(ratio);
    m_picture.fill(palette().window().color());
    const auto draw = [&](QPaintDevice* device, int top) {
        QPainter painter(device);
        painter.translate(0, -top);
        // Under a clip of one rectangle the painter sets the pixels of plain lines itself rather
        // than through spans, to the same result.
        painter.setClipRect(option.rect);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
    };
    // A standing bar is painted in slices across it, each a pixmap of its own whose height bounds
    // every fill (a clip would not: the style sets clips of its own while it draws the bar). A
    // slice starts on a whole pixel of the bar and of the screen. A lying bar is thinner than a
    // slice.
    const int wholeRatio = qRound(ratio);
    if (orientation() != Qt::Vertical || !qFuzzyCompare(ratio, qreal(wholeRatio)) ||
        size.height() * wholeRatio <= kSliceDeviceRows) {
        draw(&m_picture, 0);
        return;
    }
    const int sliceRows = std::max(1, kSliceDeviceRows / wholeRatio);
    QPixmap slice(QSize(size.width(), sliceRows) * ratio);
    slice.setDevicePixelRatio(ratio);
    QPainter picture(&m_picture);
    picture.setCompositionMode(QPainter::CompositionMode_Source);
    for (int top = 0; top < size.height(); top += sliceRows) {
        slice.fill(palette().window().color());
        draw(&slice, top);
        picture.drawPixmap(0, top, slice);
    }
}

} // namespace platform
