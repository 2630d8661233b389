/*
 * Paints the selected images as a scrolled grid of tiles, with a footer for status, removal and
 * export. All geometry comes from columnsFor and the viewport width alone: tileRect, tileAt,
 * contentHeight and the scroll range are all worked out from it, so a resize only has to refresh
 * the range and repaint. Painting asks a per-model ThumbnailCache for each visible tile's picture,
 * keyed by everything that changes its pixels, and the cache's ready signal triggers a repaint
 * that finds it. SelectionGridView feeds the grid and the export menu from the model's selection
 * whenever the selection or the items change.
 */
#include "views/SelectionGridView.h"

#include <cmath>
#include <unordered_map>

#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#include "model/AppModel.h"
#include "model/TraceItem.h"
#include "views/DesktopAppearance.h"
#include "views/Icons.h"
#include "views/OutputMenus.h"
#include "views/PreviewDrawing.h"
#include "views/PreviewStyle.h"
#include "views/StatusLine.h"
#include "views/ThumbnailCache.h"
#include "views/UiText.h"
#include "views/ViewportGeometry.h"

namespace sketchloom {

namespace {

constexpr double tileCornerRadius = 10;
// Cell size of the backdrop pattern drawn behind each tile.
constexpr double tileCell = 8;
// Object name by which the cache is found again among the model's children.
const QString gridCacheName = QStringLiteral("selectionGridThumbnails");

// One cache of tile pictures per model, so a grid shown again finds its
// pictures; images that leave the list take theirs along.
ThumbnailCache& gridThumbnails(AppModel& model) {
  // Direct children only, so only a cache made by this function under this name is found.
  if (auto* cache = model.findChild<ThumbnailCache*>(gridCacheName, Qt::FindDirectChildrenOnly))
    return *cache;
  // Parented to the model, so every grid on the same model shares this one cache and it lives as
  // long as the model.
  auto* cache = new ThumbnailCache(300, &model);
  cache->setObjectName(gridCacheName);
  // On each change of the item list, pictures of ids no longer in the list are dropped.
  QObject::connect(&model, &AppModel::itemsChanged, cache, [cache, &model] {
    QSet<QUuid> open;
    for (const auto& item : model.items()) open.insert(item->id());
    cache->keepOnly(open);
  });
  return *cache;
}

QFont calloutFont(const QFont& base) {
  QFont font = base;
  // A pixel-sized font has no positive point size and is left as it is.
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 0.93);
  return font;
}

// HexArgb keeps alpha, so two colours that differ only in transparency give different cache keys.
QString colorKey(const QColor& color) { return color.name(QColor::HexArgb); }

}  // namespace

// --- SelectionGrid

SelectionGrid::SelectionGrid(AppModel& model, QWidget* parent)
    : QAbstractScrollArea(parent), model_(model), thumbnails_(&gridThumbnails(model)) {
  setFrameShape(QFrame::NoFrame);
  // The columns are fitted to the width, so there is never anything to scroll sideways.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  // The timer steps through 12 phases, one per spoke of the spinner, every 80 ms.
  spinner_.setInterval(80);
  connect(&spinner_, &QTimer::timeout, this, [this] {
    spinnerPhase_ = (spinnerPhase_ + 1) % 12;
    viewport()->update();
  });
  // A picture that finishes in the cache only repaints; the next paintEvent picks it up through
  // request.
  connect(thumbnails_, &ThumbnailCache::ready, viewport(), qOverload<>(&QWidget::update));
  // The backdrop and the output options change how every tile looks, so either one repaints the
  // grid.
  for (auto signal : {&AppModel::backgroundChanged, &AppModel::outputOptionsChanged})
    connect(&model_, signal, viewport(), qOverload<>(&QWidget::update));
}

void SelectionGrid::setItems(std::vector<std::shared_ptr<TraceItem>> items) {
  // The old items are disconnected first, so items no longer shown stop repainting the grid, and
  // an item in both lists is not connected twice.
  for (const auto& item : items_) disconnect(item.get(), nullptr, this, nullptr);
  items_ = std::move(items);
  for (const auto& item : items_) {
    for (auto signal : {&TraceItem::resultChanged, &TraceItem::outputRevisionChanged,
                        &TraceItem::customSettingsChanged})
      connect(item.get(), signal, viewport(), qOverload<>(&QWidget::update));
  }
  // The item count changes the content height, so the scroll range is refreshed before repainting.
  updateScrollRange();
  viewport()->update();
}

