/*
 * Builds an image-set directory holding the artwork as a PDF and a Contents.json that names that
 * PDF. jsonString checks the whole name as UTF-8 before escaping any byte. imageSetContents writes
 * a fixed JSON layout with the escaped file name and a rendering intent. imageSetWrapper ties the
 * two files under a name ending in ".imageset".
 */
#include "sketchloom/ImageSetWriter.h"

#include <unicode/utf8.h>

#include <optional>
#include <string>

#include "sketchloom/PDFWriter.h"

namespace sketchloom {

namespace {

// A JSON string as Foundation's encoder writes it: quote, backslash and
// control characters escaped, "/" as "\/", everything else as it is. Absent
// when the text is not UTF-8 and so cannot be encoded.
std::optional<std::string> jsonString(std::string_view text) {
  // The first pass only validates. U8_NEXT yields a negative code point for an ill-formed
  // sequence, and that rejects the whole text.
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const int32_t length = int32_t(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0) return std::nullopt;
  }

  static constexpr char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '/':
        out += "\\/";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

Bytes utf8Bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace

Bytes imageSetContents(std::string_view fileName, bool isTemplate) {
  // A name that is not UTF-8 is replaced by a fixed name, so the JSON always parses.
  const std::string name = jsonString(fileName).value_or("\"image.pdf\"");
  std::string text;
  text += "{\n";
  text += "  \"images\" : [\n";
  text += "    {\n";
  text += "      \"filename\" : " + name + ",\n";
  text += "      \"idiom\" : \"universal\"\n";
  text += "    }\n";
  text += "  ],\n";
  text += "  \"info\" : {\n";
  text += "    \"author\" : \"xcode\",\n";
  text += "    \"version\" : 1\n";
  text += "  },\n";
  text += "  \"properties\" : {\n";
  text += "    \"preserves-vector-representation\" : true,\n";
  // Only a currentColor fill marks the image as a template.
  text += std::string("    \"template-rendering-intent\" : ") +
          (isTemplate ? "\"template\"" : "\"original\"") + "\n";
  text += "  }\n";
  text += "}\n";
  return utf8Bytes(text);
}

FileWrapper imageSetWrapper(const Artwork& artwork, const OutputOptions& options,
                            std::string_view name) {
  // The same pdfName is given to the file and written into Contents.json, which keeps the
  // reference matching the file beside it.
  const std::string pdfName = std::string(name) + ".pdf";
  std::vector<FileWrapper> files;
  files.push_back(FileWrapper::regularFile(SVGWriter::pdf(artwork, options), pdfName));
  files.push_back(FileWrapper::regularFile(
      imageSetContents(pdfName, options.fill == FillOption::currentColor), "Contents.json"));
  return FileWrapper::directory(std::string(name) + ".imageset", std::move(files));
}

}  // namespace sketchloom
