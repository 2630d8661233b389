// The frame around a preview: its header (title, subtitle with its tooltip,
// accuracy badge) and the badge's colours and texts.

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QToolTip>

#include "FakeTraceEngine.h"
#include "views/AccuracyBadge.h"
#include "views/PreviewDrawing.h"
#include "views/PreviewPane.h"
#include "views/PreviewStyle.h"

namespace sketchloom {
namespace {

// Builds a report with only the score and the colour-mismatch flag set; every other field keeps
// its default, so each test controls just these two inputs.
AccuracyReport report(double score, bool mismatch) {
  AccuracyReport accuracy;
  accuracy.score = score;
  accuracy.hasColorMismatch = mismatch;
  return accuracy;
}

class PreviewPaneTest : public ::testing::Test {
 protected:
  // Every test starts from a shown, exposed pane with a title and subtitle, because child
  // geometry, layout and tooltips are only settled once the window is on screen.
  PreviewPaneTest() {
    pane.setTitle(QStringLiteral("Traced"));
    pane.setSubtitle(QStringLiteral("SVG · 2.4 KB · 118 nodes"));
    // Room for the whole header line, in any font.
    pane.resize(std::max(400, pane.sizeHint().width()), 300);
    pane.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&pane));
  }

  // The tooltip shown for a hover at `position` (pane coordinates).
  QString tooltipAt(QPoint position) {
    // A tooltip still fading out from an earlier hover would answer instead.
    QToolTip::hideText();
    // Waits for the hide to take effect, so that isVisible below reports only on the tooltip
    // raised by this hover.
    EXPECT_TRUE(testing::processEventsUntil([] { return !QToolTip::isVisible(); }));
    QWidget* target = pane.childAt(position);
    // childAt returns the deepest child under the point, or null over the pane's own background;
    // the event then goes to the pane itself.
    if (target == nullptr) target = &pane;
    const QPoint local = target->mapFrom(&pane, position);
    // The help event carries the position both local to the target and global, and is delivered
    // synchronously, so any tooltip it raises is already visible on return.
    QHelpEvent help(QEvent::ToolTip, local, target->mapToGlobal(local));
    QApplication::sendEvent(target, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  }

  PreviewPane pane;
};

// The badge exists only while a report is set; setting nullopt deletes it rather than hiding it.
TEST_F(PreviewPaneTest, BadgeOnlyWithAReport) {
  EXPECT_EQ(pane.badge(), nullptr);
  pane.setAccuracy(report(0.964, false));
  ASSERT_NE(pane.badge(), nullptr);
  EXPECT_TRUE(pane.badge()->isVisible());
  // 0.964 becomes a percentage with one decimal: 96.4.
  EXPECT_EQ(pane.badge()->text(), QStringLiteral("96.4% match"));
  // The badge ends the header line.
  const QRect badge = pane.badge()->geometry().translated(pane.badge()->parentWidget()->pos());
  // QRect::right() is width minus one, so this means the badge touches the pane's right edge.
  EXPECT_EQ(badge.right(), pane.width() - 1);
  pane.setAccuracy(std::nullopt);
  EXPECT_EQ(pane.badge(), nullptr);
}

TEST_F(PreviewPaneTest, SubtitleTooltipIsTheDetailOrEmpty) {
  const QPoint overSubtitle = pane.subtitleRect().center();
  EXPECT_EQ(tooltipAt(overSubtitle), QString());
  pane.setDetail(QStringLiteral("2,431 bytes"));
  EXPECT_EQ(tooltipAt(overSubtitle), QStringLiteral("2,431 bytes"));
  // Beside the subtitle there is none.
  EXPECT_EQ(tooltipAt(QPoint(pane.subtitleRect().right() + 40, overSubtitle.y())), QString());
}

TEST_F(PreviewPaneTest, SubtitleIsCutWhenShortOfRoomTheTitleNever) {
  EXPECT_EQ(pane.shownSubtitle(), pane.subtitle());
  pane.setAccuracy(report(0.5, false));
  // A few points short of the room the whole header line asks for, whatever
  // the font.
  pane.resize(pane.sizeHint().width() - 10, 300);
  // Lets the resize reach the layout before the shown subtitle is read.
  QCoreApplication::processEvents();
  EXPECT_NE(pane.shownSubtitle(), pane.subtitle());
  // U+2026 is the horizontal ellipsis that marks the cut.
  EXPECT_TRUE(pane.shownSubtitle().endsWith(QChar(0x2026)));
  // The subtitle keeps clear of the badge.
  const QRect badge = pane.badge()->geometry().translated(pane.badge()->parentWidget()->pos());
  // At least 4 points of gap must separate the cut subtitle from the badge.
  EXPECT_LE(pane.subtitleRect().right() + 4, badge.left());
  // However small the pane, its least width still fits the whole title in the headline font.
  EXPECT_GE(pane.minimumSizeHint().width(),
            QFontMetrics(previewHeadlineFont(pane.font())).horizontalAdvance(pane.title()));
}

TEST_F(PreviewPaneTest, ContentFillsTheFrameBelowTheHeader) {
  auto* content = new QWidget;
  // The pane takes ownership of the raw widget, as the deletion check below shows.
  pane.setContent(content);
  QCoreApplication::processEvents();
  EXPECT_EQ(pane.content(), content);
  const QRect frame(content->mapTo(&pane, QPoint(0, 0)), content->size());
  EXPECT_EQ(frame.width(), pane.width());
  EXPECT_EQ(frame.bottom(), pane.height() - 1);
  // The content begins at least 8 points below the subtitle's bottom edge.
  EXPECT_GE(frame.top(), pane.subtitleRect().bottom() + 8);

  // Replacing the content deletes the previous one.
  QPointer<QWidget> previous(content);
  pane.setContent(new QWidget);
  EXPECT_TRUE(previous.isNull());
}

TEST_F(PreviewPaneTest, FrameShowsTheChosenBackdrop) {
  pane.setBackground(PreviewBackground::dark);
  const QImage dark = pane.grab().toImage();
  pane.setBackground(PreviewBackground::light);
  const QImage light = pane.grab().toImage();
  // The pane is at least 400 wide and 300 tall, so this point lies inside it, below the subtitle
  // line.
  const QPoint middle(200, 200);
  EXPECT_EQ(dark.pixel(middle), darkBackdropColor().rgb());
  EXPECT_EQ(light.pixel(middle), lightBackdropColor().rgb());
}

struct BadgeCase {
  double score;
  bool mismatch;
  bool attention;
  const char* help;
};

TEST(AccuracyBadgeTest, ColourAndHelp) {
  const char* plain = "How closely the traced shapes and colors reproduce the original's pixels.";
  const char* mismatch =
      "Some colors differ substantially from the original. Check small details or try more "
      "colors.";
  // 0.89 and 0.9 straddle the attention boundary; a colour mismatch calls for attention whatever
  // the score, even at 0.99.
  const BadgeCase cases[] = {
      {0.89, false, true, plain},
      {0.9, false, false, plain},
      {0.99, true, true, mismatch},
      {0.2, true, true, mismatch},
  };
  for (const BadgeCase& c : cases) {
    AccuracyBadge badge(report(c.score, c.mismatch));
    EXPECT_EQ(badge.needsAttention(), c.attention) << c.score;
    EXPECT_EQ(badge.capsuleTint(), c.attention ? previewAttentionColor(badge.palette())
                                               : previewSecondaryColor(badge.palette()))
        << c.score;
    EXPECT_EQ(badge.toolTip(), QString::fromUtf8(c.help)) << c.score;
  }
  // One decimal is always kept, so 0.89 shows as 89.0 rather than 89.
  EXPECT_EQ(AccuracyBadge(report(0.89, false)).text(), QStringLiteral("89.0% match"));
}

// The most saturated pixel of a rendered badge: its text.
QColor strongestColour(const QImage& image) {
  // Black has zero saturation, so the first more saturated pixel replaces it; an all-grey image
  // yields black.
  QColor strongest(Qt::black);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.hsvSaturation() > strongest.hsvSaturation()) strongest = c;
    }
  return strongest;
}

TEST(AccuracyBadgeTest, AttentionShowsOrangeOtherwiseGrey) {
  QPalette palette;
  // A fixed white-and-black palette keeps the rendered colours independent of the platform theme.
  palette.setColor(QPalette::Window, Qt::white);
  palette.setColor(QPalette::WindowText, Qt::black);
  AccuracyBadge attention(report(0.5, false));
  AccuracyBadge fine(report(0.95, false));
  for (AccuracyBadge* badge : {&attention, &fine}) {
    badge->setPalette(palette);
    badge->resize(badge->sizeHint());
  }
  const QColor orange = strongestColour(attention.grab().toImage());
  // Saturation runs from 0 to 255 and hue in degrees, so this asks for a strong colour within 8
  // degrees of 35.
  EXPECT_GT(orange.hsvSaturation(), 150);
  EXPECT_NEAR(orange.hsvHue(), 35, 8);
  // The fine badge renders nearly grey: no pixel's saturation reaches 20.
  EXPECT_LT(strongestColour(fine.grab().toImage()).hsvSaturation(), 20);
}

}  // namespace
}  // namespace sketchloom
