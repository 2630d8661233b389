// The code view shows the whole document as it is, unwrapped and selectable,
// so that it can be copied.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QTest>

#include "views/CodeView.h"

namespace sketchloom::testing {
namespace {

TEST(CodeViewTest, ShowsTheWholeDocumentUnwrappedAndCopiesASelection) {
  QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\">\n");
  for (int i = 0; i < 60; ++i)
    svg += QStringLiteral("  <path d=\"M0 0L%1 %1").arg(i) + QString(200, QLatin1Char('l')) +
           QStringLiteral("\"/>\n");
  svg += QStringLiteral("</svg>\n");

  CodeView view;
  view.setSVG(svg);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

  EXPECT_EQ(view.size(), QSize(CodeView::viewWidth, CodeView::viewHeight));
  EXPECT_EQ(view.toPlainText(), svg);
  EXPECT_EQ(view.lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_TRUE(view.isReadOnly());
  // Monospaced as drawn: narrow and wide letters take the same room (a
  // font's own fixed-pitch flag is not set by every monospaced family).
  const QFontMetricsF metrics(view.font());
  EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiii")),
            metrics.horizontalAdvance(QStringLiteral("MMMM")));
  // Long lines and many of them: both scroll bars.
  EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);
  EXPECT_GT(view.verticalScrollBar()->maximum(), 0);

  // Typing changes nothing; selecting all and copying takes the document.
  view.setFocus();
  QTest::keyClicks(&view, QStringLiteral("x"));
  EXPECT_EQ(view.toPlainText(), svg);
  QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), svg);
}

}  // namespace
}  // namespace sketchloom::testing
