// Draws the project's sample images into a folder (examples/ in the checkout):
//   sketchloom-make-examples examples
// The PNGs are committed; run this again only to change them. Everything is
// flat colour with Cairo's antialiased edges, like the artwork Sketchloom is
// for, and nothing depends on installed fonts.

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <cairo.h>

namespace {

// Cairo angles are in radians, and with y pointing down a positive angle turns clockwise, so -pi /
// 2 is straight up.
constexpr double pi = 3.14159265358979323846;

// Splits 0xRRGGBB into three channels in [0, 1]; for 0x2f6fdf that is 47/255 ≈ 0.18, 111/255 ≈
// 0.44 and 223/255 ≈ 0.87. Bits above the low 24 are masked off, and alpha defaults to opaque.
void setHex(cairo_t* cr, unsigned rgb, double alpha = 1) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0,
                        (rgb & 255) / 255.0, alpha);
}

// Four quarter arcs, clockwise from the top right corner; cairo_arc joins each arc to the current
// point with a straight line, and those lines are the four edges. The new sub-path keeps the first
// arc from being joined to an earlier point.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
  cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
  cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
  cairo_close_path(cr);
}

// Places 2 × points vertices pi / points apart, alternating outer and inner radius, starting with
// a tip straight up; with 5 points that is a vertex every 36°, tips at -90°, -18°, 54° and so on.
void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points) {
  for (int i = 0; i < 2 * points; ++i) {
    const double r = i % 2 == 0 ? outer : inner;
    const double a = -pi / 2 + i * pi / points;
    // Moving to the first vertex starts a new sub-path, so the star is not joined to whatever
    // point the path held before.
    if (i == 0)
      cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    else
      cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
}

// Takes ownership of the surface and destroys it whether or not the write succeeds, so callers
// must not touch it afterwards; a failure is reported on stderr and gives false.
bool save(cairo_surface_t* surface, const std::filesystem::path& file) {
  const cairo_status_t status = cairo_surface_write_to_png(surface, file.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), cairo_status_to_string(status));
    return false;
  }
  std::printf("wrote %s\n", file.c_str());
  return true;
}

// An app icon on a transparent canvas: a rounded tile with a soft shadow at
// partial opacity, a cloud and an arrow, so the trace needs alpha levels.
bool drawIcon(const std::filesystem::path& file) {
  // An ARGB32 image surface starts fully transparent, so every pixel left unpainted keeps alpha 0.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 128, 128);
  cairo_t* cr = cairo_create(s);
  // The shadow is the tile moved 4 right and 8 down, drawn first so the tile covers all of it but
  // a strip on its right and bottom.
  setHex(cr, 0x000000, 0.35);
  roundedRect(cr, 14, 18, 104, 104, 22);
  cairo_fill(cr);
  setHex(cr, 0x2f6fdf);
  roundedRect(cr, 10, 10, 104, 104, 22);
  cairo_fill(cr);
  // The two circles share one path and fill as their union.
  setHex(cr, 0xffffff);
  cairo_arc(cr, 48, 64, 18, 0, 2 * pi);
  cairo_arc(cr, 70, 54, 24, 0, 2 * pi);
  cairo_fill(cr);
  // Filling before this arc clears the path, so this circle is not joined by a line to the end of
  // the previous arc.
  cairo_arc(cr, 88, 68, 14, 0, 2 * pi);
  cairo_fill(cr);
  // Both lower circles end at y 82 (64 + 18 and 68 + 14), and this box from y 64 to 82 fills
  // between them, giving the cloud a flat bottom.
  cairo_rectangle(cr, 42, 64, 50, 18);
  cairo_fill(cr);
  setHex(cr, 0xf5a623);
  // A downward arrow: a shaft 12 wide from y 70 to 84, then a head 32 wide narrowing to its tip at
  // (68, 102), below the cloud.
  cairo_move_to(cr, 62, 70);
  cairo_line_to(cr, 74, 70);
  cairo_line_to(cr, 74, 84);
  cairo_line_to(cr, 84, 84);
  cairo_line_to(cr, 68, 102);
  cairo_line_to(cr, 52, 84);
  cairo_line_to(cr, 62, 84);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_destroy(cr);
  return save(s, file);
}