// Example: at width 700, available is 660, count is 676/166 = 4, and width is min(220, (660−48)/4)
// = 153, which fills the row, so left is 20. At width 500, count is 2 and width is capped at 220;
// the total of 456 leaves 4, so left becomes 22.
SelectionGrid::Columns SelectionGrid::columnsFor(int width) {
  const int available = std::max(1, width - 2 * padding);
  Columns columns;
  columns.count = std::max(1, (available + spacing) / (minimumColumn + spacing));
  columns.width =
      std::min(maximumColumn, (available - spacing * (columns.count - 1)) / columns.count);
  columns.width = std::max(1, columns.width);
  const int total = columns.count * columns.width + spacing * (columns.count - 1);
  columns.left = padding + std::max(0, (available - total) / 2);
  return columns;
}

// The same height serves the layout and the painted name line, so the two agree.
int SelectionGrid::nameHeight() const { return QFontMetrics(calloutFont(font())).height(); }

QRect SelectionGrid::tileRect(int index) const {
  const Columns columns = columnsFor(viewport()->width());
  const int row = index / columns.count;
  const int column = index % columns.count;
  // A tile is its square (one column wide) plus the gap and one line of name.
  const int height = columns.width + nameGap + nameHeight();
  return {columns.left + column * (columns.width + spacing), padding + row * (height + spacing),
          columns.width, height};
}

int SelectionGrid::contentHeight() const {
  // An empty grid is just its padding, which also keeps rows − 1 from going negative below.
  if (items_.empty()) return 2 * padding;
  const Columns columns = columnsFor(viewport()->width());
  // Ceiling division: for example, 5 items in 4 columns take 2 rows.
  const int rows = (int(items_.size()) + columns.count - 1) / columns.count;
  const int height = columns.width + nameGap + nameHeight();
  return 2 * padding + rows * height + (rows - 1) * spacing;
}

int SelectionGrid::tileAt(QPoint viewportPoint) const {
  // The point is moved into content coordinates by adding the scroll offset.
  const QPoint point = viewportPoint + QPoint(0, verticalScrollBar()->value());
  const Columns columns = columnsFor(viewport()->width());
  const int height = columns.width + nameGap + nameHeight();
  const int row = (point.y() - padding) / (height + spacing);
  const int column = (point.x() - columns.left) / (columns.width + spacing);
  // These checks come before the index because integer division truncates toward zero. Without
  // them, a point just above or left of the grid would map to row or column 0, and one in the
  // right padding would map past the last column.
  if (point.y() < padding || point.x() < columns.left || column >= columns.count) return -1;
  const int index = row * columns.count + column;
  if (index < 0 || index >= int(items_.size())) return -1;
  // The final containment test rejects points that fall in the spacing between tiles.
  return tileRect(index).contains(point) ? index : -1;
}

void SelectionGrid::updateScrollRange() {
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(viewport()->height());
  bar->setSingleStep(24);
  // The maximum is 0 when everything fits, which hides the as-needed scroll bar.
  bar->setRange(0, std::max(0, contentHeight() - viewport()->height()));
}

void SelectionGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Column width follows the viewport width, so a resize changes the content height and therefore
  // the range.
  updateScrollRange();
}

// paintEvent reads the scroll value itself, so scrolling only needs a repaint; nothing is moved.
void SelectionGrid::scrollContentsBy(int, int) { viewport()->update(); }

void SelectionGrid::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::Antialiasing);
  const int offset = verticalScrollBar()->value();
  // The exposed area is shifted into content coordinates to compare with tileRect, and the painter
  // is shifted the opposite way.
  const QRect exposed = event->rect().translated(0, offset);
  painter.translate(0, -offset);
  bool waiting = false;
  for (int index = 0; index < int(items_.size()); ++index) {
    const QRect tile = tileRect(index);
    // Tiles come in row order, so once one starts below the exposed area every later one does too.
    if (tile.top() > exposed.bottom()) break;
    if (!tile.intersects(exposed)) continue;
    paintTile(painter, *items_[std::size_t(index)], tile);
    // Only painted tiles count, so the spinner timer runs only while a visible tile still lacks a
    // result.
    waiting = waiting || !items_[std::size_t(index)]->result();
  }
  if (waiting && !spinner_.isActive()) spinner_.start();
  if (!waiting && spinner_.isActive()) spinner_.stop();
}

