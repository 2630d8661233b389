#pragma once

// The backdrop of the preview panes.

#include <array>
#include <optional>

#include <QString>

namespace sketchloom {

enum class PreviewBackground { checkerboard, light, dark };

// In the order pickers and menus list them.
inline constexpr std::array<PreviewBackground, 3> allPreviewBackgrounds{
    PreviewBackground::checkerboard, PreviewBackground::light, PreviewBackground::dark};

// "checkerboard", "light", "dark": the stored form.
QString rawValue(PreviewBackground background);
// Exactly one of the raw texts, case included; anything else gives nothing.
std::optional<PreviewBackground> previewBackgroundFromRawValue(const QString& raw);
// "Transparent", "Light", "Dark".
QString displayTitle(PreviewBackground background);

}  // namespace sketchloom