// An opaque logo on a flat cream background: a ring with a hole, a star, a
// wave band drawn with curves and a bar with square holes (even-odd).
bool drawLogo(const std::filesystem::path& file) {
  // RGB24 has no alpha channel, so the PNG is opaque; the paint covers the whole surface with the
  // background.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 320, 160);
  cairo_t* cr = cairo_create(s);
  setHex(cr, 0xf4efe6);
  cairo_paint(cr);
  setHex(cr, 0x124e5c);
  // The even-odd rule makes the inner circle (radius 34) a hole in the outer one (radius 56), a
  // ring 22 wide. The rule stays set on this context, so every later fill in this function uses it
  // too.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_arc(cr, 80, 80, 56, 0, 2 * pi);
  // Without the new sub-path, a straight line would join the end of the outer circle to the start
  // of the inner one.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 80, 80, 34, 0, 2 * pi);
  cairo_fill(cr);
  setHex(cr, 0xe4572e);
  // The star's tips, at radius 28, fit inside the ring's hole of radius 34.
  star(cr, 80, 80, 28, 12, 5);
  cairo_fill(cr);
  setHex(cr, 0x124e5c);
  // The band's top is two curves across to x 304, its right side runs straight down, two curves
  // bring its bottom back to (156, 104), and closing the path draws the left side.
  cairo_move_to(cr, 156, 70);
  cairo_curve_to(cr, 190, 30, 220, 110, 254, 70);
  cairo_curve_to(cr, 276, 44, 296, 52, 304, 62);
  cairo_line_to(cr, 304, 92);
  cairo_curve_to(cr, 284, 76, 272, 88, 254, 104);
  cairo_curve_to(cr, 220, 140, 190, 64, 156, 104);
  cairo_close_path(cr);
  cairo_fill(cr);
  setHex(cr, 0xe4572e);
  cairo_rectangle(cr, 156, 118, 148, 22);
  // Six 10 × 10 squares 23.5 apart, the last from x 281.5 to 291.5, all inside the bar's 156–304
  // by 118–140; the even-odd rule set above makes each a hole.
  for (int i = 0; i < 6; ++i) cairo_rectangle(cr, 164 + i * 23.5, 124, 10, 10);
  cairo_fill(cr);
  cairo_destroy(cr);
  return save(s, file);
}

