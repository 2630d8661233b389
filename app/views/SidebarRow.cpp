/*
 * Draws one row of the image list as an item delegate: a rounded thumbnail of the original image
 * on the preview backdrop, the name followed by up to three badges, and a subtitle line. layout
 * works out every part's rectangle from the style option and the row's model roles, and paint and
 * partAt both use it, so what is drawn and what a tooltip refers to stay in step. Thumbnails come
 * from a shared ThumbnailCache keyed by item id and device-pixel size. Badge colours go through a
 * ReadableShades cache, so repeated rows reuse their contrast-adjusted shades.
 */
#include "views/SidebarRow.h"

#include <cmath>

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "model/AppModel.h"
#include "model/TraceItem.h"
#include "views/Icons.h"
#include "views/ImageListModel.h"
#include "views/PreviewDrawing.h"
#include "views/PreviewStyle.h"
#include "views/ReadableColor.h"
#include "views/ThumbnailCache.h"
#include "views/UiText.h"

namespace sketchloom {

namespace {

constexpr int horizontalPadding = 8;
constexpr int columnSpacing = 10;
constexpr int badgeSpacing = 4;
constexpr int badgeSide = 12;
constexpr int lineSpacing = 2;
constexpr double thumbnailCornerRadius = 6;
constexpr double thumbnailCell = 5;
// What a symbol needs to stand out from what is around it.
constexpr double symbolContrast = 3;

const QString attentionSymbol = QStringLiteral("exclamationmark.triangle.fill");
const QString customSymbol = QStringLiteral("slider.horizontal.3");

QColor failureColor(const QPalette& palette) {
  return colorSchemeOf(palette) == ColorScheme::dark ? QColor(255, 105, 97) : QColor(215, 0, 21);
}

// The name uses the view's font as is; the subtitle uses the caption size derived from it.
QFont titleFont(const QStyleOptionViewItem& option) { return option.font; }
QFont subtitleFont(const QStyleOptionViewItem& option) { return previewCaptionFont(option.font); }

// The original fitted into a square of `side` device pixels with its aspect
// kept, scaled smoothly both ways (a tiny pixel-art image is enlarged soft,
// not blocky).
ThumbnailCache::Render originalThumbnail(const QImage& original, int side) {
  return [original, side] {
    // A null original or a non-positive side gives a null image, which paintThumbnail skips.
    if (original.isNull() || side <= 0) return QImage();
    return original.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  };
}

}  // namespace

SidebarRow::SidebarRow(AppModel& model, ThumbnailCache& cache, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), cache_(cache) {}

QSize SidebarRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  const int text = QFontMetrics(titleFont(option)).height() + lineSpacing +
                   QFontMetrics(subtitleFont(option)).height();
  // The row grows beyond rowHeight only when the two text lines plus 8 need more, as with a large
  // font.
  return {thumbnailSide + 2 * horizontalPadding, std::max(rowHeight, text + 8)};
}

