#pragma once

// The one list of output formats: their names, extensions and content types,
// safe base names and file names, and rendering an artwork in a format.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "sketchloom/FileWrapper.h"
#include "sketchloom/Geometry.h"
#include "sketchloom/Options.h"

namespace sketchloom {

class ExportFormat {
 public:
  enum Value : unsigned char { svg, pdf, swiftUI, vectorDrawable, react, imageSet };

  // SVG, the default format of export and copy.
  constexpr ExportFormat() = default;
  constexpr ExportFormat(Value value) : value_(value) {}
  // Formats compare, switch and sort as their enumerators.
  constexpr operator Value() const { return value_; }

  // In menu order.
  static const std::array<ExportFormat, 6> allCases;

  // Exactly one of the six raw values, case-sensitive; anything else is absent.
  static std::optional<ExportFormat> fromRawValue(std::string_view raw);

  std::string_view rawValue() const;       // "svg", "swiftUI", ...: the case name
  std::string_view displayName() const;    // "SwiftUI Shape": menus and pickers
  std::string_view shortName() const;      // "SwiftUI"
  std::string_view clipboardName() const;  // the short name, but "PDF" for an image set
  std::string_view fileExtension() const;  // without the dot
  std::string_view contentType() const;    // MIME type; "inode/directory" for an image set
  bool isDirectory() const { return value_ == imageSet; }

  // A base name safe as a file name, from prefix + image name + suffix. Always
  // valid UTF-8 (ill-formed bytes become U+FFFD) and never empty.
  static std::string sanitizedBaseName(std::string_view raw);

  // The file (or, for an image set, folder) name of a safe base name.
  std::string fileName(std::string_view base) const;

  // The bytes of the format; an image set gives its PDF. Never fails: an
  // artwork without layers is an empty drawing.
  Bytes data(const Artwork& artwork, const OutputOptions& options, std::string_view name) const;

  // What is written to disk: the image-set folder (which names itself and its
  // files), or an unnamed regular file holding exactly `data`.
  FileWrapper fileWrapper(const Artwork& artwork, const OutputOptions& options,
                          std::string_view name) const;

 private:
  Value value_ = svg;
};

inline constexpr std::array<ExportFormat, 6> ExportFormat::allCases{
    ExportFormat::svg,   ExportFormat::pdf,     ExportFormat::swiftUI, ExportFormat::vectorDrawable,
    ExportFormat::react, ExportFormat::imageSet};

// The names a generated SwiftUI type must not take (they would shadow the
// framework's own types), compared case-sensitively.
inline constexpr std::array<std::string_view, 14> reservedTypeNames{
    "View",      "Shape",       "Path",    "Color",
    "ZStack",    "CGRect",      "CGPoint", "CGAffineTransform",
    "FillStyle", "ContentMode", "Self",    "Any",
    "Type",      "Protocol"};

bool isReservedTypeName(std::string_view name);

// An ASCII identifier from a base name: words split at every character that
// is neither a letter nor a number, each capitalised, joined; "Icon" when
// nothing is left, "Icon" in front when it starts with a digit.
std::string typeName(std::string_view baseName);

// The SwiftUI format's type name: the type name, with "Icon" appended when it
// is reserved.
std::string swiftUITypeName(std::string_view baseName);

}  // namespace sketchloom

template <>
struct std::hash<sketchloom::ExportFormat> {
  std::size_t operator()(sketchloom::ExportFormat format) const noexcept {
    return std::hash<int>{}(int(sketchloom::ExportFormat::Value(format)));
  }
};
