/*
 * A preview pane built from a Header above a Frame in a vertical layout, with the Frame taking all
 * spare height. The Header draws the title and a tabular-digit subtitle on one shared baseline,
 * places an optional accuracy badge at the right on that baseline, and shows the detail text as a
 * tooltip over the subtitle. The Frame paints the backdrop inside a rounded shape, holds one
 * content widget masked to that shape, and keeps a hairline border widget above it. The pane's
 * setters store into these parts and then relayout or repaint only the part affected.
 */
#include "views/PreviewPane.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QToolTip>
#include <QVBoxLayout>

#include "views/AccuracyBadge.h"
#include "views/PreviewDrawing.h"
#include "views/PreviewStyle.h"
#include "views/TabularText.h"

namespace sketchloom {

namespace {

constexpr int headerContentSpacing = 8;
constexpr int titleSubtitleSpacing = 6;
constexpr int minimumSpacerWidth = 4;
constexpr double cornerRadius = 12;
// Checkerboard square side, in points, for the frame's backdrop.
constexpr double backdropCell = 10;

// The one rounded shape used for the frame's clip, the content's mask and the border.
QPainterPath roundedFrame(const QRectF& bounds) {
  QPainterPath path;
  path.addRoundedRect(bounds, cornerRadius, cornerRadius);
  return path;
}

}  // namespace

// ---- The header line: title, subtitle and badge on one text baseline.

class PreviewPane::Header : public QWidget {
 public:
  explicit Header(QWidget* parent) : QWidget(parent) {
    // Fixed vertically, so the height is always heightForLine from sizeHint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    badge_ = new AccuracyBadge(this);
    // Hidden until setAccuracy receives a value.
    badge_->hide();
  }

  QString title;
  QString subtitle;
  std::optional<QString> detail;

  // Null while hidden, so every layout computation treats the badge as absent.
  AccuracyBadge* badge() const { return badge_->isHidden() ? nullptr : badge_; }

  void setAccuracy(const std::optional<AccuracyReport>& accuracy) {
    if (accuracy) {
      badge_->setAccuracy(*accuracy);
      badge_->show();
    } else {
      badge_->hide();
    }
    // The badge changes the trailing width, the baseline and the height, so all three are redone.
    relayout();
  }

  void relayout() {
    updateGeometry();
    placeBadge();
    update();
  }

  QFont titleFont() const { return previewHeadlineFont(font()); }
  QFont subtitleFont() const { return previewCaptionFont(font()); }
  int titleWidth() const { return QFontMetrics(titleFont()).horizontalAdvance(title); }
  // The subtitle starts 6 points after the title's advance.
  int subtitleLeft() const { return titleWidth() + titleSubtitleSpacing; }
  // Reserves the minimum gap plus the badge's width, if shown.
  int trailingWidth() const {
    return minimumSpacerWidth + (badge() ? badge_->sizeHint().width() : 0);
  }

  // The lowest of the ascents sets the shared baseline; e.g. title ascent 15, subtitle 11 and
  // badge offset 13 give 15.
  int baseline() const {
    int top = std::max(QFontMetrics(titleFont()).ascent(), QFontMetrics(subtitleFont()).ascent());
    if (badge()) top = std::max(top, badge_->baselineOffset());
    return top;
  }

  // The subtitle's figures (a size, a pixel count) in monospaced digits.
  int subtitleWidth() const { return int(std::ceil(tabularTextWidth(subtitleFont(), subtitle))); }

  QRect subtitleRect() const {
    const QFontMetrics metrics(subtitleFont());
    const int left = subtitleLeft();
    // Clamped at zero so a narrow header gives an empty rectangle instead of a negative width.
    const int available = std::max(0, width() - trailingWidth() - left);
    return QRect(left, baseline() - metrics.ascent(), std::min(available, subtitleWidth()),
                 metrics.height());
  }

  QString shownSubtitle() const {
    const int available = std::max(0, width() - trailingWidth() - subtitleLeft());
    // Elided to the same width subtitleRect uses, so the tooltip area matches what is drawn.
    return elidedTabularText(subtitleFont(), subtitle, available);
  }

  QSize sizeHint() const override {
    return QSize(subtitleLeft() + subtitleWidth() + trailingWidth(), heightForLine());
  }

  QSize minimumSizeHint() const override {
    // Leaves no width for the subtitle, so the layout may shrink the header until the subtitle is
    // fully elided.
    return QSize(subtitleLeft() + trailingWidth(), heightForLine());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const int base = baseline();
    painter.setFont(titleFont());
    painter.setPen(palette().color(QPalette::WindowText));
    // The title is drawn whole at the left; only the subtitle is ever elided.
    painter.drawText(QPoint(0, base), title);
    painter.setFont(subtitleFont());
    painter.setPen(previewSecondaryColor(palette()));
    drawTabularText(painter, QPointF(subtitleLeft(), base), shownSubtitle());
  }

  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    placeBadge();
  }

  void changeEvent(QEvent* event) override {
    // New font metrics move the baseline, widths and badge, so the header is relaid out.
    if (event->type() == QEvent::FontChange) relayout();
    QWidget::changeEvent(event);
  }

