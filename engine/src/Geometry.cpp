/*
 * Turns colours into hex text, feeds contours to a path sink, and counts a trace's segments.
 */
#include "sketchloom/Geometry.h"

#include <cmath>

namespace sketchloom {

namespace {

// NaN maps to 0. Other values are rounded half away from zero and clamped, so 127.5 becomes 128
// and 300 becomes 255.
int channelByte(double v) {
  if (std::isnan(v)) return 0;
  const double rounded = std::round(v);
  if (rounded <= 0) return 0;
  if (rounded >= 255) return 255;
  return int(rounded);
}

}  // namespace

std::string RGB::hexString() const {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text = "#000000";
  const int channels[3] = {channelByte(r), channelByte(g), channelByte(b)};
  for (int i = 0; i < 3; ++i) {
    text[1 + 2 * i] = digits[channels[i] >> 4];
    text[2 + 2 * i] = digits[channels[i] & 15];
  }
  return text;
}

// Each contour becomes one closed subpath: a move to its start, then one line or curve for each
// segment.
void Contour::makePath(const std::vector<Contour>& contours, PathSink& sink) {
  for (const Contour& contour : contours) {
    sink.moveTo(contour.start);
    for (const Segment& s : contour.segments) {
      if (s.isCurve())
        sink.curveTo(s.c1, s.c2, s.to);
      else
        sink.lineTo(s.to);
    }
    sink.close();
  }
}

// Starts are not counted, so a contour adds one node per segment.
std::size_t TraceResult::nodeCount() const {
  std::size_t count = 0;
  for (const TracedLayer& layer : layers)
    for (const Contour& contour : layer.contours) count += contour.segments.size();
  return count;
}

}  // namespace sketchloom
