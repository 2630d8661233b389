/*
 * Maps the preview backdrop and compare mode enumerations to their stored raw strings and display
 * titles. Parsing walks each enumeration's array of all values and compares the text with
 * rawValue, so it accepts exactly the strings rawValue gives for the listed values.
 */
#include "model/CompareMode.h"
#include "model/PreviewBackground.h"

namespace sketchloom {

QString rawValue(PreviewBackground background) {
  switch (background) {
    case PreviewBackground::checkerboard:
      return QStringLiteral("checkerboard");
    case PreviewBackground::light:
      return QStringLiteral("light");
    case PreviewBackground::dark:
      return QStringLiteral("dark");
  }
  // Reached only by a value that matches no enumerator; such a value falls back to the
  // checkerboard.
  return QStringLiteral("checkerboard");
}

std::optional<PreviewBackground> previewBackgroundFromRawValue(const QString& raw) {
  for (PreviewBackground background : allPreviewBackgrounds)
    if (rawValue(background) == raw) return background;
  return std::nullopt;
}

QString displayTitle(PreviewBackground background) {
  switch (background) {
    case PreviewBackground::checkerboard:
      return QStringLiteral("Transparent");
    case PreviewBackground::light:
      return QStringLiteral("Light");
    case PreviewBackground::dark:
      return QStringLiteral("Dark");
  }
  return QStringLiteral("Transparent");
}

QString rawValue(CompareMode mode) {
  switch (mode) {
    case CompareMode::sideBySide:
      return QStringLiteral("sideBySide");
    case CompareMode::overlay:
      return QStringLiteral("overlay");
    case CompareMode::difference:
      return QStringLiteral("difference");
  }
  return QStringLiteral("sideBySide");
}

std::optional<CompareMode> compareModeFromRawValue(const QString& raw) {
  // The same exact match as for backdrops: "side by side" gives nothing, and only "sideBySide"
  // matches.
  for (CompareMode mode : allCompareModes)
    if (rawValue(mode) == raw) return mode;
  return std::nullopt;
}

QString displayTitle(CompareMode mode) {
  switch (mode) {
    case CompareMode::sideBySide:
      return QStringLiteral("Side by Side");
    case CompareMode::overlay:
      return QStringLiteral("Overlay");
    case CompareMode::difference:
      return QStringLiteral("Difference");
  }
  return QStringLiteral("Side by Side");
}

}  // namespace sketchloom
