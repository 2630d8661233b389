// The orange that asks for attention, as the design names it, readable where
// it is drawn: on the accuracy badge's pale capsule and as the badge of a list
// row, in either appearance; and the badge's and the pane subtitle's figures
// in monospaced digits, whatever the font's own digits are.

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QTest>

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

QPalette lightPalette() {
  QPalette palette(QColor(0xef, 0xef, 0xef));
  palette.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
  palette.setColor(QPalette::WindowText, Qt::black);
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, Qt::black);
  palette.setColor(QPalette::Highlight, QColor(0x1f, 0x6f, 0xeb));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  return palette;
}

QPalette darkPalette() {
  QPalette palette(QColor(0x3a, 0x3a, 0x3e), QColor(0x2b, 0x2b, 0x2e));
  palette.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xea));
  palette.setColor(QPalette::Base, QColor(0x1f, 0x1f, 0x22));
  palette.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xea));
  palette.setColor(QPalette::Highlight, QColor(0x3d, 0x8b, 0xfd));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  return palette;
}

AccuracyReport poorMatch() {
  AccuracyReport report;
  report.score = 0.8;
  return report;
}

TEST(AttentionColourTest, TheBadgeTextReadsOnItsCapsuleInEitherAppearance) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    AccuracyBadge badge(poorMatch());
    badge.setPalette(dark ? darkPalette() : lightPalette());
    const QColor orange = previewAttentionColor(badge.palette());
    // The capsule keeps the design's orange, and the text its hue.
    EXPECT_EQ(badge.capsuleTint(), orange);
    EXPECT_NEAR(badge.tint().hslHueF(), orange.hslHueF(), 0.02);
    EXPECT_GE(contrastRatio(badge.tint(), badge.capsuleColor()), 4.5);
    // Already readable on the dark capsule: the orange itself.
    if (dark) EXPECT_EQ(badge.tint(), orange);

    // As drawn, above the text: the capsule of the design's orange.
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
    sidebar.setPalette(lightPalette());
    sidebar.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
  }

  // The row's badge and its background, as painted.
  std::pair<QColor, QColor> badgeAndBackground(const AppModel::ItemPointer& item) {
    ImageListView& list = sidebar.list();
    const QModelIndex index = sidebar.listModel().index(sidebar.listModel().row(item->id()));
    QStyleOptionViewItem option;
    option.initFrom(list.viewport());
    option.rect = list.visualRect(index);
    option.font = list.font();
    option.widget = &list;
    const auto& row = *static_cast<SidebarRow*>(list.itemDelegate());
    const QRect badge = row.layout(option, index).attentionBadge;
    EXPECT_FALSE(badge.isEmpty());
    const QImage picture = list.viewport()->grab().toImage();
    // In the triangle's body, beside its exclamation mark; and the far end of
    // the row, where nothing is drawn.
    const QColor mark = picture.pixelColor(badge.left() + badge.width() / 3, badge.bottom() - 2);
    const QColor behind = picture.pixelColor(option.rect.right() - 3, option.rect.center().y());
    return {mark, behind};
  }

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
