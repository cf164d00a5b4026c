#include "Look.h"

#include <QPalette>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace look {

namespace {

// Registered once, before the first font of a form is resolved: Qt tries these in order when
// the asked family is missing, before falling back to whatever the system prefers.
void registerSubstitutes() {
    static const bool registered = [] {
        QFont::insertSubstitutions(u"MS Sans Serif"_s,
                                   {u"Liberation Sans"_s, u"DejaVu Sans Condensed"_s, u"DejaVu Sans"_s});
        QFont::insertSubstitutions(u"Courier New"_s,
                                   {u"Liberation Mono"_s, u"DejaVu Sans Mono"_s, u"Nimbus Mono PS"_s});
        return true;
    }();
    Q_UNUSED(registered);
}

QFont pixelFont(const QString& family, int pixels) {
    registerSubstitutes();
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

} // namespace

QFont formFont() {
    return pixelFont(u"MS Sans Serif"_s, 11);
}

QFont fixedPitchFont() {
    QFont font = pixelFont(u"Courier New"_s, 13);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

QColor scrollBarColour() {
    // What the classic desktop paints scroll-bar tracks with.
    return QColor(0xC8, 0xC8, 0xC8);
}

void applyFormLook(QWidget& form) {
    form.setFont(formFont());
    QPalette palette = form.palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    form.setPalette(palette);
    form.setAutoFillBackground(true);
}

} // namespace look
