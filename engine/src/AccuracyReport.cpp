/*
 * Turns an accuracy report into what a user sees: the score as a locale-formatted percentage, one
 * of two help messages, and an overlay image built from the per-pixel difference values. ICU does
 * the number formatting, with a plain one-decimal fallback. differenceImage is the only part that
 * can fail, and it reports an allocation failure through the optional status.
 */
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include "sketchloom/Accuracy.h"

namespace sketchloom {

std::string AccuracyReport::matchText(const std::string& locale) const {
  // The score is a fraction, so 0.8734 becomes 87.34 and reads "87.3% match", or "87,3% match" in
  // a locale that uses a decimal comma.
  const double percent = score * 100;
  const icu::Locale where =
      locale.empty() ? icu::Locale::getDefault() : icu::Locale(locale.c_str());
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(where, status));
  std::string text;
  if (U_SUCCESS(status) && format) {
    format->setMinimumFractionDigits(1);
    format->setMaximumFractionDigits(1);
    format->setGroupingUsed(false);
    icu::UnicodeString formatted;
    format->format(percent, formatted);
    formatted.toUTF8String(text);
  } else {
    // Without locale data the number still reads sensibly.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", percent);
    text = buffer;
  }
  return text + "% match";
}

std::string AccuracyReport::helpText() const {
  return hasColorMismatch
             ? "Some colors differ substantially from the original. Check small details or try "
               "more colors."
             : "How closely the traced shapes and colors reproduce the original's pixels.";
}

std::optional<RGBAImage> AccuracyReport::differenceImage(int width, int height,
                                                         WorkStatus* status) const {
  if (status) *status = WorkStatus::finished;
  // Non-positive dimensions, or a size that does not match the difference plane, give no image
  // while the status stays finished.
  if (width <= 0 || height <= 0) return std::nullopt;
  const std::size_t n = std::size_t(width) * std::size_t(height);
  if (n != difference.size()) return std::nullopt;
  try {
    RGBAImage image{width, height, std::vector<std::uint8_t>(n * 4, 0)};
    for (std::size_t i = 0; i < n; ++i) {
      const float v = difference[i];
      // NaN maps to 0 and other values are clamped to 0..1; 0.5 truncates to byte 127.
      const float limited = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
      const auto b = std::uint8_t(limited * 255.0f);
      // Only red and alpha are set, so green and blue stay 0 and the overlay is red, as opaque as
      // the difference is large.
      image.pixels[i * 4] = b;
      image.pixels[i * 4 + 3] = b;
    }
    return image;
  } catch (const std::bad_alloc&) {
    // No overlay rather than the end of the program.
    if (status) *status = WorkStatus::outOfMemory;
    return std::nullopt;
  }
}

}  // namespace sketchloom