  bool event(QEvent* event) override {
    if (event->type() == QEvent::ToolTip) {
      auto* help = static_cast<QHelpEvent*>(event);
      const QRect area = subtitleRect();
      // The tooltip shows only over the drawn subtitle and stays tied to that rectangle; elsewhere
      // any tip is hidden.
      if (area.contains(help->pos()))
        QToolTip::showText(help->globalPos(), detail.value_or(QString()), this, area);
      else
        QToolTip::hideText();
      // Handled either way, so the base class never shows its own tooltip here.
      return true;
    }
    return QWidget::event(event);
  }

 private:
  int heightForLine() const {
    const int base = baseline();
    int below =
        std::max(QFontMetrics(titleFont()).descent(), QFontMetrics(subtitleFont()).descent());
    // The badge's extent below its baseline can be deeper than either font's descent.
    if (badge()) below = std::max(below, badge_->sizeHint().height() - badge_->baselineOffset());
    return base + below;
  }

  void placeBadge() {
    if (!badge()) return;
    const QSize size = badge_->sizeHint();
    // Right-aligned, with the badge's baseline on the header's shared baseline.
    badge_->setGeometry(width() - size.width(), baseline() - badge_->baselineOffset(), size.width(),
                        size.height());
  }

  AccuracyBadge* badge_;
};

// ---- The rounded frame: the backdrop, the content clipped to the rounded
// shape, and the hairline on top.

class PreviewPane::Frame : public QWidget {
 public:
  explicit Frame(PreviewPane& pane) : QWidget(&pane), pane_(pane) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    border_ = new Border(this);
    // Kept above the content but passes mouse events through, so the content still gets them.
    border_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  QWidget* content() const { return content_; }

  void setContent(QWidget* content) {
    if (content == content_) return;
    // The old content is deleted; the QPointer is null if it was already destroyed elsewhere.
    delete content_.data();
    content_ = content;
    if (content_) {
      content_->setParent(this);
      content_->show();
      placeChildren();
    }
    // Raised after every change so the hairline stays above new content.
    border_->raise();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipRect(event->rect());
    // Clipped to the rounded shape so the corners outside it stay unpainted.
    painter.setClipPath(roundedFrame(QRectF(rect())), Qt::IntersectClip);
    paintPreviewBackground(painter, QRectF(rect()), pane_.background(), backdropCell,
                           colorSchemeOf(palette()));
  }

  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    placeChildren();
  }

 private:
  class Border : public QWidget {
   public:
    using QWidget::QWidget;

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.setPen(QPen(previewSeparatorColor(palette()), 1));
      painter.setBrush(Qt::NoBrush);
      // Inside the edge: the stroke's centre half a point in.
      painter.drawPath(roundedFrame(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
    }
  };

  void placeChildren() {
    // The border covers the whole frame; its paint insets the stroke itself.
    border_->setGeometry(rect());
    if (!content_) return;
    content_->setGeometry(rect());
    // A region mask cannot be antialiased; the hairline drawn over its edge
    // hides the steps.
    content_->setMask(
        QRegion(roundedFrame(QRectF(rect())).toFillPolygon().toPolygon(), Qt::WindingFill));
  }

  PreviewPane& pane_;
  QPointer<QWidget> content_;
  Border* border_;
};

// ---- The pane

PreviewPane::PreviewPane(QWidget* parent)
    : QWidget(parent), header_(new Header(this)), frame_(new Frame(*this)) {
  // No margins; the header and frame are 8 points apart.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(headerContentSpacing);
  layout->addWidget(header_);
  layout->addWidget(frame_, 1);
}

const QString& PreviewPane::title() const { return header_->title; }

void PreviewPane::setTitle(const QString& title) {
  if (title == header_->title) return;
  header_->title = title;
  // The header is drawn, not made of labels; name the pane for assistive tools.
  setAccessibleName(title);
  header_->relayout();
}

const QString& PreviewPane::subtitle() const { return header_->subtitle; }

void PreviewPane::setSubtitle(const QString& subtitle) {
  if (subtitle == header_->subtitle) return;
  header_->subtitle = subtitle;
  // The subtitle doubles as the pane's description for assistive tools.
  setAccessibleDescription(subtitle);
  header_->relayout();
}

const std::optional<QString>& PreviewPane::detail() const { return header_->detail; }

// No relayout: the detail is only read when a tooltip is asked for.
void PreviewPane::setDetail(std::optional<QString> detail) { header_->detail = std::move(detail); }

void PreviewPane::setBackground(PreviewBackground background) {
  if (background == background_) return;
  background_ = background;
  // Only the frame paints the backdrop, so only it repaints.
  frame_->update();
}

void PreviewPane::setAccuracy(const std::optional<AccuracyReport>& accuracy) {
  header_->setAccuracy(accuracy);
}

AccuracyBadge* PreviewPane::badge() const { return header_->badge(); }

void PreviewPane::setContent(QWidget* content) { frame_->setContent(content); }

QWidget* PreviewPane::content() const { return frame_->content(); }

QRect PreviewPane::subtitleRect() const {
  // Moved from header coordinates into the pane's.
  return header_->subtitleRect().translated(header_->pos());
}

QString PreviewPane::shownSubtitle() const { return header_->shownSubtitle(); }

}  // namespace sketchloom
