#pragma once

#include <QColor>
#include <QFont>

class QWidget;

// The look every window of the program shares: the fonts its forms were drawn with and the
// colours of the classic desktop. The fonts are their own families where installed; where a
// family is not, a metric-alike free font with Cyrillic stands in for it.
namespace look {

// "MS Sans Serif", 11 pixels: the font of every control that names none of its own.
QFont formFont();
// "Courier New", 13 pixels: the fixed-pitch font of the report view.
QFont fixedPitchFont();
// The colour of scroll-bar tracks, which the user card is drawn on.
QColor scrollBarColour();

// Gives a top-level form the form font and a background in the button-face colour.
void applyFormLook(QWidget& form);

// Puts the program's style over the application's, once, before the first window is made. It
// draws exactly as the style under it, and loads the menu bar's extension-button icon only when
// the button is first drawn: the button shows only when the menu does not fit its window, and
// loading the icon's image asks every image-format plugin installed whether it reads it.
void useProgramStyle();

} // namespace look
