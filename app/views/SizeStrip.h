#pragma once

#include <array>
#include <memory>

#include <QRectF>
#include <QWidget>

#include "model/PreviewBackground.h"
#include "views/PreviewDrawing.h"

namespace sketchloom {

// The trace at the small sizes an icon is used at, 16 to 64 points, each in a
// rounded cell on the preview backdrop with its size below it. Given the
// framed artwork, it shows what an export would contain.
class SizeStrip : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::array<int, 5> sizes{16, 24, 32, 48, 64};

  explicit SizeStrip(QWidget* parent = nullptr);

  // Null shows the backdrops alone.
  void setArtwork(std::shared_ptr<const ArtworkPaths> artwork);
  const std::shared_ptr<const ArtworkPaths>& artwork() const { return artwork_; }
  void setBackground(PreviewBackground background);
  PreviewBackground background() const { return background_; }
  void setFill(LayerFill fill);

  // Where an artwork of w × h lands in the square of side `size`: scaled to
  // fit without a margin and centred; empty for an artwork without width or
  // height.
  static QRectF cellRect(double size, double artworkWidth, double artworkHeight);

  // The rounded cell of each size, in the strip's coordinates, in order.
  QRect cellBounds(int index) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont captionFont() const;
  int captionWidth(int index) const;
  int columnWidth(int index) const;

  std::shared_ptr<const ArtworkPaths> artwork_;
  PreviewBackground background_ = PreviewBackground::checkerboard;
  LayerFill fill_;
};

}  // namespace sketchloom
