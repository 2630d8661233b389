/*
 * Checks `SVGWriter::pdf` by reading its bytes back with Poppler and rendering the first page
 * through Cairo into an ARGB buffer. The tests then check page size, where the canvas lands, fill
 * colours and opacity, even-odd holes, repeatable bytes and empty artwork. `rectangle` and `layer`
 * build the input. `readBack` turns the PDF into a `ReadBack` whose `at` gives unpremultiplied
 * pixels, so expectations can be written as plain colours.
 */
#include <cairo.h>
#include <glib.h>
#include <poppler.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "sketchloom/PDFWriter.h"

using namespace sketchloom;

namespace {

// Starts at (x, y) and returns there with an explicit fourth line. For example, rectangle(0, 18,
// 6, 6) covers x 0…6 and y 18…24.
Contour rectangle(double x, double y, double w, double h) {
  return Contour{{x, y},
                 {Segment::line({x + w, y}), Segment::line({x + w, y + h}),
                  Segment::line({x, y + h}), Segment::line({x, y})}};
}

TracedLayer layer(RGB color, std::vector<Contour> contours, double opacity = 1) {
  // The layer's name is the colour's hex string. The last field is left empty.
  return TracedLayer{color.hexString(), color, std::move(contours), opacity, std::nullopt};
}

// A PDF read back by Poppler: its first page's size, and the page rendered
// over a transparent background at one pixel per point.
struct ReadBack {
  int pages = 0;
  double width = 0;
  double height = 0;
  int pixelWidth = 0;
  std::vector<std::uint32_t> pixels;  // premultiplied ARGB

  // Red, green, blue, alpha of the pixel, unpremultiplied to 0...255.
  std::array<int, 4> at(int x, int y) const {
    // Pixels are stored row by row, so the index is y times the row width plus x.
    const std::uint32_t p = pixels[std::size_t(y) * pixelWidth + x];
    const int a = int(p >> 24);
    auto channel = [&](int shift) {
      // Adding a / 2 before dividing rounds to the nearest level instead of truncating. For
      // example, at a = 128 a stored 100 gives (25500 + 64) / 128 = 199. Zero alpha yields 0 so
      // nothing is divided by zero.
      return a == 0 ? 0 : int((((p >> shift) & 0xff) * 255 + a / 2) / a);
    };
    return {channel(16), channel(8), channel(0), a};
  }
};

std::optional<ReadBack> readBack(const Bytes& bytes, int pixelWidth = 0, int pixelHeight = 0) {
  GBytes* data = g_bytes_new(bytes.data(), bytes.size());
  GError* error = nullptr;
  PopplerDocument* document = poppler_document_new_from_bytes(data, nullptr, &error);
  g_bytes_unref(data);
  if (!document) {
    // Poppler's message becomes a test failure. Returning nullopt lets the callers' ASSERT_TRUE
    // stop the test.
    if (error) ADD_FAILURE() << "Poppler: " << error->message;
    g_clear_error(&error);
    return std::nullopt;
  }
  ReadBack result;
  result.pages = poppler_document_get_n_pages(document);
  if (result.pages > 0) {
    PopplerPage* page = poppler_document_get_page(document, 0);
    poppler_page_get_size(page, &result.width, &result.height);
    // Rendering only happens when both pixel sizes are positive. Otherwise just the page count and
    // size are read. Cairo image surfaces start cleared to zero alpha, so anything left unpainted
    // reads back as transparent.
    if (pixelWidth > 0 && pixelHeight > 0) {
      cairo_surface_t* surface =
          cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
      cairo_t* cr = cairo_create(surface);
      poppler_page_render(page, cr);
      cairo_destroy(cr);
      // Flushing makes sure the drawing has reached the surface's memory before its data is read.
      cairo_surface_flush(surface);
      const int stride = cairo_image_surface_get_stride(surface);
      const unsigned char* rows = cairo_image_surface_get_data(surface);
      result.pixelWidth = pixelWidth;
      for (int y = 0; y < pixelHeight; ++y)
        for (int x = 0; x < pixelWidth; ++x)
          result.pixels.push_back(
              *reinterpret_cast<const std::uint32_t*>(rows + std::size_t(y) * stride + 4 * x));
      cairo_surface_destroy(surface);
    }
    g_object_unref(page);
  }
  g_object_unref(document);
  return result;
}

using Pixel = std::array<int, 4>;
constexpr Pixel transparent{0, 0, 0, 0};

}  // namespace

// Positive sizes become the page size unchanged. A zero or negative side becomes 0.01 points, as
// the cases expect.
TEST(PDFWriterTest, PageBoxIsTheCanvasInPoints) {
  struct Case {
    double width, height, pageWidth, pageHeight;
  } cases[] = {
      {24, 24, 24, 24},
      {0, 24, 0.01, 24},
      {100.5, 0, 100.5, 0.01},
      {-3, 12.25, 0.01, 12.25},
  };
  for (const Case& c : cases) {
    const auto pdf = readBack(SVGWriter::pdf(Artwork{c.width, c.height, {}}, OutputOptions{}));
    ASSERT_TRUE(pdf.has_value());
    EXPECT_EQ(pdf->pages, 1);
    EXPECT_NEAR(pdf->width, c.pageWidth, 1e-9) << c.width;
    EXPECT_NEAR(pdf->height, c.pageHeight, 1e-9) << c.height;
  }
}

