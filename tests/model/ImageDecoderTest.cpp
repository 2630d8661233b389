#include "model/ImageDecoder.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColorSpace>
#include <QColorTransform>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include "AddressSpaceLimit.h"
#include "HandMadePNG.h"
#include "ScarceMemory.h"

namespace sketchloom {
namespace {

struct Pixel {
  float r, g, b, a;
};

Pixel at(const ImageBitmap& bitmap, int x, int y) {
  const std::size_t i = std::size_t(y) * bitmap.width() + x;
  return {bitmap.red()[i], bitmap.green()[i], bitmap.blue()[i], bitmap.alpha()[i]};
}

void expectPixel(const ImageBitmap& bitmap, int x, int y, Pixel want, float tolerance = 0) {
  const Pixel got = at(bitmap, x, y);
  EXPECT_NEAR(got.r, want.r, tolerance) << "red at " << x << "," << y;
  EXPECT_NEAR(got.g, want.g, tolerance) << "green at " << x << "," << y;
  EXPECT_NEAR(got.b, want.b, tolerance) << "blue at " << x << "," << y;
  EXPECT_NEAR(got.a, want.a, tolerance) << "alpha at " << x << "," << y;
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

bool writeImage(const QImage& image, const QString& path) {
  QImageWriter writer(path, "png");
  return writer.write(image);
}

// A GIF89a with a four-colour global palette, one image per frame. The LZW
// stream sends only literals and restarts its table before the code width
// would grow, which every decoder reads.
QByteArray makeGIF(int width, int height, const std::vector<QRgb>& palette,
                   const std::vector<std::vector<std::uint8_t>>& frames, int transparentIndex) {
  QByteArray out("GIF89a");
  auto le16 = [&](int v) {
    out.append(char(v & 255));
    out.append(char((v >> 8) & 255));
  };
  le16(width);
  le16(height);
  out.append(char(0x91));  // global table of 4 entries
  out.append(char(0));
  out.append(char(0));
  for (QRgb c : palette) {
    out.append(char(qRed(c)));
    out.append(char(qGreen(c)));
    out.append(char(qBlue(c)));
  }
  for (const auto& indices : frames) {
    out.append("\x21\xF9\x04", 3);
    out.append(char(transparentIndex >= 0 ? 0x05 : 0x04));
    le16(0);
    out.append(char(transparentIndex >= 0 ? transparentIndex : 0));
    out.append(char(0));
    out.append(char(0x2C));
    le16(0);
    le16(0);
    le16(width);
    le16(height);
    out.append(char(0));
    out.append(char(2));  // minimum code size: 2 bits, codes of 3 bits
    std::vector<std::uint8_t> bytes;
    std::uint32_t bits = 0;
    int count = 0;
    auto put = [&](int code) {
      bits |= std::uint32_t(code) << count;
      count += 3;
      while (count >= 8) {
        bytes.push_back(std::uint8_t(bits & 255));
        bits >>= 8;
        count -= 8;
      }
    };
    put(4);
    int literals = 0;
    for (std::uint8_t index : indices) {
      put(index);
      if (++literals == 2) {
        put(4);
        literals = 0;
      }
    }
    put(5);
    if (count > 0) bytes.push_back(std::uint8_t(bits & 255));
    for (std::size_t i = 0; i < bytes.size(); i += 255) {
      const std::size_t n = std::min<std::size_t>(255, bytes.size() - i);
      out.append(char(n));
      out.append(reinterpret_cast<const char*>(bytes.data() + i), qsizetype(n));
    }
    out.append(char(0));
  }
  out.append(char(0x3B));
  return out;
}

class ImageDecoderTest : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return dir.filePath(name); }
  QTemporaryDir dir;
};

TEST_F(ImageDecoderTest, SixteenBitPNG) {
  QImage image(3, 1, QImage::Format_RGBA64);
  image.setPixelColor(0, 0, QColor::fromRgba64(0xFFFF, 0x8000, 0x0000, 0xFFFF));
  image.setPixelColor(1, 0, QColor::fromRgba64(0x1234, 0xABCD, 0xFFFF, 0xFFFF));
  image.setPixelColor(2, 0, QColor::fromRgba64(0xFFFF, 0xFFFF, 0xFFFF, 0x0000));
  ASSERT_TRUE(writeImage(image, path("deep.png")));
  ASSERT_EQ(fileBytes(path("deep.png")).at(24), 16) << "the fixture is not a 16-bit PNG";

  const auto decoded = ImageDecoder::decodeFile(path("deep.png"));
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->bitmap.width(), 3);
  ASSERT_EQ(decoded->bitmap.height(), 1);
  expectPixel(decoded->bitmap, 0, 0, {255, 128, 0, 255}, 1);
  expectPixel(decoded->bitmap, 1, 0, {18, 171, 255, 255}, 1);
  expectPixel(decoded->bitmap, 2, 0, {0, 0, 0, 0});
  EXPECT_EQ(decoded->preview.format(), QImage::Format_RGBA8888_Premultiplied);
  EXPECT_EQ(decoded->preview.size(), QSize(3, 1));
}

