#include "Look.h"

#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace look {

namespace {

// The stand-ins of the two families, in the order they are preferred where a family is missing;
// registered once, before the first font of a form is resolved.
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

// The family itself where it is installed, else the first of its stand-ins that is: the font Qt
// would come to anyway. Asked for a missing family, Qt's font database first searches the
// system's aliases and fallbacks for it, milliseconds of the start-up, before it tries the
// stand-ins.
QString installedFamily(const QString& family) {
    registerSubstitutes();
    const QStringList installed = QFontDatabase::families();
    if (installed.contains(family, Qt::CaseInsensitive))
        return family;
    for (const QString& standIn : QFont::substitutes(family)) {
        if (installed.contains(standIn, Qt::CaseInsensitive))
            return standIn;
    }
    return family;
}

QFont pixelFont(const QString& family, int pixels) {
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

} // namespace

// Every form asks for its fonts: their families are looked for once.
QFont formFont() {
    static const QString family = installedFamily(u"MS Sans Serif"_s);
    return pixelFont(family, 11);
}

QFont fixedPitchFont() {
    static const QString family = installedFamily(u"Courier New"_s);
    QFont font = pixelFont(family, 13);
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