// A 32 x 32 sprite set pixel by pixel: hard edges, a few colours, holes.
bool drawPixelArt(const std::filesystem::path& file) {
  // One string per row, one character per pixel: '.' is left transparent and each letter picks a
  // colour below.
  static const char* rows[] = {
      "................................", "...........RRRRRRRRRR...........",
      ".........RRRRRRRRRRRRRR.........", ".......RRRWWWRRRRRRWWWRRR.......",
      "......RRRWWWWWRRRRWWWWWRRR......", ".....RRRRWWWWWRRRRWWWWWRRRR.....",
      "....RRRRRRWWWRRRRRRWWWRRRRRR....", "....RRRRRRRRRRRRRRRRRRRRRRRR....",
      "...RRWWRRRRRRRRRRRRRRRRRRWWRR...", "...RWWWWRRRRRRRRRRRRRRRRWWWWR...",
      "...RWWWWRRRRRWWWWWWRRRRRWWWWR...", "...RRWWRRRRRWWWWWWWWRRRRRWWRR...",
      "...RRRRRRRRRWWWWWWWWRRRRRRRRR...", "....RRRRRRRRRWWWWWWRRRRRRRRR....",
      ".....RRRRRRRRRRRRRRRRRRRRRR.....", "......KKKKKKKKKKKKKKKKKKKKK.....",
      ".......KSSSSSSSSSSSSSSSSSK......", ".......KSSSKKSSSSSSSKKSSSK......",
      ".......KSSSKKSSSSSSSKKSSSK......", ".......KSSSSSSSSSSSSSSSSSK......",
      ".......KSSSSSSSSSSSSSSSSSK......", ".......KSSSSSKSSSSSKSSSSSK......",
      ".......KSSSSSSKKKKKSSSSSSK......", "........KSSSSSSSSSSSSSSSK.......",
      ".........KSSSSSSSSSSSSSK........", "..........KKKKKKKKKKKKK.........",
      "................................", "..GG......................GG....",
      ".GGGG..........G........GGGG....", "GGGGGG........GGG......GGGGGG...",
      "GGGGGGG......GGGGG....GGGGGGGG..", "................................",
  };
  // Each row must hold exactly 32 characters, as the loops read rows[y][x] for x up to 31.
  for (const char* row : rows)
    if (std::strlen(row) != 32) {
      std::fprintf(stderr, "pixel art row of %zu pixels: %s\n", std::strlen(row), row);
      return false;
    }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
  cairo_t* cr = cairo_create(s);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const char c = rows[y][x];
      if (c == '.') continue;
      // Any character other than R, W, K, S and '.' falls through to green, so G and any other
      // letter alike come out green.
      setHex(cr, c == 'R'   ? 0xd7263d
                 : c == 'W' ? 0xfbfbf2
                 : c == 'K' ? 0x2b1d0e
                 : c == 'S' ? 0xf2d7b6
                            : 0x3fa34d);
      // A 1 × 1 square on integer coordinates covers exactly one pixel, so antialiasing adds no
      // partial edges.
      cairo_rectangle(cr, x, y, 1, 1);
      cairo_fill(cr);
    }
  cairo_destroy(cr);
  return save(s, file);
}

// A 1600 x 1200 landscape poster: a few flat colours over large areas, so the
// PNG stays small while the trace works on two million pixels.
bool drawLarge(const std::filesystem::path& file) {
  // 1600 × 1200 is 1.92 million pixels.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1600, 1200);
  cairo_t* cr = cairo_create(s);
  setHex(cr, 0xbfe3f2);
  cairo_paint(cr);
  setHex(cr, 0xffd23f);
  cairo_arc(cr, 1220, 280, 150, 0, 2 * pi);
  cairo_fill(cr);
  setHex(cr, 0xffffff);
  // Each triple is x, y and radius; the comma operator fills each circle on its own, so no lines
  // join the clouds.
  for (const auto& [x, y, r] : {std::array{300.0, 250.0, 70.0}, std::array{390.0, 220.0, 95.0},
                                std::array{490.0, 260.0, 65.0}, std::array{860.0, 180.0, 50.0},
                                std::array{930.0, 160.0, 70.0}})
    cairo_arc(cr, x, y, r, 0, 2 * pi), cairo_fill(cr);
  setHex(cr, 0x5b6c8f);
  // The range: peaks at (420, 420) and (900, 360), valleys at (640, 640) and (1300, 820), closed
  // along the bottom edge.
  cairo_move_to(cr, 0, 900);
  cairo_line_to(cr, 420, 420);
  cairo_line_to(cr, 640, 640);
  cairo_line_to(cr, 900, 360);
  cairo_line_to(cr, 1300, 820);
  cairo_line_to(cr, 1600, 560);
  cairo_line_to(cr, 1600, 1200);
  cairo_line_to(cr, 0, 1200);
  cairo_close_path(cr);
  cairo_fill(cr);
  setHex(cr, 0xf7f7ff);
  // The snow cap's sides lie on the mountain's slopes, so no seam shows.
  cairo_move_to(cr, 900, 360);
  // At x 1010, 110 past the peak on the slope falling 460 over 400, y is 360 + 110 × 1.15 = 486.5.
  cairo_line_to(cr, 1010, 360 + 110.0 * 460 / 400);
  cairo_line_to(cr, 950, 470);
  cairo_line_to(cr, 900, 520);
  cairo_line_to(cr, 850, 460);
  // At x 800, 160 past the valley at x 640 on the slope rising 280 over 260, y is 640 − 160 × 280
  // / 260 ≈ 467.7.
  cairo_line_to(cr, 800, 640 - 160.0 * 280 / 260);
  cairo_close_path(cr);
  cairo_fill(cr);
  setHex(cr, 0x2e8b57);
  // The green hills are drawn after the range and cover its lower part.
  cairo_move_to(cr, 0, 860);
  cairo_curve_to(cr, 400, 760, 800, 980, 1600, 820);
  cairo_line_to(cr, 1600, 1200);
  cairo_line_to(cr, 0, 1200);
  cairo_close_path(cr);
  cairo_fill(cr);
  setHex(cr, 0x3a7ca5);
  // Three curves close the lake on the point they start from, (500, 1000).
  cairo_move_to(cr, 500, 1000);
  cairo_curve_to(cr, 700, 930, 1100, 940, 1250, 1010);
  cairo_curve_to(cr, 1350, 1060, 1200, 1130, 950, 1130);
  cairo_curve_to(cr, 650, 1130, 380, 1060, 500, 1000);
  cairo_close_path(cr);
  cairo_fill(cr);
  setHex(cr, 0x1f5f3a);
  // Seven trees 62 apart from x 120, their bases stepping up 0, 25 and 50 by i % 3; each is 80
  // wide and 150 tall, so neighbours overlap and fill as their union in the single fill below.
  for (int i = 0; i < 7; ++i) {
    const double x = 120 + i * 62, y = 1080 - (i % 3) * 25;
    cairo_move_to(cr, x, y - 150);
    cairo_line_to(cr, x + 40, y);
    cairo_line_to(cr, x - 40, y);
    cairo_close_path(cr);
  }
  cairo_fill(cr);
  cairo_destroy(cr);
  return save(s, file);
}

