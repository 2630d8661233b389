#pragma once

// The values a trace travels in: points, outline segments, closed contours,
// colours, layers and results. Coordinates are pixels of the traced bitmap,
// origin top left, y downwards; pixel (i, j) covers (i, j)...(i + 1, j + 1).

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sketchloom {

struct Vec {
  double x = 0;  // horizontal, to the right
  double y = 0;  // vertical, downwards

  friend bool operator==(const Vec&, const Vec&) = default;
};

// One piece of an outline, starting where the previous one ended.
struct Segment {
  enum class Kind { line, curve };

  Kind kind = Kind::line;
  Vec c1;  // first control point (curves only)
  Vec c2;  // second control point (curves only)
  Vec to;  // end point

  static Segment line(Vec to) { return Segment{Kind::line, {}, {}, to}; }
  static Segment curve(Vec c1, Vec c2, Vec to) { return Segment{Kind::curve, c1, c2, to}; }

  bool isCurve() const { return kind == Kind::curve; }

  friend bool operator==(const Segment& a, const Segment& b) {
    if (a.kind != b.kind || !(a.to == b.to)) return false;
    return a.kind == Kind::line || (a.c1 == b.c1 && a.c2 == b.c2);
  }
};

// Receives a path: what the writers, Cairo and the app's painter paths share.
class PathSink {
 public:
  virtual ~PathSink() = default;
  virtual void moveTo(Vec p) = 0;
  virtual void lineTo(Vec p) = 0;
  virtual void curveTo(Vec c1, Vec c2, Vec to) = 0;
  virtual void close() = 0;
};

// A closed outline; whoever draws it closes the path back to `start`.
// Its direction means nothing: layers are filled with the even-odd rule.
struct Contour {
  Vec start;
  std::vector<Segment> segments;

  friend bool operator==(const Contour&, const Contour&) = default;

  // Moves to each start, adds its segments and closes it, in array order.
  static void makePath(const std::vector<Contour>& contours, PathSink& sink);
};

// An sRGB colour with channels on 0...255, not clamped when stored.
struct RGB {
  double r = 0;
  double g = 0;
  double b = 0;

  friend bool operator==(const RGB&, const RGB&) = default;

  // "#rrggbb": each channel rounded half away from zero, limited to 0...255;
  // a channel that is not a number gives 00.
  std::string hexString() const;
};

struct TracedLayer {
  std::string id;                   // "#rrggbb", with "-2", "-3"... for repeats
  RGB color;                        // fill colour
  std::vector<Contour> contours;    // filled together, even-odd
  double opacity = 1;               // 0...1
  std::optional<std::string> name;  // user-given; the tracer leaves it absent

  friend bool operator==(const TracedLayer&, const TracedLayer&) = default;
};

struct TraceResult {
  int width = 0;                    // bitmap pixels
  int height = 0;                   // bitmap pixels
  std::vector<TracedLayer> layers;  // painted in order, first at the bottom

  friend bool operator==(const TraceResult&, const TraceResult&) = default;

  // Segments over all contours of all layers; start points do not count.
  std::size_t nodeCount() const;
};

// A result ready for drawing or writing, in canvas coordinates.
struct Artwork {
  double width = 0;   // output units
  double height = 0;  // output units
  std::vector<TracedLayer> layers;

  friend bool operator==(const Artwork&, const Artwork&) = default;

  // The unframed artwork of a result: its size as numbers, layers unchanged.
  static Artwork unframed(const TraceResult& result) {
    return Artwork{double(result.width), double(result.height), result.layers};
  }
};

}  // namespace sketchloom

template <>
struct std::hash<sketchloom::RGB> {
  std::size_t operator()(const sketchloom::RGB& c) const noexcept {
    std::size_t h = std::hash<double>{}(c.r);
    h = h * 1000003u ^ std::hash<double>{}(c.g);
    return h * 1000003u ^ std::hash<double>{}(c.b);
  }
};