SidebarRow::Layout SidebarRow::layout(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  Layout layout;
  const QRect row = option.rect;
  // The thumbnail is centred vertically in the row.
  layout.thumbnail =
      QRect(row.left() + horizontalPadding, row.top() + (row.height() - thumbnailSide) / 2,
            thumbnailSide, thumbnailSide);
  // QRect::right is left + width − 1, hence the + 1 before the spacing.
  const int left = layout.thumbnail.right() + 1 + columnSpacing;
  const int right = row.right() - horizontalPadding;
  const QFontMetrics title(titleFont(option));
  const QFontMetrics caption(subtitleFont(option));
  const int textHeight = title.height() + lineSpacing + caption.height();
  const int top = row.top() + (row.height() - textHeight) / 2;

  // Badges follow the name and stay visible however long it is.
  const bool attention = index.data(ImageListModel::NeedsAttentionRole).toBool();
  const bool custom = index.data(ImageListModel::HasCustomSettingsRole).toBool();
  const bool failed = !index.data(ImageListModel::FailureReasonRole).toString().isEmpty();
  const int badges = (attention ? 1 : 0) + (custom ? 1 : 0) + (failed ? 1 : 0);
  // Each badge takes its side plus one spacing; for example, two badges need 2 × (12 + 4) = 32.
  const int badgesWidth = badges * (badgeSide + badgeSpacing);
  const QString name = index.data(Qt::DisplayRole).toString();
  // Rounded up, so a name that fits is never elided by a fraction of a pixel.
  const int fullWidth =
      int(std::ceil(QFontMetricsF(titleFont(option)).horizontalAdvance(name))) + 1;
  // The name gets its full width or whatever the badges leave, whichever is smaller, and never
  // less than 0. Badges therefore sit right after a short name and at the edge after a long,
  // elided one.
  const int nameWidth = std::max(0, std::min(fullWidth, right - left + 1 - badgesWidth));
  layout.name = QRect(left, top, nameWidth, title.height());
  int x = layout.name.right() + 1 + badgeSpacing;
  const int badgeTop = top + (title.height() - badgeSide) / 2;
  auto place = [&](bool present, QRect& rect) {
    if (!present) return;
    rect = QRect(x, badgeTop, badgeSide, badgeSide);
    x += badgeSide + badgeSpacing;
  };
  // Placement order sets left-to-right order: failure, then attention, then custom.
  place(failed, layout.failureBadge);
  place(attention, layout.attentionBadge);
  place(custom, layout.customBadge);
  // The subtitle spans the whole text column, since no badges share its line.
  layout.subtitle = QRect(left, top + title.height() + lineSpacing, std::max(0, right - left + 1),
                          caption.height());
  return layout;
}

void SidebarRow::paint(QPainter* painter, const QStyleOptionViewItem& styleOption,
                       const QModelIndex& index) const {
  QStyleOptionViewItem option = styleOption;
  initStyleOption(&option, index);
  // Text and icon are cleared so the style draws only the item panel (selection and hover) and
  // none of its own content.
  option.text.clear();
  option.icon = QIcon();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);

  const Layout parts = layout(option, index);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  paintThumbnail(*painter, option, index, parts.thumbnail);

  const bool selected = option.state & QStyle::State_Selected;
  const QPalette& palette = option.palette;
  // On a selected row everything is drawn against the highlight, so the text switches to
  // HighlightedText.
  const QColor text = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
  const QColor secondary = secondaryTextColor(text);

  painter->setFont(titleFont(option));
  painter->setPen(text);
  const QString name = index.data(Qt::DisplayRole).toString();
  painter->drawText(
      parts.name, Qt::AlignLeft | Qt::AlignVCenter,
      QFontMetrics(titleFont(option)).elidedText(name, Qt::ElideMiddle, parts.name.width()));

  const qreal ratio = painter->device()->devicePixelRatioF();
  auto badge = [&](const QRect& rect, const QString& symbol, const QColor& color) {
    // An absent badge keeps a default, empty rectangle and is not drawn.
    if (!rect.isEmpty()) painter->drawPixmap(rect, symbolPixmap(symbol, badgeSide, color, ratio));
  };
  // The failure's red and the attention orange, each shaded just enough to
  // stand out from the row under it (white in the light appearance, the
  // selection's colour when selected, where the plain red all but vanishes),
  // the way the row's text does.
  const QColor rowBackground = palette.color(selected ? QPalette::Highlight : QPalette::Base);
  const auto readable = [&](const QColor& color) {
    return badgeShades_.shadeLike(color, rowBackground, text, symbolContrast);
  };
  // The failure badge uses the same symbol as attention; only its colour tells them apart.
  badge(parts.failureBadge, attentionSymbol, readable(failureColor(palette)));
  badge(parts.attentionBadge, attentionSymbol, readable(previewAttentionColor(palette)));
  // The custom-settings badge uses the row's secondary text colour, with no contrast adjustment.
  badge(parts.customBadge, customSymbol, secondary);

  // A failure is read in red; on the selection, where red cannot be read and
  // the faded secondary text is hard to, in the selection's text colour.
  const auto state = ImageListModel::RowState(index.data(ImageListModel::RowStateRole).toInt());
  const bool failed = state == ImageListModel::RowState::failed;
  painter->setFont(subtitleFont(option));
  painter->setPen(failed ? (selected ? text : failureColor(palette)) : secondary);
  const QString subtitle = index.data(ImageListModel::SubtitleRole).toString();
  painter->drawText(parts.subtitle, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(subtitleFont(option))
                        .elidedText(subtitle, Qt::ElideRight, parts.subtitle.width()));
  painter->restore();
}

