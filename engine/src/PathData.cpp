#include "sketchloom/PathData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <span>
#include <string_view>

namespace sketchloom::SVGWriter {

namespace {

// Room for the longest fixed-point double: 309 integer digits, sign, point
// and three decimals.
constexpr std::size_t numberCapacity = 320;

int clampDecimals(int decimals) { return std::clamp(decimals, 0, 3); }

// std::to_chars in fixed notation rounds exactly like printf("%.Nf") and never
// looks at the locale, which Qt sets from the environment.
std::string_view formatInto(char (&buffer)[numberCapacity], double value, int decimals,
                            bool compact) {
  char* first = buffer;
  char* last = std::to_chars(buffer, buffer + numberCapacity, value, std::chars_format::fixed,
                             clampDecimals(decimals))
                   .ptr;
  if (std::find(first, last, '.') != last) {
    while (last[-1] == '0') --last;
    if (last[-1] == '.') --last;
  }
  std::string_view text(first, std::size_t(last - first));
  if (text == "-0") return "0";
  if (compact) {
    if (text.starts_with("0.")) return text.substr(1);
    if (text.starts_with("-0.")) {
      buffer[1] = '-';
      return std::string_view(buffer + 1, text.size() - 1);
    }
  }
  return text;
}

double gridScale(int decimals) {
  static constexpr double scales[] = {1, 10, 100, 1000};
  return scales[clampDecimals(decimals)];
}

// Every point is snapped before it is compared or subtracted, so that the
// relative form lands exactly where the absolute form does.
struct Grid {
  double scale;
  double snap(double v) const { return std::round(v * scale) / scale; }
  Vec snap(Vec p) const { return {snap(p.x), snap(p.y)}; }
};

class AbsoluteWriter {
 public:
  AbsoluteWriter(std::string& out, int decimals) : out_(out), decimals_(decimals) {}

  void command(char letter, std::initializer_list<double> numbers) {
    out_ += letter;
    bool first = true;
    for (double v : numbers) {
      if (!first) out_ += ' ';
      first = false;
      char buffer[numberCapacity];
      out_ += formatInto(buffer, v, decimals_, false);
    }
  }

 private:
  std::string& out_;
  int decimals_;
};

class RelativeWriter {
 public:
  RelativeWriter(std::string& out, int decimals) : out_(out), decimals_(decimals) {}

  // "m" is always written: each contour starts its own run of letters.
  void startContour(Vec delta) {
    char buffer[numberCapacity];
    out_ += 'm';
    out_ += formatInto(buffer, delta.x, decimals_, true);
    previous_ = 'm';
    const double rest[] = {delta.y};
    numbers(rest);
  }

  // A letter equal to the previous one is implied; a space then keeps the
  // first number apart from the last one, unless its own sign does.
  void command(char letter, std::initializer_list<double> values) {
    char buffer[numberCapacity];
    const std::string_view first = formatInto(buffer, *values.begin(), decimals_, true);
    if (letter != previous_)
      out_ += letter;
    else if (first.front() != '-')
      out_ += ' ';
    previous_ = letter;
    out_ += first;
    numbers(std::span(values.begin() + 1, values.end()));
  }

  void close() { out_ += 'z'; }

 private:
  void numbers(std::span<const double> values) {
    for (double v : values) {
      char buffer[numberCapacity];
      const std::string_view text = formatInto(buffer, v, decimals_, true);
      if (text.front() != '-') out_ += ' ';
      out_ += text;
    }
  }

  std::string& out_;
  int decimals_;
  char previous_ = 'm';
};

std::size_t estimatedLength(const std::vector<Contour>& contours) {
  std::size_t n = 0;
  for (const Contour& c : contours) n += 16 + 14 * c.segments.size();
  return n;
}

}  // namespace

std::string format(double value, int decimals, bool compact) {
  char buffer[numberCapacity];
  return std::string(formatInto(buffer, value, decimals, compact));
}

std::string sideText(double side, int decimals) {
  static constexpr double smallest[] = {1, 0.1, 0.01, 0.001};  // 10^-decimals
  return format(std::max(side, smallest[std::clamp(decimals, 0, 3)]), decimals);
}

std::string absolutePathData(const std::vector<Contour>& contours, int decimals) {
  std::string out;
  out.reserve(estimatedLength(contours));
  const Grid grid{gridScale(decimals)};
  AbsoluteWriter writer(out, decimals);
  for (const Contour& contour : contours) {
    const Vec s = grid.snap(contour.start);
    writer.command('M', {s.x, s.y});
    for (const Segment& segment : contour.segments) {
      const Vec e = grid.snap(segment.to);
      if (segment.isCurve()) {
        const Vec a = grid.snap(segment.c1);
        const Vec b = grid.snap(segment.c2);
        writer.command('C', {a.x, a.y, b.x, b.y, e.x, e.y});
      } else {
        writer.command('L', {e.x, e.y});
      }
    }
    out += 'Z';
  }
  return out;
}

std::string relativePathData(const std::vector<Contour>& contours, int decimals) {
  std::string out;
  out.reserve(estimatedLength(contours));
  const Grid grid{gridScale(decimals)};
  RelativeWriter writer(out, decimals);
  // After "z" the pen is back at the contour's start, so each move is
  // measured from the previous start, not from the previous last point.
  Vec previousStart{0, 0};
  for (const Contour& contour : contours) {
    const Vec s = grid.snap(contour.start);
    writer.startContour({s.x - previousStart.x, s.y - previousStart.y});
    previousStart = s;
    Vec c = s;
    const std::size_t n = contour.segments.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Segment& segment = contour.segments[i];
      const Vec e = grid.snap(segment.to);
      if (segment.isCurve()) {
        const Vec a = grid.snap(segment.c1);
        const Vec b = grid.snap(segment.c2);
        writer.command('c', {a.x - c.x, a.y - c.y, b.x - c.x, b.y - c.y, e.x - c.x, e.y - c.y});
        c = e;
        continue;
      }
      if (i == n - 1 && e == s) continue;  // "z" draws the closing line
      if (e == c) continue;
      if (e.y != c.y) {
        if (e.x != c.x)
          writer.command('l', {e.x - c.x, e.y - c.y});
        else
          writer.command('v', {e.y - c.y});
      } else {
        writer.command('h', {e.x - c.x});
      }
      c = e;
    }
    writer.close();
  }
  return out;
}

}  // namespace sketchloom::SVGWriter