TEST_F(ImageDecoderTest, ICCProfileIsConvertedToSRGB) {
  const QColorSpace adobe(QColorSpace::AdobeRgb);
  QImage image(2, 1, QImage::Format_ARGB32);
  image.setColorSpace(adobe);
  image.setPixel(0, 0, qRgba(200, 50, 50, 255));
  image.setPixel(1, 0, qRgba(40, 160, 90, 255));
  ASSERT_TRUE(writeImage(image, path("adobe.png")));
  ASSERT_TRUE(fileBytes(path("adobe.png")).contains("iCCP")) << "no profile was written";

  const auto decoded = ImageDecoder::decodeFile(path("adobe.png"));
  ASSERT_TRUE(decoded);
  const QColorTransform toSRGB = adobe.transformationToColorSpace(QColorSpace::SRgb);
  for (int x = 0; x < 2; ++x) {
    const QColor want = toSRGB.map(QColor(image.pixel(x, 0)));
    expectPixel(decoded->bitmap, x, 0,
                {float(want.red()), float(want.green()), float(want.blue()), 255}, 1);
  }
  // The conversion really moved the colours: Adobe RGB red is redder than sRGB's.
  EXPECT_GT(
      std::abs(at(decoded->bitmap, 0, 0).r - 200) + std::abs(at(decoded->bitmap, 1, 0).g - 160), 8);
}

TEST_F(ImageDecoderTest, PalettedGIFFirstFrameOnly) {
  const std::vector<QRgb> palette = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                                     qRgb(9, 9, 9)};
  const QByteArray gif = makeGIF(3, 2, palette, {{0, 1, 2, 3, 3, 0}, {2, 2, 2, 2, 2, 2}}, 3);
  QFile file(path("anim.gif"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(gif);
  file.close();

  const auto decoded = ImageDecoder::decodeFile(path("anim.gif"));
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->bitmap.width(), 3);
  ASSERT_EQ(decoded->bitmap.height(), 2);
  expectPixel(decoded->bitmap, 0, 0, {255, 0, 0, 255});
  expectPixel(decoded->bitmap, 1, 0, {0, 255, 0, 255});
  expectPixel(decoded->bitmap, 2, 0, {0, 0, 255, 255});
  expectPixel(decoded->bitmap, 0, 1, {0, 0, 0, 0});  // transparent index
  expectPixel(decoded->bitmap, 1, 1, {0, 0, 0, 0});
  expectPixel(decoded->bitmap, 2, 1, {255, 0, 0, 255});

  // The same bytes pasted decode alike.
  const auto pasted = ImageDecoder::decodeData(gif);
  ASSERT_TRUE(pasted);
  expectPixel(pasted->bitmap, 2, 0, {0, 0, 255, 255});
}

