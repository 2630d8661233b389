#pragma once

// Keeping a colour that carries a meaning (the orange that asks for attention)
// while making sure it can be read where it is drawn: the same hue, a shade
// darker on a light background or lighter on a dark one, just as far as the
// contrast calls for.

#include <array>
#include <cstddef>

#include <QColor>

namespace sketchloom {

// The contrast ratio of two colours as accessibility guidelines measure it
// (1 to 21); alpha is ignored.
double contrastRatio(const QColor& a, const QColor& b);

// `color`, with its alpha, laid over the opaque `background`.
QColor composited(const QColor& color, const QColor& background);

// `color` when it already stands out from `background` by `ratio`, else the
// nearest shade of its hue that does, in whole steps of 1 % lightness (black
// or white when none does).
QColor readableShade(const QColor& color, const QColor& background, double ratio);

// As `readableShade`, but shaded the way `text`, what is written on that
// background, stands out from it: lighter where the text is lighter than the
// background (a selection's white text), else darker. A mid-tone background
// such as a selection's blue stands out both ways, and a symbol beside the
// text reads as part of it only when it goes the text's way.
QColor readableShadeLike(const QColor& color, const QColor& background, const QColor& text,
                         double ratio);

// The last few shades asked of `readableShadeLike`, for what paints the same
// colours on the same backgrounds over and over (every row of a list). A
// change of palette asks with other colours, which are worked out afresh.
class ReadableShades {
 public:
  QColor shadeLike(const QColor& color, const QColor& background, const QColor& text, double ratio);

 private:
  struct Entry {
    bool used = false;
    QColor color, background, text;
    double ratio = 0;
    QColor shade;
  };
  // Two marks on rows plain and selected, in an active or inactive window.
  std::array<Entry, 8> entries_{};
  std::size_t next_ = 0;
};

}  // namespace sketchloom
