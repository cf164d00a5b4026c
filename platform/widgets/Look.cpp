#include "Look.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIconEngine>
#include <QMenuBar>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QWidget>
#include <memory>
#include <optional>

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

// An icon that the style makes at its first use, not when it is handed out. Every call is passed
// on to the style's own icon, with the arguments the icon's engine would have been given.
class DeferredStandardIcon : public QIconEngine {
public:
    DeferredStandardIcon(const QStyle* style, QStyle::StandardPixmap which, const QWidget* widget)
        : m_icon(std::make_shared<Loaded>(Loaded{style, which, widget, std::nullopt})) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, 1.0, mode, state);
    }
    // The icon asked with the same ratio hands the same size on to its engine's scaledPixmap.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return scale > 1.0 ? icon().pixmap(size / scale, scale, mode, state) : pixmap(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    bool isNull() override { return icon().isNull(); }
    QIconEngine* clone() const override { return new DeferredStandardIcon(*this); }

private:
    struct Loaded {
        QPointer<const QStyle> style;
        QStyle::StandardPixmap which;
        QPointer<const QWidget> widget;
        std::optional<QIcon> icon;
    };

    const QIcon& icon() {
        Loaded& loaded = *m_icon;
        if (!loaded.icon) {
            // The style it came from has gone only if the application's style was replaced.
            const QStyle* style = loaded.style ? loaded.style.data() : QApplication::style();
            loaded.icon = style->standardIcon(loaded.which, nullptr, loaded.widget);
        }
        return *loaded.icon;
    }

    // Shared by the copies, which load it once.
    std::shared_ptr<Loaded> m_icon;
};

class ProgramStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
        if (which == SP_ToolBarHorizontalExtensionButton && !option && qobject_cast<const QMenuBar*>(widget))
            return QIcon(new DeferredStandardIcon(baseStyle(), which, widget));
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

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

// The application takes the style and deletes it with itself.
// NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
void useProgramStyle() {
    QStyle* style = QApplication::style();
    if (dynamic_cast<ProgramStyle*>(style))
        return;
    // The style the application chose, its own or the one asked for on the command line, goes on
    // drawing under the program's.
    QApplication::setStyle(new ProgramStyle(style));
}
// NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)

} // namespace look