TEST_F(ImageDecoderTest, LargeImageBeyondQtsDefaultLimit) {
  // 4200 × 4200 at 16 bits per channel decodes into 141 MB, above the 128 MB
  // Qt allows by default.
  const int side = 4200;
  QImage image(side, side, QImage::Format_RGBA64);
  image.fill(QColor(20, 40, 60));
  image.setPixelColor(side - 1, side - 1, QColor(250, 0, 0));
  ASSERT_TRUE(writeImage(image, path("large.png")));
  image = QImage();

  // Qt's limit is process-wide: put back its default, which refuses the image.
  QImageReader::setAllocationLimit(128);
  QImageReader plain(path("large.png"));
  EXPECT_TRUE(plain.read().isNull()) << "the fixture is not large enough to prove anything";

  const auto decoded = ImageDecoder::decodeFile(path("large.png"));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->bitmap.width(), side);
  EXPECT_EQ(decoded->bitmap.height(), side);
  expectPixel(decoded->bitmap, 0, 0, {20, 40, 60, 255});
  expectPixel(decoded->bitmap, side - 1, side - 1, {250, 0, 0, 255});
}

TEST_F(ImageDecoderTest, QtsOwnDecodingTakesTheLimitFromStartUp) {
  // Qt decodes a clipboard's picture itself, before any decode of ours.
  QImage image(4200, 4200, QImage::Format_RGBA64);
  image.fill(QColor(20, 40, 60));
  QByteArray png;
  QBuffer buffer(&png);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
  image = QImage();

  QImageReader::setAllocationLimit(128);  // Qt's default, as a process starts
  ASSERT_TRUE(QImage::fromData(png).isNull()) << "the fixture is too small to prove anything";
  ImageDecoder::setUpImageReading();
  EXPECT_EQ(QImage::fromData(png).size(), QSize(4200, 4200));
}

// The full decode and the planes-only one (no preview) fail alike.
TEST_F(ImageDecoderTest, AFailureSaysWhetherTheImageIsTooLarge) {
  QImage small(8, 8, QImage::Format_ARGB32);
  small.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && small.save(&buffer, "PNG"));

  using Failure = ImageDecoder::Failure;
  const struct Case {
    const char* name;
    QByteArray bytes;
    Failure failure;
  } cases[] = {
      {"text", "not an image", Failure::unreadable},
      {"empty", {}, Failure::unreadable},
      {"cut short", png.left(png.size() / 2), Failure::unreadable},
      // More pixels than the allocation limit lets Qt hold.
      {"40000 square", testing::pngHeaderOnly(40000, 40000), Failure::tooLarge},
      {"100 square without pixels", testing::pngHeaderOnly(100, 100), Failure::unreadable},
  };
  // Each call starts from the other answer, so the one it gives is its own.
  const auto other = [](Failure f) {
    return f == Failure::unreadable ? Failure::tooLarge : Failure::unreadable;
  };
  for (const Case& c : cases) {
    Failure failure = other(c.failure);
    EXPECT_FALSE(ImageDecoder::decodeData(c.bytes, "png", &failure)) << c.name;
    EXPECT_EQ(failure, c.failure) << c.name;
    failure = other(c.failure);
    EXPECT_FALSE(ImageDecoder::bitmapFromData(c.bytes, "png", &failure)) << c.name << ", planes";
    EXPECT_EQ(failure, c.failure) << c.name << ", planes";
  }
  Failure failure = Failure::tooLarge;
  EXPECT_FALSE(ImageDecoder::decodeFile(path("missing.png"), &failure));
  EXPECT_EQ(failure, Failure::unreadable);
  failure = Failure::tooLarge;
  EXPECT_FALSE(ImageDecoder::bitmapFromFile(path("missing.png"), &failure));
  EXPECT_EQ(failure, Failure::unreadable);
}

TEST_F(ImageDecoderTest, OpaqueAndTranslucentPixels) {
  QImage image(2, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(12, 200, 77, 255));
  image.setPixel(1, 0, qRgba(255, 0, 0, 128));
  ASSERT_TRUE(writeImage(image, path("plain.png")));
  const auto decoded = ImageDecoder::decodeFile(path("plain.png"));
  ASSERT_TRUE(decoded);
  expectPixel(decoded->bitmap, 0, 0, {12, 200, 77, 255});  // exact
  expectPixel(decoded->bitmap, 1, 0, {255, 0, 0, 128});
}