void SelectionGrid::paintTile(QPainter& painter, const TraceItem& item, const QRect& tile) {
  // The square is the top of the tile, as tall as it is wide; the name line sits below it.
  const QRectF square(tile.left(), tile.top(), tile.width(), tile.width());
  const ColorScheme scheme = colorSchemeOf(palette());
  QPainterPath rounded;
  rounded.addRoundedRect(square, tileCornerRadius, tileCornerRadius);
  painter.save();
  // The clip gives the backdrop and picture rounded corners. The save/restore pair drops it again
  // before the border and name are drawn.
  painter.setClipPath(rounded);
  paintPreviewBackground(painter, square, model_.background(), tileCell, scheme);

  if (const auto paths = editedArtworkPaths(item)) {
    // Everything that decides the pixels names the picture: the trace and its
    // edits (the output revision), each layer's colour and the size.
    const qreal ratio = devicePixelRatioF();
    // The colours are resolved now and copied into the render closure, so rendering reads neither
    // the model nor this call's locals.
    std::unordered_map<std::string, QColor> colors;
    // For example, revision 7 on a 180-point tile at ratio 2 starts as "7|180@2", followed by one
    // colour per layer.
    QString variant = QString::number(item.outputRevision()) + u'|' +
                      QString::number(tile.width()) + u'@' + QString::number(ratio);
    for (const TracedLayer& layer : paths->artwork().layers) {
      const QColor color = model_.previewColor(layer, item, scheme);
      colors.emplace(layer.id, color);
      variant += u'|' + colorKey(color);
    }
    const ThumbnailCache::Key key{item.id(), QStringLiteral("grid"), variant};
    const int side = tile.width();
    // The cache calls the outer lambda only if it needs a render. The inner closure captures by
    // value, so it can run after this paint call returns.
    const QImage picture = thumbnails_->request(key, [&] {
      return [paths, colors, side, ratio]() {
        // The image is sized in device pixels, rounded up, and tagged with the ratio so it maps
        // onto the logical square; for example, 180 at ratio 1.5 gives 270 pixels.
        QImage image(int(std::ceil(side * ratio)), int(std::ceil(side * ratio)),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter imagePainter(&image);
        imagePainter.setRenderHint(QPainter::Antialiasing);
        const Artwork& artwork = paths->artwork();
        const QRectF rect =
            fittedRect(QSizeF(artwork.width, artwork.height), QSizeF(side, side), Viewport::fit());
        paintArtwork(
            imagePainter, *paths,
            [&colors](const TracedLayer& layer) {
              const auto found = colors.find(layer.id);
              // A layer missing from the map paints black.
              return found == colors.end() ? QColor(Qt::black) : found->second;
            },
            rect, false, QColor());
        return image;
      };
    });
    // Until the picture is ready, the tile shows only its backdrop.
    if (!picture.isNull()) {
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(square, picture);
    }
  } else {
    // A small spinner until the first trace arrives.
    const QPointF centre = square.center();
    QColor ink = palette().color(QPalette::WindowText);
    for (int spoke = 0; spoke < 12; ++spoke) {
      // The spoke at the current phase is faintest (0.15) and the one just before it is full
      // strength. With phase 3, spoke 2 is at 1.0, spoke 3 at 0.15 and spoke 4 at about 0.23, so
      // the bright spoke advances as the phase does.
      ink.setAlphaF(float(0.15 + 0.85 * (((spoke - spinnerPhase_ + 12) % 12) / 11.0)));
      painter.save();
      painter.translate(centre);
      // Twelve spokes 30° apart close the circle; each runs from radius 5 to 9.
      painter.rotate(spoke * 30.0);
      painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(QPointF(0, -5), QPointF(0, -9));
      painter.restore();
    }
  }
  painter.restore();

  painter.setPen(QPen(previewSeparatorColor(palette()), 1));
  painter.setBrush(Qt::NoBrush);
  // Inset by half a pixel so the 1-pixel pen lies inside the square on pixel centres, with the
  // radius reduced to match.
  painter.drawRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), tileCornerRadius - 0.5,
                          tileCornerRadius - 0.5);

  painter.setFont(calloutFont(font()));
  painter.setPen(palette().color(QPalette::WindowText));
  const QRect name(tile.left(), int(square.bottom()) + nameGap, tile.width(), nameHeight());
  painter.drawText(
      name, Qt::AlignHCenter | Qt::AlignVCenter,
      QFontMetrics(painter.font()).elidedText(item.name(), Qt::ElideMiddle, name.width()));
}