// A badge on a transparent canvas: thick curved strokes, a crescent and
// thin lines, where the smooth style's curves and corners both matter.
bool drawBadge(const std::filesystem::path& file) {
  // A transparent canvas, as in drawIcon.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 256, 256);
  cairo_t* cr = cairo_create(s);
  setHex(cr, 0x6a4c93);
  // Sixteen tips at radius 120 with notches at 104: 32 vertices 11.25° apart, which makes the
  // badge's serrated rim.
  star(cr, 128, 128, 120, 104, 16);
  cairo_fill(cr);
  setHex(cr, 0xfdf0d5);
  // The cream disc of radius 86 covers the middle of the star and leaves only its rim.
  cairo_arc(cr, 128, 128, 86, 0, 2 * pi);
  cairo_fill(cr);
  setHex(cr, 0x6a4c93);
  // With even-odd, only the area inside exactly one of the two circles is filled, and their
  // overlap is left cream.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_arc(cr, 112, 120, 50, 0, 2 * pi);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 134, 106, 44, 0, 2 * pi);
  cairo_fill(cr);
  setHex(cr, 0xc1121f);
  cairo_set_line_width(cr, 10);
  // Round caps stay set for the thin lines stroked after this curve.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, 74, 190);
  cairo_curve_to(cr, 110, 160, 150, 220, 184, 184);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 2);
  for (int i = 0; i < 4; ++i) {
    cairo_move_to(cr, 150 + i * 9, 132);
    cairo_line_to(cr, 150 + i * 9, 160);
  }
  cairo_stroke(cr);
  cairo_destroy(cr);
  return save(s, file);
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument is expected; a usage error exits with 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code ec;
  // Creating folders that already exist is not an error, and the error_code overload reports
  // failures without throwing.
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "cannot create %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  // Bitwise & rather than && runs every drawing even after one fails; the operands of & are
  // unsequenced, so the order the files are written in is not fixed.
  const bool ok = drawIcon(out / "icon-cloud-128.png") & drawLogo(out / "logo-opaque-320x160.png") &
                  drawPixelArt(out / "pixelart-mushroom-32.png") &
                  drawBadge(out / "badge-curves-256.png") &
                  drawLarge(out / "large-landscape-1600x1200.png");
  // Exit code 1 if any image failed to be written.
  return ok ? 0 : 1;
}
