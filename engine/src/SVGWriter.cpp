/*
 * Writes the artwork as an SVG document with one path per layer, carrying an optional id, a fill,
 * an opacity below 1 and the even-odd rule, or as a data URI of that document. Layer names become
 * XML ids: elementID reduces a name to letters, marks, digits, '-', '_' and '.', and elementIDs
 * gives repeats a numeric suffix so ids stay distinct.
 */
#include "sketchloom/SVGWriter.h"

#include <algorithm>
#include <unordered_set>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace sketchloom::SVGWriter {

namespace {

constexpr std::string_view svgNamespace = "http://www.w3.org/2000/svg";

bool isLetterOrMark(UChar32 c) { return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK)) != 0; }

bool isAlphanumeric(UChar32 c) {
  return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

bool isAllowedInURI(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("@-._~!$&'()*+,;=:/?").find(char(c)) != std::string_view::npos;
}

}  // namespace

void appendAttribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  out += value;
  out += '"';
}

std::string elementID(std::string_view name) {
  std::string id;
  id.reserve(name.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
  const int32_t length = int32_t(name.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c;
    // Each kept code point is copied as its original bytes; any other code point or malformed
    // sequence becomes one '-', and runs collapse, e.g. "My Layer #1" gives "My-Layer-1".
    U8_NEXT(bytes, i, length, c);  // a malformed sequence gives c < 0
    if (c >= 0 && (isAlphanumeric(c) || c == '-' || c == '_' || c == '.'))
      id.append(name.substr(std::size_t(start), std::size_t(i - start)));
    else if (id.empty() || id.back() != '-')
      id += '-';
  }
  const std::size_t first = id.find_first_not_of('-');
  // A name with no kept character gives "layer".
  if (first == std::string::npos) return "layer";
  id = id.substr(first, id.find_last_not_of('-') + 1 - first);

  int32_t i = 0;
  UChar32 c;
  U8_NEXT(reinterpret_cast<const uint8_t*>(id.data()), i, int32_t(id.size()), c);
  // An id whose first code point is not a letter, mark or '_' gets a leading '_', e.g. "1st"
  // becomes "_1st".
  if (c != '_' && !isLetterOrMark(c)) id = "_" + id;
  return id;
}

std::vector<std::optional<std::string>> elementIDs(const std::vector<TracedLayer>& layers) {
  std::vector<std::optional<std::string>> ids;
  ids.reserve(layers.size());
  std::unordered_set<std::string> given;
  for (const TracedLayer& layer : layers) {
    if (!layer.name) {
      ids.emplace_back();
      continue;
    }
    const std::string base = elementID(*layer.name);
    std::string id = base;
    // Repeats take the first free suffix from 2: two layers named "Sky" give "Sky" and "Sky-2"; a
    // layer without a name gets no id and reserves nothing.
    for (int n = 2; given.contains(id); ++n) id = base + "-" + std::to_string(n);
    given.insert(id);
    ids.emplace_back(std::move(id));
  }
  return ids;
}

std::string svg(const Artwork& artwork, const OutputOptions& options) {
  const int decimals = options.decimals;
  const std::string width = sideText(artwork.width, decimals);
  const std::string height = sideText(artwork.height, decimals);
  const std::vector<std::optional<std::string>> ids = elementIDs(artwork.layers);

  std::string out = "<svg";
  appendAttribute(out, "xmlns", svgNamespace);
  if (!options.responsive) {
    appendAttribute(out, "width", width);
    appendAttribute(out, "height", height);
  }
  appendAttribute(out, "viewBox", "0 0 " + width + " " + height);
  out += ">\n";

  for (std::size_t i = 0; i < artwork.layers.size(); ++i) {
    const TracedLayer& layer = artwork.layers[i];
    out += "  <path";
    if (ids[i]) appendAttribute(out, "id", *ids[i]);
    appendAttribute(out, "fill", options.fillValue(layer));
    if (layer.opacity < 1) appendAttribute(out, "fill-opacity", format(layer.opacity, 3, false));
    appendAttribute(out, "fill-rule", "evenodd");
    appendAttribute(out, "d",
                    options.optimizePaths ? relativePathData(layer.contours, decimals)
                                          : absolutePathData(layer.contours, decimals));
    out += "/>\n";
  }
  out += "</svg>\n";
  return out;
}

std::string dataURI(const Artwork& artwork, const OutputOptions& options) {
  const std::string document = svg(artwork, options);

  // One line: an indented line joins the previous one without its indentation.
  std::string line;
  line.reserve(document.size());
  // Newlines are dropped, and where the next line starts with two spaces those are skipped too;
  // double quotes become single quotes, so attribute values need no escaping.
  for (std::size_t i = 0; i < document.size(); ++i) {
    const char c = document[i];
    if (c != '\n')
      line += c == '"' ? '\'' : c;
    else if (document.compare(i + 1, 2, "  ") == 0)
      i += 2;
  }

  static constexpr char hex[] = "0123456789ABCDEF";
  std::string uri = "data:image/svg+xml,";
  uri.reserve(uri.size() + line.size() * 2);
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes outside the allowed set, including each byte of a multi-byte UTF-8 character, become
    // '%' and two uppercase hex digits, e.g. a space gives %20 and '<' gives %3C.
    if (isAllowedInURI(byte)) {
      uri += c;
    } else {
      uri += '%';
      uri += hex[byte >> 4];
      uri += hex[byte & 15];
    }
  }
  return uri;
}

}  // namespace sketchloom::SVGWriter