TEST(PDFWriterTest, CanvasTopLeftLandsAtThePageTopLeft) {
  // Red in the canvas's top-left corner, blue at its bottom left (0, height).
  const Artwork artwork{
      24,
      24,
      {layer({255, 0, 0}, {rectangle(0, 0, 6, 6)}), layer({0, 0, 255}, {rectangle(0, 18, 6, 6)})}};
  // At one pixel per point, (2, 2) lies in the red 0…6 square and (2, 21) in the blue one at y
  // 18…24. Blue appearing at the bottom shows that canvas y is not flipped on the page.
  const auto pdf = readBack(SVGWriter::pdf(artwork, OutputOptions{}), 24, 24);
  ASSERT_TRUE(pdf.has_value());
  EXPECT_EQ(pdf->at(2, 2), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(pdf->at(2, 21), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(pdf->at(21, 2), transparent);
  EXPECT_EQ(pdf->at(21, 21), transparent);
  EXPECT_EQ(pdf->at(12, 12), transparent);  // no background
}

// The left square is opaque. The right one has opacity 0.5, which reads back as alpha 128. The
// tolerances of 1 and 2 allow for rendering rounding and for the coarser unpremultiplying at half
// alpha.
TEST(PDFWriterTest, FillsFollowTheFillOptionAndTheOpacity) {
  const Artwork artwork{20,
                        10,
                        {layer({26, 43, 60}, {rectangle(0, 0, 10, 10)}),
                         layer({200, 100, 50}, {rectangle(10, 0, 10, 10)}, 0.5)}};
  struct Case {
    FillOption fill;
    Pixel left, right;
  } cases[] = {
      {FillOption::detected, {26, 43, 60, 255}, {200, 100, 50, 128}},
      {FillOption::currentColor, {0, 0, 0, 255}, {0, 0, 0, 128}},
      {FillOption::custom, {255, 0, 128, 255}, {255, 0, 128, 128}},
  };
  for (const Case& c : cases) {
    OutputOptions options;
    options.fill = c.fill;
    options.customColor = {300, -5, 127.5};  // limited to 0...255 like every writer
    // `currentColor` renders black. The custom colour's 127.5 is expected as 128.
    const auto pdf = readBack(SVGWriter::pdf(artwork, options), 20, 10);
    ASSERT_TRUE(pdf.has_value());
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(pdf->at(5, 5)[i], c.left[i], 1) << int(c.fill) << " channel " << i;
      EXPECT_NEAR(pdf->at(15, 5)[i], c.right[i], 2) << int(c.fill) << " channel " << i;
    }
  }
}

TEST(PDFWriterTest, ContoursFillEvenOddWithCurves) {
  // Two nested squares drawn the same way round: the inner one is a hole.
  // The outer outline's top edge is a (straight) cubic, to cover curves.
  Contour outer = rectangle(2, 2, 20, 20);
  outer.segments[0] = Segment::curve({8, 2}, {16, 2}, {22, 2});
  const Artwork artwork{24, 24, {layer({0, 128, 0}, {outer, rectangle(8, 8, 8, 8)})}};
  const auto pdf = readBack(SVGWriter::pdf(artwork, OutputOptions{}), 24, 24);
  ASSERT_TRUE(pdf.has_value());
  // (4, 4) is inside the outer square but outside the inner one. (12, 12) lies in the hole and (0,
  // 0) outside both.
  EXPECT_EQ(pdf->at(4, 4), (Pixel{0, 128, 0, 255}));
  EXPECT_EQ(pdf->at(12, 12), transparent);
  EXPECT_EQ(pdf->at(0, 0), transparent);
}

TEST(PDFWriterTest, SameArtworkGivesTheSameBytes) {
  const Artwork artwork{24, 24, {layer({1, 2, 3}, {rectangle(1.125, 2.5, 3.75, 4)}, 0.75)}};
  const Bytes first = SVGWriter::pdf(artwork, OutputOptions{});
  // A different export runs between the two identical ones, so any state carried from one call to
  // the next would change the second result.
  SVGWriter::pdf(Artwork{10, 10, {layer({9, 9, 9}, {rectangle(0, 0, 1, 1)})}}, OutputOptions{});
  const Bytes second = SVGWriter::pdf(artwork, OutputOptions{});
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, second);
  const std::string text(first.begin(), first.end());
  // A creation date would make each export's bytes differ.
  EXPECT_EQ(text.find("CreationDate"), std::string::npos);
}

TEST(PDFWriterTest, EmptyArtworkGivesAValidEmptyPage) {
  // No layers, a layer without contours, and a zero-sized canvas must each still give a single
  // page.
  for (const Artwork& artwork :
       {Artwork{24, 24, {}}, Artwork{24, 24, {layer({255, 0, 0}, {})}}, Artwork{0, 0, {}}}) {
    const Bytes bytes = SVGWriter::pdf(artwork, OutputOptions{});
    ASSERT_GT(bytes.size(), 4u);
    // Every PDF starts with this header.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "%PDF-");
    const auto pdf = readBack(bytes, 4, 4);
    ASSERT_TRUE(pdf.has_value());
    EXPECT_EQ(pdf->pages, 1);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(pdf->at(x, y), transparent);
  }
}