void SidebarRow::paintThumbnail(QPainter& painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index, const QRect& rect) const {
  // Under any model other than ImageListModel, or for a row with no item, no thumbnail is drawn.
  const auto* list = qobject_cast<const ImageListModel*>(index.model());
  const auto item = list ? list->item(index) : nullptr;
  if (!item) return;
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect), thumbnailCornerRadius, thumbnailCornerRadius);
  painter.save();
  // IntersectClip keeps any clip the view has already set on the painter.
  painter.setClipPath(clip, Qt::IntersectClip);
  paintPreviewBackground(painter, QRectF(rect), model_.background(), thumbnailCell,
                         colorSchemeOf(option.palette));

  const qreal ratio = painter.device()->devicePixelRatioF();
  // The side is in device pixels; for example, a 36-point area at ratio 2 asks for 72.
  const int side = int(std::ceil((thumbnailSide - 2 * thumbnailInset) * ratio));
  // The size is in the key, so each density keeps its own entry.
  const ThumbnailCache::Key key{item->id(), QStringLiteral("list"), QString::number(side)};
  const QImage picture =
      cache_.request(key, [&] { return originalThumbnail(item->image(), side); });
  if (!picture.isNull()) {
    // The picture may be an older one of another size: fit whatever came.
    const QSizeF size =
        QSizeF(picture.size())
            .scaled(QSizeF(thumbnailSide - 2 * thumbnailInset, thumbnailSide - 2 * thumbnailInset),
                    Qt::KeepAspectRatio);
    const QRectF target(
        QPointF(rect.center()) + QPointF(0.5, 0.5) - QPointF(size.width() / 2, size.height() / 2),
        size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
  }
  painter.restore();
}

SidebarRow::Part SidebarRow::partAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                                    QPoint point) const {
  const Layout parts = layout(option, index);
  if (parts.attentionBadge.contains(point)) return Part::attentionBadge;
  if (parts.customBadge.contains(point)) return Part::customBadge;
  if (parts.failureBadge.contains(point)) return Part::failureBadge;
  if (parts.thumbnail.contains(point)) return Part::thumbnail;
  if (parts.name.contains(point)) return Part::name;
  if (parts.subtitle.contains(point)) return Part::subtitle;
  return Part::none;
}

QString SidebarRow::toolTipAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                              QPoint point) const {
  switch (partAt(option, index, point)) {
    case Part::attentionBadge:
      return index.data(ImageListModel::AttentionHelpRole).toString();
    case Part::customBadge:
      return text::usesItsOwnSettings();
    case Part::failureBadge:
    case Part::subtitle:
      return index.data(Qt::ToolTipRole).toString();
    default:
      return {};
  }
}

bool SidebarRow::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                           const QStyleOptionViewItem& option, const QModelIndex& index) {
  // Other help events and invalid indexes go to the base class.
  if (event->type() != QEvent::ToolTip || !index.isValid())
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  const QString tip = toolTipAt(option, index, event->pos());
  if (tip.isEmpty()) {
    // An empty tip hides any tooltip already shown, for example when the cursor moves off a badge
    // onto the name.
    QToolTip::hideText();
  } else {
    // Passing the row's rectangle makes the tooltip close once the cursor leaves the row.
    QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
  }
  // Returning true keeps the base class from showing a tooltip for the whole row.
  return true;
}

}  // namespace sketchloom
