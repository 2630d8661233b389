/*
 * Draws each of the strip's sizes as a rounded cell, filled with the backdrop and, when artwork is
 * set, with the artwork fitted into a square of that size inside the cell's padding, plus a
 * caption centred below in tabular figures. No layout is stored. columnWidth takes the wider of
 * the padded cell and its caption, cellBounds sums the columns before it with their spacing, and
 * sizeHint adds up every column, so the painted positions and the size hint always agree. Each
 * setter only schedules a repaint, and the artwork and background setters skip even that when
 * nothing changed.
 */
#include "views/SizeStrip.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "model/DisplayColor.h"
#include "views/PreviewStyle.h"
#include "views/TabularText.h"
#include "views/UiText.h"

namespace sketchloom {

namespace {

// Padding on every side of the artwork's square, so a cell's side is its size plus 12: the 64 cell
// is 76 pixels square.
constexpr int cellPadding = 6;
constexpr int itemSpacing = 18;
constexpr int captionSpacing = 4;
constexpr double cornerRadius = 6;
constexpr double backdropCell = 4;

}  // namespace

SizeStrip::SizeStrip(QWidget* parent)
    : QWidget(parent),
      fill_([](const TracedLayer& layer) { return displayColor(layer.color, layer.opacity); }) {
  setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  setAccessibleName(text::sizeStripAccessibleName());
}

void SizeStrip::setArtwork(std::shared_ptr<const ArtworkPaths> artwork) {
  // Compares pointers: a new object holding the same paths still repaints, while the same shared
  // object does not.
  if (artwork == artwork_) return;
  artwork_ = std::move(artwork);
  update();
}

void SizeStrip::setBackground(PreviewBackground background) {
  if (background == background_) return;
  background_ = background;
  update();
}

void SizeStrip::setFill(LayerFill fill) {
  fill_ = std::move(fill);
  update();
}

QRectF SizeStrip::cellRect(double size, double artworkWidth, double artworkHeight) {
  // Written negated so that NaN sizes, which fail every comparison, also give an empty rectangle.
  if (!(artworkWidth > 0 && artworkHeight > 0)) return QRectF();
  // Example: cellRect(16, 200, 100) takes scale min(0.08, 0.16) = 0.08, giving 16 × 8 placed at
  // (0, 4).
  const double scale = std::min(size / artworkWidth, size / artworkHeight);
  const double width = artworkWidth * scale;
  const double height = artworkHeight * scale;
  return QRectF((size - width) / 2, (size - height) / 2, width, height);
}

QFont SizeStrip::captionFont() const { return previewCaption2Font(font()); }

int SizeStrip::captionWidth(int index) const {
  // Monospaced digits, as every figure of the previews.
  return int(std::ceil(tabularTextWidth(captionFont(), text::sizeStripCaption(sizes[index]))));
}

int SizeStrip::columnWidth(int index) const {
  const int size = sizes[index];
  // A 16 cell needs 28 pixels; when its caption is wider, the column widens and the cell is
  // centred in it.
  return std::max(size + 2 * cellPadding, captionWidth(index));
}

QRect SizeStrip::cellBounds(int index) const {
  int left = 0;
  // Columns run left to right with itemSpacing between them, so index 2 starts at columnWidth(0) +
  // columnWidth(1) + 36.
  for (int i = 0; i < index; ++i) left += columnWidth(i) + itemSpacing;
  const int side = sizes[index] + 2 * cellPadding;
  const int captionHeight = QFontMetrics(captionFont()).height();
  // Every cell's bottom sits on one line above the caption, so larger cells reach higher up.
  const int bottom = height() - captionHeight - captionSpacing;
  return QRect(left + (columnWidth(index) - side) / 2, bottom - side, side, side);
}

QSize SizeStrip::sizeHint() const {
  int width = 0;
  for (int i = 0; i < int(sizes.size()); ++i) width += columnWidth(i) + (i > 0 ? itemSpacing : 0);
  // The last size is the largest, so the strip is as tall as the 76-pixel cell plus the spacing
  // and one caption line.
  const int tallest = sizes.back() + 2 * cellPadding;
  return QSize(width, tallest + captionSpacing + QFontMetrics(captionFont()).height());
}

void SizeStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const ColorScheme scheme = colorSchemeOf(palette());
  const QColor accent = palette().color(QPalette::Highlight);
  const qreal ratio = devicePixelRatioF();
  const QFontMetrics metrics(captionFont());

  for (int i = 0; i < int(sizes.size()); ++i) {
    const QRect bounds = cellBounds(i);
    // Each cell is drawn apart and cut to its rounded shape with
    // antialiasing, which a clip path would not give.
    QImage cell(bounds.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    // The image holds device pixels but is painted in logical units, which keeps cells sharp on
    // high-density screens.
    cell.setDevicePixelRatio(ratio);
    cell.fill(Qt::transparent);
    {
      QPainter cellPainter(&cell);
      const QRectF area(0, 0, bounds.width(), bounds.height());
      paintPreviewBackground(cellPainter, area, background_, backdropCell, scheme);
      if (artwork_) {
        const Artwork& artwork = artwork_->artwork();
        // cellRect places the artwork within the bare square of the size; the translation by the
        // padding moves it into the cell.
        const QRectF target = cellRect(sizes[i], artwork.width, artwork.height);
        if (!target.isEmpty())
          paintArtwork(cellPainter, *artwork_, fill_, target.translated(cellPadding, cellPadding),
                       false, accent);
      }
      // Erase the corners outside the rounded shape.
      QPainterPath corners;
      // Odd-even filling of the rectangle and the rounded rectangle leaves only the four corners;
      // DestinationOut then clears what lies under them, with antialiased edges.
      corners.setFillRule(Qt::OddEvenFill);
      corners.addRect(area);
      corners.addRoundedRect(area, cornerRadius, cornerRadius);
      cellPainter.setRenderHint(QPainter::Antialiasing, true);
      cellPainter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
      cellPainter.fillPath(corners, Qt::black);
    }
    painter.drawImage(bounds.topLeft(), cell);

    const QString caption = text::sizeStripCaption(sizes[i]);
    int left = 0;
    // The same left edge cellBounds computes; the baseline sits one descent above the bottom so
    // descenders reach the widget's edge.
    for (int j = 0; j < i; ++j) left += columnWidth(j) + itemSpacing;
    painter.setFont(captionFont());
    painter.setPen(previewSecondaryColor(palette()));
    drawTabularText(
        painter,
        QPointF(left + (columnWidth(i) - captionWidth(i)) / 2, height() - metrics.descent()),
        caption);
  }
}

}  // namespace sketchloom
