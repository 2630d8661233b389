// The attention orange, readable where it is drawn: on the accuracy badge's pale capsule and as the
// badge of a list row, in either appearance; a failed row's red badge and reason readable on the
// selection too; and the badge's and the pane subtitle's figures in monospaced digits, whatever the
// font's own digits are.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QFontDatabase>
#include <QTest>

#include "AppPalette.h"
#include "ImageListFixture.h"
#include "views/AccuracyBadge.h"
#include "views/ImageListModel.h"
#include "views/PreviewPane.h"
#include "views/PreviewStyle.h"
#include "views/ReadableColor.h"
#include "views/SidebarRow.h"
#include "views/SidebarView.h"

namespace sketchloom::testing {
namespace {

AccuracyReport poorMatch() {
  AccuracyReport report;
  report.score = 0.8;
  return report;
}

TEST(AttentionColourTest, TheBadgeTextReadsOnItsCapsuleInEitherAppearance) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const AppPalette palette(dark);
    AccuracyBadge badge(poorMatch());
    const QColor orange = previewAttentionColor(badge.palette());
    // The capsule keeps the attention orange, and the text its hue.
    EXPECT_EQ(badge.capsuleTint(), orange);
    EXPECT_NEAR(badge.tint().hslHueF(), orange.hslHueF(), 0.02);
    EXPECT_GE(contrastRatio(badge.tint(), badge.capsuleColor()), 4.5);
    // Already readable on the dark capsule: the orange itself.
    if (dark) {
      EXPECT_EQ(badge.tint(), orange);
    }

    // As drawn, above the text: the capsule of the attention orange.
    badge.resize(badge.sizeHint());
    badge.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&badge));
    const QColor capsule = badge.grab().toImage().pixelColor(badge.width() / 2, 1);
    EXPECT_LE(std::abs(capsule.red() - badge.capsuleColor().red()), 3);
    EXPECT_LE(std::abs(capsule.green() - badge.capsuleColor().green()), 3);
    EXPECT_LE(std::abs(capsule.blue() - badge.capsuleColor().blue()), 3);
  }
}

class AttentionRowTest : public ImageListFixture {
 protected:
  AttentionRowTest() : sidebar(model) {
    sidebar.resize(260, 300);
    sidebar.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
  }

  QStyleOptionViewItem rowOption(const AppModel::ItemPointer& item) {
    ImageListView& list = sidebar.list();
    QStyleOptionViewItem option;
    option.initFrom(list.viewport());
    option.rect = list.visualRect(index(item));
    option.font = list.font();
    option.widget = &list;
    return option;
  }

  QModelIndex index(const AppModel::ItemPointer& item) {
    return sidebar.listModel().index(sidebar.listModel().row(item->id()));
  }

  SidebarRow::Layout rowParts(const AppModel::ItemPointer& item) {
    const auto& row = *static_cast<SidebarRow*>(sidebar.list().itemDelegate());
    return row.layout(rowOption(item), index(item));
  }

  // The row's badge in `badge` and the row's background, as painted.
  std::pair<QColor, QColor> badgeAndBackground(
      const AppModel::ItemPointer& item,
      QRect SidebarRow::Layout::*badge = &SidebarRow::Layout::attentionBadge) {
    const QRect symbol = rowParts(item).*badge;
    EXPECT_FALSE(symbol.isEmpty());
    const QRect row = rowOption(item).rect;
    const QImage picture = sidebar.list().viewport()->grab().toImage();
    // In the triangle's body, beside its exclamation mark; and the far end of
    // the row, where nothing is drawn.
    const QColor mark = picture.pixelColor(symbol.left() + symbol.width() / 3, symbol.bottom() - 2);
    const QColor behind = picture.pixelColor(row.right() - 3, row.center().y());
    return {mark, behind};
  }

  // How far the text painted in `area` of the row stands out from `behind`:
  // the contrast of its most distinct pixel, the core of a stroke.
  double textContrast(const QRect& area, const QColor& behind) {
    const QImage picture = sidebar.list().viewport()->grab().toImage();
    double most = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (picture.rect().contains(x, y))
          most = std::max(most, contrastRatio(picture.pixelColor(x, y), behind));
    return most;
  }

  // Made before the sidebar, and gone after it.
  AppPalette palette{false};
  SidebarView sidebar;
};

