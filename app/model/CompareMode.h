#pragma once

// How the source image and its trace are compared in the detail view.

#include <array>
#include <optional>

#include <QString>

namespace sketchloom {

enum class CompareMode { sideBySide, overlay, difference };

// In the order pickers and menus list them.
inline constexpr std::array<CompareMode, 3> allCompareModes{
    CompareMode::sideBySide, CompareMode::overlay, CompareMode::difference};

// "sideBySide", "overlay", "difference": the stored form.
QString rawValue(CompareMode mode);
// Exactly one of the raw texts, case included; a display title gives nothing.
std::optional<CompareMode> compareModeFromRawValue(const QString& raw);
// "Side by Side", "Overlay", "Difference".
QString displayTitle(CompareMode mode);

}  // namespace sketchloom
