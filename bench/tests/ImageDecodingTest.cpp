/*
 * Checks loadImage, which reads a picture from disk into straight (not premultiplied) colour
 * planes or returns an error text. One test writes a tiny PNG with Cairo and reads it back; the
 * other gives it inputs it must refuse, each with its own message.
 */
#include <fstream>

#include <cairo.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "ImageDecoding.h"

using namespace sketchloom::bench;
namespace fs = std::filesystem;

namespace {

// The process id keeps runs of the test at the same time from sharing files.
fs::path tempPath(const std::string& name) {
  return fs::temp_directory_path() /
         ("sketchloom-bench-decode-" + std::to_string(::getpid()) + "-" + name);
}

}  // namespace

// Cairo stores the half-transparent red premultiplied, at about 128. Red reading near 255
// therefore shows that the decoder divided by alpha, while the untouched first pixel stays fully
// transparent.
TEST(ImageDecodingTest, PNGBecomesStraightColourPlanes) {
  const fs::path file = tempPath("half.png");
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 2);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgba(cr, 1, 0, 0, 0.5);
  cairo_rectangle(cr, 1, 0, 1, 1);
  cairo_fill(cr);
  cairo_destroy(cr);
  ASSERT_EQ(cairo_surface_write_to_png(s, file.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(s);

  const LoadedImage decoded = loadImage(file);
  // The file is removed before the assertions, so a failing check still leaves nothing behind.
  fs::remove(file);
  ASSERT_TRUE(decoded.bitmap) << decoded.error;
  EXPECT_EQ(decoded.bitmap->width(), 3);
  EXPECT_EQ(decoded.bitmap->height(), 2);
  EXPECT_EQ(decoded.bitmap->alpha()[0], 0);
  EXPECT_NEAR(decoded.bitmap->alpha()[1], 128, 1);
  EXPECT_NEAR(decoded.bitmap->red()[1], 255, 1);
  EXPECT_EQ(decoded.bitmap->green()[1], 0);
}

// Opening the FIFO for reading would block, since it has no writer, so the refusal must come from
// the file's type. A folder is refused the same way, while text and a missing path each get their
// own message.
TEST(ImageDecodingTest, UnreadableInputsSayWhy) {
  const fs::path garbage = tempPath("garbage.png");
  std::ofstream(garbage) << "not an image";
  const fs::path fifo = tempPath("fifo.png");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path folder = tempPath("folder.png");
  fs::create_directories(folder);

  const LoadedImage fromGarbage = loadImage(garbage);
  const LoadedImage fromFifo = loadImage(fifo);
  const LoadedImage fromFolder = loadImage(folder);
  const LoadedImage fromNothing = loadImage(tempPath("missing.png"));
  fs::remove(garbage);
  fs::remove(fifo);
  fs::remove(folder);

  EXPECT_FALSE(fromGarbage.bitmap);
  EXPECT_EQ(fromGarbage.error, "not an image the decoder can read");
  for (const LoadedImage* d : {&fromFifo, &fromFolder}) {
    EXPECT_FALSE(d->bitmap);
    EXPECT_EQ(d->error, "not a regular file");
  }
  EXPECT_FALSE(fromNothing.bitmap);
  EXPECT_EQ(fromNothing.error, "no such file or folder");
}