TEST_F(AttentionRowTest, TheRowBadgeStandsOutSelectedOrNot) {
  // The stand-in engine scores two layers at 0.2: a trace needing attention.
  const auto poor = openImage(QStringLiteral("poor"), false);
  traceAndWait(*poor, TraceOptions{});
  ASSERT_TRUE(poor->accuracy() && poor->accuracy()->needsAttention());
  const auto other = openImage(QStringLiteral("other"));
  select({other});
  for (const bool selected : {false, true}) {
    SCOPED_TRACE(selected ? "selected" : "not selected");
    if (selected) select({poor});
    QCoreApplication::processEvents();
    const auto [mark, behind] = badgeAndBackground(poor);
    EXPECT_GE(contrastRatio(mark, behind), 3.0)
        << mark.name().toStdString() << " on " << behind.name().toStdString();
    // Still the attention colour's hue.
    EXPECT_NEAR(mark.hslHueF(), previewAttentionColor(sidebar.palette()).hslHueF(), 0.03);
  }
}

// Red and orange hues lie either side of the hue circle's start.
double hueDistance(const QColor& a, const QColor& b) {
  const double apart = std::abs(a.hslHueF() - b.hslHueF());
  return std::min(apart, 1 - apart);
}

TEST_F(AttentionRowTest, AFailedRowReadsSelectedOrNot) {
  const auto failed = openImage(QStringLiteral("failed"), false);
  failed->setFailureReason(QStringLiteral("Not enough memory to trace this image."));
  const auto other = openImage(QStringLiteral("other"));
  for (const bool dark : {false, true}) {
    palette.use(dark);
    select({other});
    QColor red;
    for (const bool selected : {false, true}) {
      SCOPED_TRACE(std::string(dark ? "dark, " : "light, ") +
                   (selected ? "selected" : "not selected"));
      if (selected) select({failed});
      QCoreApplication::processEvents();
      const auto [mark, behind] = badgeAndBackground(failed, &SidebarRow::Layout::failureBadge);
      EXPECT_GE(contrastRatio(mark, behind), 3.0)
          << mark.name().toStdString() << " on " << behind.name().toStdString();
      // The failure's red where it is readable as it stands, and its hue on
      // the selection.
      if (!selected) {
        red = mark;
        EXPECT_LT(hueDistance(red, Qt::red), 0.03) << red.name().toStdString();
      }
      EXPECT_LT(hueDistance(mark, red), 0.03)
          << mark.name().toStdString() << " and " << red.name().toStdString();
      // Set off from the row the way its text is: lighter than the selection
      // where the selection's text is.
      const QColor text =
          sidebar.palette().color(selected ? QPalette::HighlightedText : QPalette::Text);
      EXPECT_EQ(mark.lightnessF() > behind.lightnessF(), text.lightnessF() > behind.lightnessF())
          << mark.name().toStdString() << " on " << behind.name().toStdString();

      // On the selection the reason reads as well as the name beside it.
      if (selected) {
        const SidebarRow::Layout parts = rowParts(failed);
        EXPECT_GE(textContrast(parts.subtitle, behind), 0.8 * textContrast(parts.name, behind));
      }
    }
  }
}

// A font whose digits all differ in width, as many desktop fonts' do.
QFont proportionalDigits() {
  static const int id = QFontDatabase::addApplicationFont(
      QStringLiteral(SKETCHLOOM_SOURCE_DIR "/tests/fonts/ProportionalDigits.ttf"));
  EXPECT_GE(id, 0);
  QFont font(QFontDatabase::applicationFontFamilies(id).value(0), 12);
  const QFontMetricsF metrics(font);
  EXPECT_NE(metrics.horizontalAdvance(QLatin1Char('1')),
            metrics.horizontalAdvance(QLatin1Char('8')));
  return font;
}

TEST(MonospacedDigitsTest, TheBadgeAndTheSubtitleKeepTheirWidthAsTheFiguresChange) {
  const QFont font = proportionalDigits();
  const auto badgeWidth = [&](double score) {
    AccuracyReport report;
    report.score = score;
    AccuracyBadge badge(report);
    badge.setFont(font);
    return badge.sizeHint().width();
  };
  EXPECT_EQ(badgeWidth(0.111), badgeWidth(0.888));
  EXPECT_EQ(badgeWidth(0.111), badgeWidth(0.505));

  PreviewPane pane;
  pane.setFont(font);
  pane.setTitle(QStringLiteral("Original"));
  pane.resize(600, 300);
  const auto subtitleWidth = [&](const QString& subtitle) {
    pane.setSubtitle(subtitle);
    return pane.subtitleRect().width();
  };
  EXPECT_EQ(subtitleWidth(QStringLiteral("PNG \u00B7 111\u00D7111")),
            subtitleWidth(QStringLiteral("PNG \u00B7 888\u00D7888")));
}

}  // namespace
}  // namespace sketchloom::testing
