#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QPainter;
class QRectF;

namespace sketchloom {

// The icon of a symbol name the window uses ("plus", "sidebar.right",
// ...): the desktop theme's icon where the theme has one, else the project's
// own drawing in the palette's text colour (the disabled text colour for a
// disabled control), so a machine without an icon theme, or with a dark
// palette, still shows every icon. An unknown name gives a null icon.
QIcon symbolIcon(const QString& symbolName);

// The project's own drawing of the symbol, always, in `color`: for places that
// tint a symbol (an accent-coloured drop zone, an orange warning badge).
// `size` is in device-independent pixels.
QPixmap symbolPixmap(const QString& symbolName, int size, const QColor& color,
                     qreal devicePixelRatio = 1.0);

// Paints the project's drawing of the symbol into `rect` (kept square, centred).
void paintSymbol(QPainter& painter, const QString& symbolName, const QRectF& rect,
                 const QColor& color);

// The freedesktop icon name tried first for the symbol; empty for a name the
// window does not use.
QString themeIconName(const QString& symbolName);

// Every symbol name the window uses, each with a drawing of its own.
const QStringList& knownSymbolNames();

}  // namespace sketchloom
