#pragma once

#include <memory>

#include <QRectF>
#include <QWidget>

#include "views/PreviewDrawing.h"

namespace sketchloom {

// Draws traced artwork into a rectangle of the widget's own coordinates,
// optionally with its outlines and node markers (in the palette's highlight
// colour); transparent elsewhere.
class VectorView : public QWidget {
  Q_OBJECT

 public:
  explicit VectorView(QWidget* parent = nullptr);

  const std::shared_ptr<const ArtworkPaths>& artwork() const { return artwork_; }
  // Null draws nothing.
  void setArtwork(std::shared_ptr<const ArtworkPaths> artwork);
  void setFill(LayerFill fill);
  bool showOutlines() const { return showOutlines_; }
  void setShowOutlines(bool show);
  const QRectF& artworkRect() const { return rect_; }
  void setArtworkRect(const QRectF& rect);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<const ArtworkPaths> artwork_;
  LayerFill fill_;
  bool showOutlines_ = false;
  QRectF rect_;
};

}  // namespace sketchloom