TEST_F(ImageDecoderTest, FIFONamedPNGIsUnreadableAndNeverOpened) {
  const QString fifo = path("x.png");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  ASSERT_EQ(::symlink(QFile::encodeName(fifo).constData(),
                      QFile::encodeName(path("link.png")).constData()),
            0);
  for (const QString& name : {fifo, path("link.png")}) {
    auto decoding =
        std::async(std::launch::async, [name] { return ImageDecoder::decodeFile(name); });
    if (decoding.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // Free the blocked reader so the test can end, then fail.
      QFile writer(fifo);
      (void)writer.open(QIODevice::WriteOnly);
      writer.close();
      decoding.wait();
      FAIL() << "decoding " << name.toStdString() << " blocked on the FIFO";
    }
    EXPECT_FALSE(decoding.get());
  }
}

TEST_F(ImageDecoderTest, WhatIsNotARegularImageFileIsUnreadable) {
  QFile text(path("x.png"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("this is not a picture\n");
  text.close();
  EXPECT_FALSE(ImageDecoder::decodeFile(path("x.png")));

  // A device behind a link: reading /dev/zero would never end.
  ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(path("zero.png")).constData()), 0);
  EXPECT_FALSE(ImageDecoder::decodeFile(path("zero.png")));

  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
  EXPECT_FALSE(ImageDecoder::decodeFile(path("folder.png")));
  EXPECT_FALSE(ImageDecoder::decodeFile(path("missing.png")));
  EXPECT_FALSE(ImageDecoder::decodeFile(QString()));

  QFile empty(path("empty.png"));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  EXPECT_FALSE(ImageDecoder::decodeFile(path("empty.png")));
  EXPECT_FALSE(ImageDecoder::decodeData(QByteArray("not an image")));
  EXPECT_FALSE(ImageDecoder::decodeData(QByteArray()));
}

TEST_F(ImageDecoderTest, LinksAndWrongSuffixesAreFollowed) {
  QImage image(1, 1, QImage::Format_RGB32);
  image.fill(QColor(1, 2, 3));
  ASSERT_TRUE(writeImage(image, path("real.png")));
  ASSERT_EQ(::symlink(QFile::encodeName(path("real.png")).constData(),
                      QFile::encodeName(path("alias.png")).constData()),
            0);
  ASSERT_TRUE(QFile::copy(path("real.png"), path("named.jpg")));
  for (const QString& name : {path("alias.png"), path("named.jpg")}) {
    const auto decoded = ImageDecoder::decodeFile(name);
    ASSERT_TRUE(decoded) << name.toStdString();
    expectPixel(decoded->bitmap, 0, 0, {1, 2, 3, 255});
  }
}

TEST_F(ImageDecoderTest, ImagesFromOthersAndDifferencePixels) {
  QImage indexed(2, 1, QImage::Format_Indexed8);
  indexed.setColorTable({qRgb(10, 20, 30), qRgba(0, 0, 0, 0)});
  indexed.setPixel(0, 0, 0);
  indexed.setPixel(1, 0, 1);
  const auto taken = ImageDecoder::fromImage(indexed);
  ASSERT_TRUE(taken);
  expectPixel(taken->bitmap, 0, 0, {10, 20, 30, 255});
  expectPixel(taken->bitmap, 1, 0, {0, 0, 0, 0});
  EXPECT_FALSE(ImageDecoder::fromImage(QImage()));

  RGBAImage difference{2, 1, {255, 0, 0, 255, 64, 0, 0, 64}};
  const QImage shown = ImageDecoder::toQImage(difference);
  ASSERT_EQ(shown.size(), QSize(2, 1));
  EXPECT_EQ(shown.pixelColor(0, 0), QColor(255, 0, 0, 255));
  EXPECT_EQ(shown.pixelColor(1, 0), QColor(255, 0, 0, 64));
  EXPECT_TRUE(ImageDecoder::toQImage(RGBAImage{3, 1, {1, 2, 3}}).isNull());

  EXPECT_TRUE(ImageDecoder::readableSuffixes().contains("png"));
  EXPECT_TRUE(ImageDecoder::readableSuffixes().contains("gif"));
}

void expectSamePlanes(const ImageBitmap& got, const ImageBitmap& want, const std::string& name) {
  ASSERT_EQ(got.width(), want.width()) << name;
  ASSERT_EQ(got.height(), want.height()) << name;
  const auto same = [](std::span<const float> a, std::span<const float> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  };
  EXPECT_TRUE(same(got.red(), want.red())) << name;
  EXPECT_TRUE(same(got.green(), want.green())) << name;
  EXPECT_TRUE(same(got.blue(), want.blue())) << name;
  EXPECT_TRUE(same(got.alpha(), want.alpha())) << name;
}

