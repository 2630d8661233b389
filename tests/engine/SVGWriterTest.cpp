/*
 * Tests SVGWriter two ways: exact expected text for small documents, and rendering. Each written
 * SVG is parsed and drawn by librsvg onto a Cairo image surface. It is then compared, channel by
 * channel, with the same artwork filled straight through Cairo with the even-odd rule, within a
 * tolerance for the rounding the written decimals bring. Further tests pin how layer names become
 * element ids, how repeated ids are numbered, and how the document is packed into a
 * percent-encoded data URI.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>
#include <librsvg/rsvg.h>

#include "sketchloom/CairoPath.h"
#include "sketchloom/Framing.h"
#include "sketchloom/SVGWriter.h"

using namespace sketchloom;

namespace {

Segment L(double x, double y) { return Segment::line({x, y}); }
Segment C(double x1, double y1, double x2, double y2, double x, double y) {
  return Segment::curve({x1, y1}, {x2, y2}, {x, y});
}

TracedLayer layer(RGB color, std::vector<Contour> contours, double opacity = 1,
                  std::optional<std::string> name = {}) {
  // The layer's id string is its colour's hex string.
  return TracedLayer{color.hexString(), color, std::move(contours), opacity, std::move(name)};
}

// A layer with only a name, for the id tests.
TracedLayer named(std::string name) { return layer({}, {}, 1, std::move(name)); }

Contour square(double x0, double y0, double x1, double y1) {
  // The closing line back to the start is explicit. The compact output folds it into z (m4
  // 4h16v16h-16z), while the plain output keeps it (L4 4Z).
  return {{x0, y0}, {L(x1, y0), L(x1, y1), L(x0, y1), L(x0, y0)}};
}

// A circle of four cubic arcs.
Contour circle(double cx, double cy, double r) {
  // 0.5522847498 is the usual cubic Bézier constant for a quarter circle, 4/3 (√2 − 1). Each arc
  // starts where the last one ended, going from (cx + r, cy) around through cy + r, cx − r and cy
  // − r.
  const double k = 0.5522847498 * r;
  return {
      {cx + r, cy},
      {C(cx + r, cy + k, cx + k, cy + r, cx, cy + r), C(cx - k, cy + r, cx - r, cy + k, cx - r, cy),
       C(cx - r, cy - k, cx - k, cy - r, cx, cy - r),
       C(cx + k, cy - r, cx + r, cy - k, cx + r, cy)}};
}

// The defaults give 2 decimals, compact paths, a fixed size and the detected colours.
OutputOptions options(int decimals = 2, bool optimize = true, bool responsive = false,
                      FillOption fill = FillOption::detected, RGB custom = {}) {
  OutputOptions o;
  o.decimals = decimals;
  o.optimizePaths = optimize;
  o.responsive = responsive;
  o.fill = fill;
  o.customColor = custom;
  return o;
}

// Curves, holes, overlapping translucent layers, fractional points, a
// zero-length line and explicit closing lines.
Artwork handBuiltArtwork() {
  // The inner circle and inner square lie inside their outer shapes, so even-odd fill makes them
  // holes. The last two layers share a name, which forces distinct ids.
  Artwork artwork{64, 48, {}};
  artwork.layers.push_back(
      layer({51, 102, 204}, {circle(24, 24, 18), circle(24, 24, 8),
                             square(40.3, 6.7, 60.25, 40.125), square(45.5, 12.5, 55.5, 30.5)}));
  artwork.layers.push_back(
      layer({204, 51, 0},
            {{{24, 30},
              {C(24, 22.37, 33.1, 19.5, 41.25, 19.5), C(49.6, 19.5, 56.7, 24.2, 56.7, 30),
               C(56.7, 35.8, 49.6, 40.5, 41.25, 40.5), C(33.1, 40.5, 24, 37.63, 24, 30)}}},
            0.5, "Sun & Moon"));
  artwork.layers.push_back(
      layer({34, 170, 68},
            {{{3.333, 44.5}, {L(20.75, 2.125), L(20.75, 2.125), L(37.9, 44.5), L(3.333, 44.5)}},
             {{15, 38}, {L(26.5, 38), L(20.75, 24.2)}}},
            0.25, "Sun & Moon"));
  return artwork;
}

// Owns an ARGB32 Cairo image surface and its context, which are released in reverse order of
// creation.
struct CairoSurface {
  cairo_surface_t* surface;
  cairo_t* cr;
  CairoSurface(int width, int height)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
        cr(cairo_create(surface)) {}
  ~CairoSurface() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  // Flushes pending drawing, then copies width pixels from each row and drops any stride padding.
  // Each value is one premultiplied ARGB pixel in native byte order.
  std::vector<std::uint32_t> pixels() {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<std::uint32_t> out;
    for (int y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
      out.insert(out.end(), row, row + width);
    }
    return out;
  }
};

// Rounds a canvas size up to whole pixels, at least 1: 0.004 gives 1 and 30.125 gives 31.
int pixelWidth(double v) { return std::max(1, int(std::ceil(v))); }

// Layers are filled in order with their opacity as source alpha, so they composite over earlier
// ones as successive SVG paths do. Even-odd matches the written fill-rule.
std::vector<std::uint32_t> renderDirectly(const Artwork& artwork, const OutputOptions& o) {
  CairoSurface s(pixelWidth(artwork.width), pixelWidth(artwork.height));
  cairo_set_fill_rule(s.cr, CAIRO_FILL_RULE_EVEN_ODD);
  for (const TracedLayer& l : artwork.layers) {
    // currentColor takes the context's colour, black by default.
    const RGB c = o.fill == FillOption::currentColor ? RGB{} : o.effectiveColor(l);
    cairo_set_source_rgba(s.cr, c.r / 255, c.g / 255, c.b / 255, l.opacity);
    CairoPathSink sink(s.cr);
    cairo_new_path(s.cr);
    Contour::makePath(l.contours, sink);
    cairo_fill(s.cr);
  }
  return s.pixels();
}

// Parsing with librsvg (libxml2 underneath) fails on any malformed XML.
std::optional<std::vector<std::uint32_t>> renderSVG(const std::string& text, double width,
                                                    double height) {
  GError* error = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &error);
  // A failure is reported without stopping the test and yields nullopt, so the caller skips the
  // pixel comparison.
  if (!handle) {
    ADD_FAILURE() << "not a readable SVG: " << (error ? error->message : "") << "\n" << text;
    if (error) g_error_free(error);
    return std::nullopt;
  }
  CairoSurface s(pixelWidth(width), pixelWidth(height));
  // The viewport is the artwork's size, so a viewBox of the same size maps one unit to one pixel,
  // whether or not width and height were written.
  const RsvgRectangle viewport{0, 0, width, height};
  const bool drawn = rsvg_handle_render_document(handle, s.cr, &viewport, &error);
  g_object_unref(handle);
  if (!drawn) {
    ADD_FAILURE() << "librsvg could not draw: " << (error ? error->message : "");
    if (error) g_error_free(error);
    return std::nullopt;
  }
  return s.pixels();
}

// Rounding the points to the written decimals moves edges by at most half a
// unit of the last digit, which shifts antialiased edge pixels slightly.
void expectRendersLikeArtwork(const std::string& text, const Artwork& artwork,
                              const OutputOptions& o, int tolerance) {
  const auto fromSVG = renderSVG(text, artwork.width, artwork.height);
  if (!fromSVG) return;
  const auto direct = renderDirectly(artwork, o);
  ASSERT_EQ(fromSVG->size(), direct.size());
  // Each pixel's four 8-bit channels are compared separately. Only the largest difference and its
  // pixel index are reported.
  int worst = 0;
  std::size_t worstAt = 0;
  for (std::size_t i = 0; i < direct.size(); ++i)
    for (int shift = 0; shift < 32; shift += 8) {
      const int d = std::abs(int((direct[i] >> shift) & 255) - int(((*fromSVG)[i] >> shift) & 255));
      if (d > worst) worst = d, worstAt = i;
    }
  EXPECT_LE(worst, tolerance) << "at pixel " << worstAt << " of\n" << text;
}

std::string percentDecoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Each %XX is decoded as two hex digits; a % with fewer than two characters after it is copied
    // as is.
    if (text[i] == '%' && i + 2 < text.size()) {
      out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

const std::string svgTag = "<svg xmlns=\"http://www.w3.org/2000/svg\"";

}  // namespace

TEST(SVGWriterTest, DocumentsByteForByte) {
  const Artwork example{24, 24, {layer({26, 43, 60}, {square(4, 4, 20, 20)})}};
  Artwork opacities{
      24,
      24,
      {layer({255, 0, 0}, {square(4, 4, 20, 20)}, 1), layer({0, 255, 0}, {square(2, 2, 6, 6)}, 0.5),
       layer({0, 0, 255}, {square(8.4, 8.6, 12, 12)}, 1.0 / 3.0), layer({1, 2, 3}, {}, 1)}};
  const Artwork twoColours{
      10,
      10,
      {layer({255, 0, 0}, {square(1, 1, 9, 9)}), layer({0, 0, 255}, {square(2, 2, 5, 5)}, 0.75)}};
  // The first and third layers share the name Logo, and the unnamed middle layer gets no id.
  const Artwork namedLayers{
      10,
      10,
      {layer({255, 0, 0}, {square(1, 1, 9, 9)}, 1, "Logo"), layer({0, 0, 0}, {square(2, 2, 3, 3)}),
       layer({0, 0, 255}, {square(2, 2, 5, 5)}, 1, "Logo")}};
  // The expected texts pin the writer's rules. Unit opacity is omitted, and any other opacity is
  // written to 3 decimals whatever the point decimals. An empty layer still gives a path with
  // empty d. At 0 decimals, 8.4 and 8.6 become 8 and 9. Canvas sizes never reach 0, and 30.125 and
  // 2.5 become 30.12 and 2. The custom colour (127.5, 0.4, 300) becomes #8000ff. Responsive output
  // drops width and height.
  struct Case {
    const char* what;
    Artwork artwork;
    OutputOptions options;
    std::string text;
  } cases[] = {
      {"the example", example, options(),
       svgTag + " width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">\n"
                "  <path fill=\"#1a2b3c\" fill-rule=\"evenodd\" d=\"m4 4h16v16h-16z\"/>\n"
                "</svg>\n"},
      {"no layers", Artwork{24, 24, {}}, options(),
       svgTag + " width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">\n</svg>\n"},
      {"responsive", example, options(2, true, true),
       svgTag + " viewBox=\"0 0 24 24\">\n"
                "  <path fill=\"#1a2b3c\" fill-rule=\"evenodd\" d=\"m4 4h16v16h-16z\"/>\n"
                "</svg>\n"},
      {"plain path data", example, options(2, false),
       svgTag + " width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">\n"
                "  <path fill=\"#1a2b3c\" fill-rule=\"evenodd\" d=\"M4 4L20 4L20 20L4 20L4 4Z\"/>\n"
                "</svg>\n"},
      {"a canvas never reads as zero", Artwork{0.004, 30.125, {}}, options(),
       svgTag + " width=\"0.01\" height=\"30.12\" viewBox=\"0 0 0.01 30.12\">\n</svg>\n"},
      {"at least one unit with 0 decimals", Artwork{0.004, 2.5, {}}, options(0),
       svgTag + " width=\"1\" height=\"2\" viewBox=\"0 0 1 2\">\n</svg>\n"},
      {"opacity always with 3 decimals, empty layers kept", opacities, options(0),
       svgTag + " width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">\n"
                "  <path fill=\"#ff0000\" fill-rule=\"evenodd\" d=\"m4 4h16v16h-16z\"/>\n"
                "  <path fill=\"#00ff00\" fill-opacity=\"0.5\" fill-rule=\"evenodd\" "
                "d=\"m2 2h4v4h-4z\"/>\n"
                "  <path fill=\"#0000ff\" fill-opacity=\"0.333\" fill-rule=\"evenodd\" "
                "d=\"m8 9h4v3h-4z\"/>\n"
                "  <path fill=\"#010203\" fill-rule=\"evenodd\" d=\"\"/>\n"
                "</svg>\n"},
      {"currentColor", twoColours, options(2, true, false, FillOption::currentColor),
       svgTag + " width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">\n"
                "  <path fill=\"currentColor\" fill-rule=\"evenodd\" d=\"m1 1h8v8h-8z\"/>\n"
                "  <path fill=\"currentColor\" fill-opacity=\"0.75\" fill-rule=\"evenodd\" "
                "d=\"m2 2h3v3h-3z\"/>\n"
                "</svg>\n"},
      {"custom colour", twoColours, options(2, true, false, FillOption::custom, {127.5, 0.4, 300}),
       svgTag + " width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">\n"
                "  <path fill=\"#8000ff\" fill-rule=\"evenodd\" d=\"m1 1h8v8h-8z\"/>\n"
                "  <path fill=\"#8000ff\" fill-opacity=\"0.75\" fill-rule=\"evenodd\" "
                "d=\"m2 2h3v3h-3z\"/>\n"
                "</svg>\n"},
      {"ids of named layers", namedLayers, options(),
       svgTag + " width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">\n"
                "  <path id=\"Logo\" fill=\"#ff0000\" fill-rule=\"evenodd\" d=\"m1 1h8v8h-8z\"/>\n"
                "  <path fill=\"#000000\" fill-rule=\"evenodd\" d=\"m2 2h1v1h-1z\"/>\n"
                "  <path id=\"Logo-2\" fill=\"#0000ff\" fill-rule=\"evenodd\" "
                "d=\"m2 2h3v3h-3z\"/>\n"
                "</svg>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = SVGWriter::svg(c.artwork, c.options);
    EXPECT_EQ(text, c.text);
    // Points snapped at 0 decimals no longer match the artwork's own.
    if (c.options.decimals > 0) expectRendersLikeArtwork(text, c.artwork, c.options, 0);
  }
}

TEST(SVGWriterTest, RendersLikeTheArtworkItWrites) {
  const Artwork artwork = handBuiltArtwork();
  // The same layers as a trace result, reframed by Framing::apply for the last two cases.
  TraceResult result{64, 48, artwork.layers};
  FrameOptions trimmed{true, 2, true, {}};
  FrameOptions fixed{false, 3, false, 32};
  // The tolerance follows the decimals: 2 decimals allow a difference of 3 per channel, and 3
  // decimals allow 1.
  struct Case {
    const char* what;
    Artwork artwork;
    OutputOptions options;
    int tolerance;
  } cases[] = {
      {"defaults", artwork, options(), 3},
      {"plain path data, 3 decimals, custom colour", artwork,
       options(3, false, false, FillOption::custom, {128, 80, 32}), 1},
      {"compact path data, 3 decimals", artwork, options(3), 1},
      {"responsive currentColor", artwork, options(2, true, true, FillOption::currentColor), 3},
      {"trimmed and square", Framing::apply(result, trimmed), options(), 3},
      {"fixed size", Framing::apply(result, fixed), options(2), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectRendersLikeArtwork(SVGWriter::svg(c.artwork, c.options), c.artwork, c.options,
                             c.tolerance);
  }
}

TEST(SVGWriterTest, WholeNumberArtworkAtZeroDecimalsRendersExactly) {
  // All coordinates are whole numbers, so 0 decimals lose nothing, and both compact and plain
  // output must render exactly. The inner squares and the half-opaque layer exercise holes and
  // blending.
  Artwork pixels{
      16,
      12,
      {layer({10, 20, 30}, {square(1, 1, 15, 11), square(3, 3, 7, 9), square(9, 3, 13, 9)}),
       layer({200, 100, 0}, {{{4, 4}, {L(6, 4), L(6, 8), L(4, 8), L(4, 4)}}}, 0.5)}};
  for (bool optimize : {true, false}) {
    const OutputOptions o = options(0, optimize);
    expectRendersLikeArtwork(SVGWriter::svg(pixels, o), pixels, o, 0);
  }
}

TEST(SVGWriterTest, ElementIDOfOneName) {
  // As the cases show, runs of characters that are neither letters nor digits become one hyphen
  // and are trimmed from both ends. Hyphens and dots already in the name stay. An id starting with
  // a digit or a dot gets an underscore in front, and a name with nothing left becomes layer.
  struct Case {
    std::string name;
    const char* id;
  } cases[] = {
      {"Blue Sky", "Blue-Sky"},
      {" outline (2) ", "outline-2"},
      {"2nd tone", "_2nd-tone"},
      {".hidden", "_.hidden"},
      {"a--b", "a--b"},
      {"*", "layer"},
      {"", "layer"},
      {"_private", "_private"},
      {"Sun & Moon", "Sun-Moon"},
      {"Café au lait", "Café-au-lait"},
      {"日本 ロゴ", "日本-ロゴ"},
      {"\u0301accent", "\u0301accent"},   // a mark counts as a letter
      {"\u0663 stars", "_\u0663-stars"},  // Arabic-Indic three is a digit
      {"\U0001F525 fire \U0001F525", "fire"},
      {"a\xff\xfe"
       "b",
       "a-b"},  // malformed UTF-8 is not a letter
  };
  for (const Case& c : cases) EXPECT_EQ(SVGWriter::elementID(c.name), c.id) << c.name;
}

TEST(SVGWriterTest, ElementIDsAreUniqueInOneDocument) {
  using IDs = std::vector<std::optional<std::string>>;
  // A repeat gets the first free suffix from -2 up, skipping ids that earlier layers already hold.
  // An unnamed layer gets nullopt and takes part in no numbering.
  EXPECT_EQ(SVGWriter::elementIDs({named("Logo"), named("Logo")}), (IDs{"Logo", "Logo-2"}));
  EXPECT_EQ(SVGWriter::elementIDs({named("a"), named("a-2"), named("a")}),
            (IDs{"a", "a-2", "a-3"}));
  EXPECT_EQ(SVGWriter::elementIDs({named("a"), layer({}, {}), named("a-2"), named("a")}),
            (IDs{"a", std::nullopt, "a-2", "a-3"}));
  EXPECT_EQ(SVGWriter::elementIDs({named("a b"), named("a-b"), named("*"), named("")}),
            (IDs{"a-b", "a-b-2", "layer", "layer-2"}));
  EXPECT_EQ(SVGWriter::elementIDs({}), IDs{});
}

TEST(SVGWriterTest, DataURIIsOneEncodedLine) {
  const Artwork red{24, 24, {layer({255, 0, 0}, {square(4, 4, 20, 20)})}};
  // The document goes on one line with single quotes, and characters such as <, >, space and # are
  // percent-encoded.
  EXPECT_EQ(SVGWriter::dataURI(red, options()),
            "data:image/svg+xml,%3Csvg%20xmlns='http://www.w3.org/2000/svg'%20width='24'%20"
            "height='24'%20viewBox='0%200%2024%2024'%3E%3Cpath%20fill='%23ff0000'%20"
            "fill-rule='evenodd'%20d='m4%204h16v16h-16z'/%3E%3C/svg%3E");

  Artwork artwork = handBuiltArtwork();
  // A name full of characters that must be encoded; only its letters and digits survive into the
  // id, joined by hyphens.
  artwork.layers[0].name = "Café #1 {x|y}^`\\\"<>%";
  for (const OutputOptions& o : {options(), options(3, false, true)}) {
    const std::string uri = SVGWriter::dataURI(artwork, o);
    ASSERT_TRUE(uri.starts_with("data:image/svg+xml,%3Csvg%20xmlns='http://www.w3.org/2000/svg'"));
    const std::string body = uri.substr(std::string("data:image/svg+xml,").size());
    // Every byte of the body must be an unreserved or reserved URI character, or the % of an
    // escape.
    for (const char c : body) {
      const bool plain = std::isalnum(static_cast<unsigned char>(c)) ||
                         std::string_view("@-._~!$&'()*+,;=:/?%").find(c) != std::string::npos;
      EXPECT_TRUE(plain) << "unencoded '" << c << "'";
    }
    EXPECT_NE(body.find("Caf%C3%A9-1-x-y"), std::string::npos);  // the id's UTF-8 bytes
    EXPECT_EQ(body.find('#'), std::string::npos);
    // The first layer's fill, #3366cc, appears with # written as %23.
    EXPECT_NE(body.find("%23336"), std::string::npos);

    // Decoded, it is the document on one line, and draws the same picture.
    std::string oneLine = SVGWriter::svg(artwork, o);
    // The expected form drops each newline together with the two-space indent after it, and turns
    // double quotes into single ones.
    std::string expected;
    for (std::size_t i = 0; i < oneLine.size(); ++i) {
      if (oneLine[i] == '\n') {
        if (oneLine.compare(i + 1, 2, "  ") == 0) i += 2;
        continue;
      }
      expected += oneLine[i] == '"' ? '\'' : oneLine[i];
    }
    const std::string decoded = percentDecoded(body);
    EXPECT_EQ(decoded, expected);
    EXPECT_EQ(decoded.find('\n'), std::string::npos);
    EXPECT_EQ(decoded.find('"'), std::string::npos);
    // The decoded document must draw the same picture within 3 per channel.
    expectRendersLikeArtwork(decoded, artwork, o, 3);
  }
}
