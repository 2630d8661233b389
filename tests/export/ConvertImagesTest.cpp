#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "AddressSpaceLimit.h"
#include "HandMadePNG.h"
#include "ScarceMemory.h"
#include "export/ConvertImages.h"
#include "model/ImageDecoder.h"

using namespace sketchloom;

TEST(ConvertImagesTest, AnInputIsNamedAfterItsFileWithoutTheLastExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"logo.png", "logo"}, {"photo.final.png", "photo.final"},
      {"README", "README"}, {".hidden", ".hidden"},
      {"", "Image"},
  };
  for (const auto& [fileName, name] : cases)
    EXPECT_EQ(ConvertImages::inputName(fileName), name) << fileName;
  EXPECT_EQ(ConvertImages::unreadableMessage("Image"),
            QString::fromUtf8("\u201CImage\u201D isn't an image Sketchloom can read."));
}

TEST(ConvertImagesTest, OffersEveryFormatButTheImageSet) {
  for (ExportFormat format : ExportFormat::allCases)
    EXPECT_EQ(ConvertImages::offers(format), format != ExportFormat::imageSet);
}

namespace {

// A small PNG whose drawing depends on `seed`.
QByteArray pngBytes(int seed) {
  QImage image(48 + seed % 5, 40, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(30 + 20 * seed % 200, 90, 200));
  painter.drawEllipse(QRectF(3 + seed % 7, 4, 26, 22 + seed % 9));
  painter.setBrush(QColor(240, 160, 10));
  painter.drawRect(QRectF(30, 5 + seed % 11, 12, 12));
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

// Converting at once on several threads gives the files of converting one
// after the other, taken in input order, whatever the thread count.
TEST(ConvertInOrderTest, GivesWhatOneAfterTheOtherGives) {
  const ConversionSettings settings;
  std::vector<QByteArray> inputs;
  std::vector<std::string> expected;
  for (int i = 0; i < 16; ++i) {
    inputs.push_back(pngBytes(i));
    const auto one = ConvertImages::convert(QString("image %1").arg(i), inputs.back(), "png",
                                            ExportFormat::svg, settings, "", "");
    ASSERT_TRUE(one);
    expected.push_back(std::string(one->data.begin(), one->data.end()));
  }
  for (const unsigned threads : {1u, 3u, 8u}) {
    std::vector<std::string> taken;
    const bool all = convertInOrder<std::optional<ConvertedFile>>(
        inputs.size(), threads, std::size_t(1) << 30,
        [&](std::size_t i, unsigned share) {
          return ConvertImages::convert(QString("image %1").arg(i), inputs[i], "png",
                                        ExportFormat::svg, settings, "", "", nullptr, share);
        },
        [](std::size_t i) { return std::size_t(1000 + 100 * (i % 5)); },
        [&](std::size_t i, std::optional<ConvertedFile> file) {
          EXPECT_EQ(i, taken.size());
          taken.push_back(std::string(file->data.begin(), file->data.end()));
          return true;
        });
    EXPECT_TRUE(all);
    EXPECT_EQ(taken, expected) << threads << " threads";
  }
}

// The first refused outcome ends the run: nothing after it is taken. An
// exception comes out in its input's turn, after every earlier outcome.
TEST(ConvertInOrderTest, StopsAtTheFirstRefusalAndThrowsInTurn) {
  for (const unsigned threads : {1u, 4u}) {
    std::vector<std::size_t> taken;
    EXPECT_FALSE(convertInOrder<int>(
        40, threads, 100, [](std::size_t i, unsigned) { return int(i); },
        [](std::size_t) { return 1; },
        [&](std::size_t i, int) {
          taken.push_back(i);
          return i != 6;
        }));
    EXPECT_EQ(taken, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));

    taken.clear();
    EXPECT_THROW(convertInOrder<int>(
                     20, threads, 100,
                     [](std::size_t i, unsigned) {
                       if (i == 9) throw std::runtime_error("no");
                       return int(i);
                     },
                     [](std::size_t) { return 1; },
                     [&](std::size_t i, int) {
                       taken.push_back(i);
                       return true;
                     }),
                 std::runtime_error);
    EXPECT_EQ(taken.size(), 9u);
  }
}

// Inputs whose costs together exceed the budget never run at the same time;
// one costing more than the whole budget still runs, alone.
TEST(ConvertInOrderTest, KeepsTheMemoryBudget) {
  std::atomic<int> running{0}, most{0};
  std::vector<std::size_t> taken;
  const bool all = convertInOrder<int>(
      24, 6, 10,
      [&](std::size_t i, unsigned) {
        const int now = ++running;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        volatile double spin = 0;
        for (int k = 0; k < 20000; ++k) spin = spin + k;
        --running;
        return int(i);
      },
      [](std::size_t i) { return i == 5 ? std::size_t(50) : std::size_t(6); },
      [&](std::size_t i, int) {
        taken.push_back(i);
        return true;
      });
  EXPECT_TRUE(all);
  EXPECT_EQ(taken.size(), 24u);
  EXPECT_EQ(most.load(), 1);
}

// However large the costs, what runs at once stays within the budget; one
// alone runs whatever its cost.
TEST(ConvertInOrderTest, AnInputFitsTheBudgetWithoutOverflowing) {
  const std::size_t most = std::size_t(-1);
  const struct Case {
    std::size_t running, cost, budget;
    bool fits;
  } cases[] = {
      {0, 6, 10, true},    {4, 6, 10, true},     {5, 6, 10, false},
      {0, most, 10, true}, {most, 6, 10, false}, {most / 2 + 1, most / 2 + 1, most, false},
      {50, 6, 10, false},  {6, most, 10, false}, {most, 0, most, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fitsTheBudget(c.running, c.cost, c.budget), c.fits)
        << c.running << " running, cost " << c.cost << ", budget " << c.budget;
}

// The estimate is the decoder's own per pixel, for a header of any size.
TEST(ConvertImagesTest, TheMemoryEstimateIsTheDecodersAndNeverWrapsAround) {
  QTemporaryDir dir;
  const struct Case {
    std::uint32_t side;
    std::size_t estimate;
  } cases[] = {
      {1000, std::size_t(1000) * 1000 * ImageDecoder::planesBytesPerPixel},
      {0x7fffffff, std::size_t(-1)},
  };
  for (const Case& c : cases) {
    const QString path = dir.filePath(QString("%1.png").arg(c.side));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(sketchloom::testing::pngHeaderOnly(c.side, c.side));
    file.close();
    EXPECT_EQ(convertMemoryEstimate(QFile::encodeName(path).toStdString()), c.estimate) << c.side;
  }
}

// A cost that cannot be told comes out in its input's turn, as a failed
// conversion would, after every earlier outcome; that input is never worked on.
TEST(ConvertInOrderTest, AFailedCostComesOutInTurn) {
  for (const unsigned threads : {1u, 4u}) {
    std::vector<std::size_t> taken;
    std::atomic<bool> workedOnFailed{false};
    EXPECT_THROW(convertInOrder<int>(
                     12, threads, 100,
                     [&](std::size_t i, unsigned) {
                       if (i == 7) workedOnFailed = true;
                       return int(i);
                     },
                     [](std::size_t i) {
                       if (i == 7) throw std::runtime_error("no header");
                       return std::size_t(1);
                     },
                     [&](std::size_t i, int) {
                       taken.push_back(i);
                       return true;
                     }),
                 std::runtime_error);
    EXPECT_EQ(taken.size(), 7u) << threads << " threads";
    EXPECT_FALSE(workedOnFailed) << threads << " threads";
  }
}

// The costliest inputs are begun first, so that a long one is not left
// running alone at the end; what is taken stays in input order.
TEST(ConvertInOrderTest, BeginsTheCostliestFirst) {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::size_t> begun;
  std::vector<std::size_t> taken;
  const bool all = convertInOrder<int>(
      30, 3, std::size_t(1) << 30,
      [&](std::size_t i, unsigned) {
        // No input ends before three have begun, so the first three begun
        // are the first three the threads took.
        std::unique_lock lock(mutex);
        begun.push_back(i);
        changed.notify_all();
        changed.wait(lock, [&] { return begun.size() >= 3; });
        return int(i);
      },
      [](std::size_t i) { return i == 23 ? std::size_t(5000) : std::size_t(10 + i % 3); },
      [&](std::size_t i, int) {
        taken.push_back(i);
        return true;
      });
  EXPECT_TRUE(all);
  ASSERT_EQ(begun.size(), 30u);
  EXPECT_NE(std::find(begun.begin(), begun.begin() + 3, std::size_t(23)), begun.begin() + 3);
  for (std::size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], i);
}

// How many threads one input's own work may use: its share of them by cost
// among the inputs not yet finished, by their number where no cost is known,
// never none and never more than there are.
TEST(ConvertInOrderTest, AnInputsShareOfTheThreads) {
  const struct Case {
    unsigned threads;
    std::size_t cost, unfinishedCost, unfinishedCount;
    unsigned share;
  } cases[] = {
      {8, 100, 10000, 100, 1},  // one icon among a hundred
      {8, 9000, 10000, 20, 7},  // a large image among icons
      {8, 5000, 10000, 2, 4},   // two large images
      {8, 10000, 10000, 1, 8},  // the last one, or the only one
      {8, 0, 0, 4, 2},          // sizes unknown: by number
      {8, 0, 0, 40, 1},         //
      {1, 9000, 10000, 2, 1},   // one thread in all
      {8, 100, 50, 3, 8},       // never more than there are
  };
  for (const Case& c : cases)
    EXPECT_EQ(threadShare(c.threads, c.cost, c.unfinishedCost, c.unfinishedCount), c.share)
        << c.threads << " threads, cost " << c.cost << " of " << c.unfinishedCost;
}

TEST(ConvertImagesTest, AnImageTooLargeForTheMemoryIsNamedAsSuch) {
  ConvertImages::Failure failure = ConvertImages::Failure::unreadable;
  EXPECT_FALSE(ConvertImages::convert("huge", sketchloom::testing::pngHeaderOnly(40000, 40000),
                                      "png", ExportFormat::svg, {}, {}, {}, &failure));
  EXPECT_EQ(failure, ConvertImages::Failure::tooLarge);
  EXPECT_FALSE(ConvertImages::convert("words", "just words", "png", ExportFormat::svg, {}, {}, {},
                                      &failure));
  EXPECT_EQ(failure, ConvertImages::Failure::unreadable);
  EXPECT_EQ(ConvertImages::tooLargeMessage("huge"),
            QString::fromUtf8("\u201Chuge\u201D is too large to trace with the memory available."));
}

namespace {

// In a forked child whose memory runs out after the header was let through
// (the memory query promises plenty, the address space holds 48 MB more):
// exits 0 when the conversion said the image was too large. The picture is
// made in the child, so the test program's heap keeps no room from it.
[[noreturn]] void convertWithoutMemory() {
  QImage image(2000, 2000, QImage::Format_RGB32);
  image.fill(QColor(250, 250, 250));
  QPainter painter(&image);
  painter.fillRect(QRect(500, 500, 1000, 1000), QColor(200, 30, 30));
  painter.end();
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) ::_exit(2);
  image = QImage();
  const sketchloom::testing::ScarceMemory plenty(std::size_t(-1));
  if (!sketchloom::testing::limitAddressSpace(std::size_t(48) << 20)) ::_exit(2);
  ConvertImages::Failure failure = ConvertImages::Failure::unreadable;
  if (ConvertImages::convert("poster", png, "png", ExportFormat::svg, {}, {}, {}, &failure))
    ::_exit(3);
  ::_exit(failure == ConvertImages::Failure::tooLarge ? 0 : 4);
}

}  // namespace

TEST(ConvertImagesTest, MemoryRunningOutPastTheHeaderIsTooLargeNotACrash) {
  if (!sketchloom::testing::addressSpaceLimitsWork)
    GTEST_SKIP() << "address-space limits need no sanitizer";
  EXPECT_EXIT(convertWithoutMemory(), ::testing::ExitedWithCode(0), "");
}
