#include "views/ReadableColor.h"

#include <algorithm>
#include <cmath>

namespace sketchloom {

namespace {

double luminance(const QColor& color) {
  const auto linear = [](double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
         0.0722 * linear(color.blueF());
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor composited(const QColor& color, const QColor& background) {
  const double alpha = color.alphaF();
  const auto mix = [alpha](double top, double bottom) {
    return top * alpha + bottom * (1 - alpha);
  };
  return QColor::fromRgbF(float(mix(color.redF(), background.redF())),
                          float(mix(color.greenF(), background.greenF())),
                          float(mix(color.blueF(), background.blueF())));
}

namespace {

// `color` made lighter or darker, a step at a time, until it stands out from
// `background` by `ratio` or can go no further.
QColor shadedUntilReadable(const QColor& color, const QColor& background, double ratio,
                           bool darker) {
  float hue = 0, saturation = 0, lightness = 0, alpha = 0;
  color.getHslF(&hue, &saturation, &lightness, &alpha);
  QColor shade = color;
  for (int step = 1; step <= 100; ++step) {
    const float moved = std::clamp(lightness + (darker ? -0.01f : 0.01f) * float(step), 0.0f, 1.0f);
    shade = QColor::fromHslF(hue, saturation, moved, alpha);
    if (contrastRatio(shade, background) >= ratio || moved <= 0 || moved >= 1) break;
  }
  return shade;
}

}  // namespace

QColor readableShade(const QColor& color, const QColor& background, double ratio) {
  if (contrastRatio(color, background) >= ratio) return color;
  // Away from the background: darker on a light one, lighter on a dark one.
  return shadedUntilReadable(color, background, ratio, luminance(background) > luminance(color));
}

QColor readableShadeLike(const QColor& color, const QColor& background, const QColor& text,
                         double ratio) {
  if (contrastRatio(color, background) >= ratio) return color;
  return shadedUntilReadable(color, background, ratio, luminance(text) < luminance(background));
}

}  // namespace sketchloom
