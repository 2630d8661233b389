#include "model/DisplayColor.h"

#include <algorithm>
#include <cmath>

namespace sketchloom {

QColor displayColor(const RGB& color, double alpha) {
  const float a = std::isnan(alpha) ? 0.f : float(std::clamp(alpha, 0.0, 1.0));
  const auto channel = [](double v) { return std::isfinite(v) ? float(v / 255) : 0.f; };
  return QColor::fromRgbF(channel(color.r), channel(color.g), channel(color.b), a);
}

RGB rgbFromColor(const QColor& color) {
  if (!color.isValid()) return RGB{0, 0, 0};
  if (color.spec() == QColor::ExtendedRgb)
    return RGB{double(color.redF()) * 255, double(color.greenF()) * 255,
               double(color.blueF()) * 255};
  // In-gamut colours are kept as 16-bit channels; dividing those in double
  // gives whole 8-bit steps back exactly.
  const QRgba64 rgb = color.toRgb().rgba64();
  return RGB{rgb.red() * 255.0 / 65535, rgb.green() * 255.0 / 65535, rgb.blue() * 255.0 / 65535};
}

}  // namespace sketchloom
