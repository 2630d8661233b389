#include "sketchloom/ExportFormat.h"

#include "sketchloom/ImageSetWriter.h"
#include "sketchloom/PDFWriter.h"
#include "sketchloom/ReactWriter.h"
#include "sketchloom/SVGWriter.h"
#include "sketchloom/SwiftUIWriter.h"
#include "sketchloom/VectorDrawableWriter.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace sketchloom {

namespace {

struct FormatInfo {
  std::string_view rawValue;
  std::string_view displayName;
  std::string_view shortName;
  std::string_view clipboardName;
  std::string_view fileExtension;
  std::string_view contentType;
};

// Indexed by ExportFormat::Value.
constexpr FormatInfo formatInfo[] = {
    {"svg", "SVG", "SVG", "SVG", "svg", "image/svg+xml"},
    {"pdf", "PDF", "PDF", "PDF", "pdf", "application/pdf"},
    {"swiftUI", "SwiftUI Shape", "SwiftUI", "SwiftUI", "swift", "text/x-swift"},
    {"vectorDrawable", "Android VectorDrawable", "VectorDrawable", "VectorDrawable", "xml",
     "application/xml"},
    {"react", "React Component", "React", "React", "jsx", "text/jsx"},
    // Copying an image set puts its PDF on the clipboard, hence "PDF".
    {"imageSet", "Xcode Image Set", "Image Set", "PDF", "imageset", "inode/directory"},
};

// Code points of UTF-8 text; an ill-formed sequence becomes U+FFFD, so what
// comes out again is always valid UTF-8 however a file name was encoded.
std::u32string decodeUTF8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const int32_t length = int32_t(std::min<std::size_t>(text.size(), INT32_MAX));
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT_OR_FFFD(s, i, length, c);
    out.push_back(char32_t(c));
  }
  return out;
}

std::string encodeUTF8(const std::u32string& text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    uint8_t buffer[U8_MAX_LENGTH];
    int32_t n = 0;
    UBool error = false;
    U8_APPEND(buffer, n, U8_MAX_LENGTH, UChar32(c), error);
    if (error) continue;
    out.append(reinterpret_cast<const char*>(buffer), std::size_t(n));
  }
  return out;
}

// Unicode White_Space in the sense of "whitespace and newlines": the Z
// categories, the C0 controls from tab to carriage return, and NEL.
bool isWhitespaceOrNewline(char32_t c) {
  if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
  switch (u_charType(UChar32(c))) {
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return true;
    default:
      return false;
  }
}

bool isASCIIAlphanumeric(UChar32 c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A character (grapheme cluster) is a letter or a number by its first scalar.
bool isLetterOrNumber(UChar32 first) {
  return u_hasBinaryProperty(first, UCHAR_ALPHABETIC) ||
         u_getIntPropertyValue(first, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

void appendASCIIAlphanumerics(const icu::UnicodeString& text, std::string& out) {
  for (int32_t i = 0; i < text.length();) {
    const UChar32 c = text.char32At(i);
    if (isASCIIAlphanumeric(c)) out.push_back(char(c));
    i += U16_LENGTH(c);
  }
}

}  // namespace

std::optional<ExportFormat> ExportFormat::fromRawValue(std::string_view raw) {
  for (ExportFormat format : allCases)
    if (format.rawValue() == raw) return format;
  return std::nullopt;
}

std::string_view ExportFormat::rawValue() const { return formatInfo[value_].rawValue; }
std::string_view ExportFormat::displayName() const { return formatInfo[value_].displayName; }
std::string_view ExportFormat::shortName() const { return formatInfo[value_].shortName; }
std::string_view ExportFormat::clipboardName() const { return formatInfo[value_].clipboardName; }
std::string_view ExportFormat::fileExtension() const { return formatInfo[value_].fileExtension; }
std::string_view ExportFormat::contentType() const { return formatInfo[value_].contentType; }

std::string ExportFormat::sanitizedBaseName(std::string_view raw) {
  std::u32string text = decodeUTF8(raw);
  std::erase(text, U'\0');
  std::replace(text.begin(), text.end(), U'/', U'-');
  std::replace(text.begin(), text.end(), U':', U'-');

  std::u32string joined;
  joined.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'.' && i + 1 < text.size() && text[i + 1] == U'.') {
      joined.push_back(U'-');
      ++i;
    } else {
      joined.push_back(text[i]);
    }
  }

  std::size_t begin = 0, end = joined.size();
  while (begin < end && isWhitespaceOrNewline(joined[begin])) ++begin;
  while (end > begin && isWhitespaceOrNewline(joined[end - 1])) --end;
  // Leading dots go only after trimming: ". .x" keeps its inner space.
  while (begin < end && joined[begin] == U'.') ++begin;

  if (begin == end) return "Image";
  return encodeUTF8(joined.substr(begin, end - begin));
}

std::string ExportFormat::fileName(std::string_view base) const {
  switch (value_) {
    case swiftUI:
      return swiftUITypeName(base) + ".swift";
    case react:
      return typeName(base) + ".jsx";
    default:
      return std::string(base) + "." + std::string(fileExtension());
  }
}

Bytes ExportFormat::data(const Artwork& artwork, const OutputOptions& options,
                         std::string_view name) const {
  const auto utf8 = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
  switch (value_) {
    case svg:
      return utf8(SVGWriter::svg(artwork, options));
    case pdf:
    case imageSet:  // where bytes are wanted, an image set is its PDF
      return SVGWriter::pdf(artwork, options);
    case swiftUI:
      return utf8(SVGWriter::swiftUI(artwork, options, name));
    case vectorDrawable:
      return utf8(SVGWriter::vectorDrawable(artwork, options));
    case react:
      return utf8(SVGWriter::react(artwork, options, name));
  }
  return {};
}

FileWrapper ExportFormat::fileWrapper(const Artwork& artwork, const OutputOptions& options,
                                      std::string_view name) const {
  if (value_ == imageSet) return imageSetWrapper(artwork, options, name);
  return FileWrapper::regularFile(data(artwork, options, name));
}

bool isReservedTypeName(std::string_view name) {
  return std::find(reservedTypeNames.begin(), reservedTypeNames.end(), name) !=
         reservedTypeNames.end();
}

std::string typeName(std::string_view baseName) {
  const icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(baseName.data(), int32_t(baseName.size())));

  // Words are runs of characters, not of scalars: a letter with combining
  // marks is one character, whose first scalar decides what it is.
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> characters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));

  std::string result;
  if (U_SUCCESS(status) && characters) {
    characters->setText(text);
    bool inWord = false;
    for (int32_t start = characters->first(), end = characters->next();
         end != icu::BreakIterator::DONE; start = end, end = characters->next()) {
      if (!isLetterOrNumber(text.char32At(start))) {
        inWord = false;
        continue;
      }
      icu::UnicodeString character(text, start, end - start);
      if (!inWord) character.toUpper(icu::Locale::getRoot());
      inWord = true;
      // Only ASCII letters and digits survive; filtering each character as it
      // comes gives the same as filtering the joined words.
      appendASCIIAlphanumerics(character, result);
    }
  }

  if (result.empty()) return "Icon";
  if (result.front() >= '0' && result.front() <= '9') return "Icon" + result;
  return result;
}

std::string swiftUITypeName(std::string_view baseName) {
  std::string name = typeName(baseName);
  if (isReservedTypeName(name)) name += "Icon";
  return name;
}

}  // namespace sketchloom