void SelectionGrid::mousePressEvent(QMouseEvent* event) {
  // Only a left press records a tile; any other button clears it.
  pressedTile_ = event->button() == Qt::LeftButton ? tileAt(event->position().toPoint()) : -1;
  QAbstractScrollArea::mousePressEvent(event);
}

void SelectionGrid::mouseReleaseEvent(QMouseEvent* event) {
  const int tile = tileAt(event->position().toPoint());
  // A click needs press and release on the same tile, so dragging off a tile cancels it.
  if (event->button() == Qt::LeftButton && tile >= 0 && tile == pressedTile_) {
    pressedTile_ = -1;
    // The grid ends with this: the window shows the one image instead.
    model_.setSelection({items_[std::size_t(tile)]->id()});
    return;
  }
  pressedTile_ = -1;
  QAbstractScrollArea::mouseReleaseEvent(event);
}

bool SelectionGrid::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int tile = tileAt(help->pos());
    if (tile >= 0)
      QToolTip::showText(help->globalPos(), text::showImage(items_[std::size_t(tile)]->name()),
                         viewport());
    else
      QToolTip::hideText();
    // Handled in both cases, so the base class shows no tooltip of its own.
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

// --- SelectionGridView

SelectionGridView::SelectionGridView(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), grid_(new SelectionGrid(model, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Stretch 1 lets the grid take all height that the divider and footer leave.
  layout->addWidget(grid_, 1);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  divider->setFixedHeight(1);
  layout->addWidget(divider);

  auto* footer = new QWidget(this);
  auto* footerLayout = new QHBoxLayout(footer);
  footerLayout->setContentsMargins(20, 12, 20, 12);
  footerLayout->setSpacing(12);
  status_ = new StatusLine(footer);
  status_->setObjectName(QStringLiteral("statusLine"));
  footerLayout->addWidget(status_);
  // The stretch pushes Remove and the export menu to the right edge.
  footerLayout->addStretch(1);
  remove_ = new QPushButton(symbolIcon(QStringLiteral("trash")), text::removeSelected(), footer);
  // A fixed size policy keeps the layout from shrinking the Remove button.
  remove_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The menu starts with no items; refresh fills it.
  exportMenu_ = new ExportMenu(model_, {}, footer);
  footerLayout->addWidget(remove_);
  footerLayout->addWidget(exportMenu_);
  layout->addWidget(footer);

  // Removes every item in the model's current selection.
  connect(remove_, &QPushButton::clicked, this, [this] { model_.removeItems(model_.selection()); });
  connect(&model_, &AppModel::selectionChanged, this, &SelectionGridView::refresh);
  connect(&model_, &AppModel::itemsChanged, this, &SelectionGridView::refresh);
  connect(&model_, &AppModel::statusMessageChanged, this, &SelectionGridView::updateStatus);
  // Run once here so the title, grid, menu and status match the model before any signal arrives.
  refresh();
  updateStatus();
  // The hairline takes its colour from the palette (the status line paints
  // in the palette's colours by itself).
  followPalette(*this, [divider, this] {
    // HexArgb keeps the separator colour's alpha in the style sheet.
    divider->setStyleSheet(
        QStringLiteral("color: %1").arg(previewSeparatorColor(palette()).name(QColor::HexArgb)));
  });
}

void SelectionGridView::refresh() {
  AppModel::ItemList selected = model_.selectedItems();
  setWindowTitle(text::selectedImagesTitle(qsizetype(selected.size())));
  exportMenu_->setItems(selected);
  // The export menu reads the list before it is moved into the grid; reversing these two lines
  // would hand the menu a moved-from list.
  grid_->setItems(std::move(selected));
}

void SelectionGridView::updateStatus() {
  const auto& message = model_.statusMessage();
  // With no message the line is hidden and keeps its last text.
  status_->setVisible(message.has_value());
  if (message) status_->setMessage(*message);
}

}  // namespace sketchloom
