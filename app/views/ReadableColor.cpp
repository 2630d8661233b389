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

double contrastOfLuminances(double a, double b) {
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
  return contrastOfLuminances(luminance(a), luminance(b));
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

// `color` made lighter or darker in steps of 1 % lightness, as few steps as
// it takes to stand out from a background of luminance `backgroundLuminance`
// by `ratio`, or as many as it can go (at most 100).
//
// Whether a step is enough only changes once along the way: the shade's
// luminance moves one way with its lightness, and its contrast, below
// `ratio` at the start, can only shrink until the shade passes the
// background's luminance and only grow after that. So the first step that is
// enough is found by halving the range, at the very step a walk would stop.
QColor shadedUntilReadable(const QColor& color, double backgroundLuminance, double ratio,
                           bool darker) {
  float hue = 0, saturation = 0, lightness = 0, alpha = 0;
  color.getHslF(&hue, &saturation, &lightness, &alpha);
  const auto moved = [&](int step) {
    return std::clamp(lightness + (darker ? -0.01f : 0.01f) * float(step), 0.0f, 1.0f);
  };
  const auto shade = [&](int step) {
    return QColor::fromHslF(hue, saturation, moved(step), alpha);
  };
  const auto enough = [&](int step) {
    const float reached = moved(step);
    return reached <= 0 || reached >= 1 ||
           contrastOfLuminances(luminance(shade(step)), backgroundLuminance) >= ratio;
  };
  constexpr int lastStep = 100;
  int low = 1, high = lastStep;  // the first step that is enough, else the last, lies in here
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (enough(middle))
      high = middle;
    else
      low = middle + 1;
  }
  return shade(low);
}

}  // namespace

QColor readableShade(const QColor& color, const QColor& background, double ratio) {
  const double backgroundLuminance = luminance(background);
  const double colorLuminance = luminance(color);
  if (contrastOfLuminances(colorLuminance, backgroundLuminance) >= ratio) return color;
  // Away from the background: darker on a light one, lighter on a dark one.
  return shadedUntilReadable(color, backgroundLuminance, ratio,
                             backgroundLuminance > colorLuminance);
}

QColor readableShadeLike(const QColor& color, const QColor& background, const QColor& text,
                         double ratio) {
  const double backgroundLuminance = luminance(background);
  if (contrastOfLuminances(luminance(color), backgroundLuminance) >= ratio) return color;
  return shadedUntilReadable(color, backgroundLuminance, ratio,
                             luminance(text) < backgroundLuminance);
}

QColor ReadableShades::shadeLike(const QColor& color, const QColor& background, const QColor& text,
                                 double ratio) {
  for (const Entry& entry : entries_)
    if (entry.used && entry.color == color && entry.background == background &&
        entry.text == text && entry.ratio == ratio)
      return entry.shade;
  Entry& entry = entries_[next_];
  next_ = (next_ + 1) % entries_.size();
  entry = Entry{true, color, background,
                text, ratio, readableShadeLike(color, background, text, ratio)};
  return entry.shade;
}

}  // namespace sketchloom