// Callers that never draw the picture get the planes straight from the
// decoded strips; they are the planes of the full decode, value for value:
// on every corpus image, on a picture converted from another colour space in
// several strips, on 16-bit and paletted pictures.
TEST_F(ImageDecoderTest, PlanesWithoutAPreviewAreThoseOfTheFullDecode) {
  // The corpus beside the checkout, where there is one; of its large images
  // one, converted in many strips.
  std::vector<QString> files;
  const QDir corpus(QStringLiteral(SKETCHLOOM_CORPUS_DIR));
  for (const QString& folder : corpus.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
    for (const QFileInfo& file :
         QDir(corpus.filePath(folder)).entryInfoList({"*.png"}, QDir::Files, QDir::Name))
      if (folder != "large" || file.fileName().contains("1536")) files.push_back(file.filePath());

  // Wider than a strip is tall, tagged with another colour space, with
  // translucent pixels: converted to straight colour, transformed, then
  // premultiplied, strip by strip.
  QImage tagged(700, 400, QImage::Format_ARGB32);
  tagged.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
  for (int y = 0; y < tagged.height(); ++y)
    for (int x = 0; x < tagged.width(); ++x)
      tagged.setPixel(x, y, qRgba(x % 256, y % 256, (x * y) % 256, (x + 3 * y) % 256));
  ASSERT_TRUE(writeImage(tagged, path("tagged.png")));
  files.push_back(path("tagged.png"));

  QImage deep(5, 3, QImage::Format_RGBA64);
  deep.fill(QColor::fromRgba64(0x1234, 0xABCD, 0x8000, 0x7000));
  ASSERT_TRUE(writeImage(deep, path("deep.png")));
  files.push_back(path("deep.png"));

  QFile gif(path("paletted.gif"));
  ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
  gif.write(makeGIF(3, 2, {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(9, 9, 9)},
                    {{0, 1, 2, 3, 3, 0}}, 3));
  gif.close();
  files.push_back(path("paletted.gif"));

  for (const QString& file : files) {
    const std::string name = file.toStdString();
    const auto full = ImageDecoder::decodeFile(file);
    ASSERT_TRUE(full) << name;
    const auto planes = ImageDecoder::bitmapFromFile(file);
    ASSERT_TRUE(planes) << name;
    expectSamePlanes(*planes, full->bitmap, name);
    const auto fromData = ImageDecoder::bitmapFromData(fileBytes(file));
    ASSERT_TRUE(fromData) << name;
    expectSamePlanes(*fromData, full->bitmap, name);
  }
}

// Before any pixel is decoded, a picture whose tracing would not fit in the
// memory left is refused as too large; a header that promises pixels it does
// not hold shows it, since decoded it reads as unreadable. A decode with a
// preview needs more per pixel than the planes alone.
TEST_F(ImageDecoderTest, APictureThatWouldNotFitIsRefusedBeforeDecoding) {
  const auto png = [](int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(QColor(30, 90, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  };
  // Room for the planes of a 200-pixel square, not for its preview as well.
  const std::size_t square = 200 * 200;
  const testing::ScarceMemory scarce(
      square * (ImageDecoder::planesBytesPerPixel + ImageDecoder::previewBytesPerPixel) / 2);

  using Failure = ImageDecoder::Failure;
  const std::optional<Failure> decodes;
  const struct Case {
    const char* name;
    QByteArray bytes;
    std::optional<Failure> withPreview, planesOnly;
  } cases[] = {
      {"100 square", png(100), decodes, decodes},
      {"200 square", png(200), Failure::tooLarge, decodes},
      {"2000 square without pixels", testing::pngHeaderOnly(2000, 2000), Failure::tooLarge,
       Failure::tooLarge},
      {"100 square without pixels", testing::pngHeaderOnly(100, 100), Failure::unreadable,
       Failure::unreadable},
  };
  // Decodes, starting from the other answer, so the failure it gives is its own.
  const auto expect = [](auto decode, std::optional<Failure> want, const std::string& what) {
    Failure failure = want == Failure::unreadable ? Failure::tooLarge : Failure::unreadable;
    const bool decoded = decode(&failure).has_value();
    EXPECT_EQ(decoded, !want) << what;
    if (want) {
      EXPECT_EQ(failure, *want) << what;
    }
  };
  for (const Case& c : cases) {
    const QString file = path(QString::fromLatin1(c.name) + ".png");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(c.bytes);
    out.close();
    const std::string name = c.name;
    expect([&](Failure* f) { return ImageDecoder::decodeFile(file, f); }, c.withPreview,
           name + ", file");
    expect([&](Failure* f) { return ImageDecoder::decodeData(c.bytes, "png", f); }, c.withPreview,
           name + ", data");
    expect([&](Failure* f) { return ImageDecoder::bitmapFromFile(file, f); }, c.planesOnly,
           name + ", planes of the file");
    expect([&](Failure* f) { return ImageDecoder::bitmapFromData(c.bytes, "png", f); },
           c.planesOnly, name + ", planes of the data");
  }
  // A picture the clipboard decoded already still has its planes and
  // preview to come.
  QImage decoded(200, 200, QImage::Format_ARGB32);
  decoded.fill(Qt::red);
  Failure failure = Failure::unreadable;
  EXPECT_FALSE(ImageDecoder::fromImage(decoded, &failure));
  EXPECT_EQ(failure, Failure::tooLarge);
  EXPECT_TRUE(ImageDecoder::fromImage(decoded.copy(0, 0, 100, 100)));
}

// In a forked child with 256 MB of address space to spare: exits 0 when the
// picture at the head of the file at `path`, followed by far more than that,
// decoded both ways.
[[noreturn]] void decodeTheHeadOnly(const QString& path) {
  if (!testing::limitAddressSpace(std::size_t(256) << 20)) ::_exit(2);
  if (!ImageDecoder::decodeFile(path)) ::_exit(3);
  if (!ImageDecoder::bitmapFromFile(path)) ::_exit(4);
  ::_exit(0);
}

// A file is decoded as it is read, never read whole first: a small picture
// followed by gigabytes (a hole in a sparse file, taking no disk) costs what
// the picture costs.
TEST_F(ImageDecoderTest, WhatFollowsThePictureInItsFileIsNeverRead) {
  if (!testing::addressSpaceLimitsWork) GTEST_SKIP() << "address-space limits need no sanitizer";
  QImage image(3, 2, QImage::Format_ARGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(writeImage(image, path("padded.png")));
  QFile padded(path("padded.png"));
  ASSERT_TRUE(padded.resize(qint64(5) << 30));
  EXPECT_EXIT(decodeTheHeadOnly(padded.fileName()), ::testing::ExitedWithCode(0), "");
}

// The size a header gives, without decoding: a PNG's from its header chunk,
// other formats' from Qt; nothing for what is not a readable regular file.
TEST_F(ImageDecoderTest, SizeFromTheHeader) {
  QImage image(37, 21, QImage::Format_ARGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(writeImage(image, path("a.png")));
  ASSERT_TRUE(QImageWriter(path("b.bmp"), "bmp").write(image));
  QFile header(path("huge.png"));
  ASSERT_TRUE(header.open(QIODevice::WriteOnly));
  header.write(testing::pngHeaderOnly(40000, 30000));
  header.close();
  QFile text(path("text.png"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not an image at all, but long enough");
  text.close();

  EXPECT_EQ(ImageDecoder::sizeOf(path("a.png")), QSize(37, 21));
  EXPECT_EQ(ImageDecoder::sizeOf(path("b.bmp")), QSize(37, 21));
  EXPECT_EQ(ImageDecoder::sizeOf(path("huge.png")), QSize(40000, 30000));
  EXPECT_FALSE(ImageDecoder::sizeOf(path("text.png")).isValid());
  EXPECT_FALSE(ImageDecoder::sizeOf(path("missing.png")).isValid());
  EXPECT_FALSE(ImageDecoder::sizeOf(dir.path()).isValid());
}

}  // namespace
}  // namespace sketchloom
