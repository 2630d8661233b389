// Where the menus of the window's menu buttons open: over the window, next to
// the button that opened them, whichever corner of the window it sits in.

#include <gtest/gtest.h>
#include <QApplication>
#include <QBoxLayout>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "ImageListFixture.h"
#include "views/InspectorView.h"
#include "views/OutputMenus.h"

namespace sketchloom {
namespace {

using testing::ImageListFixture;
using testing::processEventsUntil;

// Where `widget` lies on the screen.
QRect onScreen(const QWidget& widget) { return {widget.mapToGlobal(QPoint(0, 0)), widget.size()}; }

class MenuPlacementTest : public ImageListFixture {
 protected:
  // A window well inside the screen, whatever its size, so that the screen's
  // edges never decide where a menu goes.
  void showHost() {
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    host.setGeometry(QRect(screen.topLeft() + QPoint(40, 40), screen.size() * 3 / 4));
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  }

  // Clicks `button` where a user opens its menu (the arrow of a split button)
  // and gives where the menu was shown.
  static QRect shownMenu(QToolButton& button) {
    QRect shown;
    bool looked = false;
    // The click runs the menu's own event loop; this looks at it from there.
    // The look goes with this call, should no event loop have run it.
    QObject lookScope;
    QTimer::singleShot(0, &lookScope, [&] {
      processEventsUntil([] { return QApplication::activePopupWidget() != nullptr; });
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        shown = onScreen(*menu);
        menu->close();
      }
      looked = true;
    });
    const QPoint at = button.popupMode() == QToolButton::MenuButtonPopup
                          ? QPoint(button.width() - 3, button.height() / 2)
                          : button.rect().center();
    QTest::mouseClick(&button, Qt::LeftButton, {}, at);
    EXPECT_TRUE(processEventsUntil([&] { return looked; }));
    return shown;
  }

  QWidget host;
};

TEST_F(MenuPlacementTest, AMenuOpensOverTheWindowBesideItsButton) {
  const auto item = openImage("logo");
  // A matching preset of the user's: the actions menu holds both its items.
  TraceOptions thin;
  thin.threshold = 0.3;
  model.setUserPresets(
      {Preset{QStringLiteral("A1"), QStringLiteral("Thin Outlines"), thin, std::nullopt}});
  model.applyPreset(model.userPresets().front());

  // The inspector along the window's trailing edge; a copy and an export
  // button in the leading top and the trailing bottom corner beside it.
  auto* columns = new QHBoxLayout(&host);
  auto* corners = new QVBoxLayout;
  columns->addLayout(corners, 1);
  auto* inspector = new InspectorView(model);
  inspector->setFixedWidth(280);
  columns->addWidget(inspector);
  struct Corner {
    CopyMenu* copy;
    ExportMenu* exporter;
  };
  auto addCornerRow = [&](bool trailing) {
    auto* row = new QHBoxLayout;
    Corner corner{new CopyMenu(model, item), new ExportMenu(model, {item})};
    if (trailing) row->addStretch(1);
    row->addWidget(corner.copy);
    row->addWidget(corner.exporter);
    if (!trailing) row->addStretch(1);
    corners->addLayout(row);
    return corner;
  };
  const Corner topLeading = addCornerRow(false);
  corners->addStretch(1);
  const Corner bottomTrailing = addCornerRow(true);
  showHost();

  auto* presetActions = inspector->findChild<QToolButton*>(QStringLiteral("presetActions"));
  ASSERT_NE(presetActions, nullptr);
  struct Case {
    const char* what;
    QToolButton* button;
    bool keepsTheLeadingEdge;  // there is room: placed as Qt places it
  };
  const Case cases[] = {
      {"preset actions at the trailing edge", presetActions, false},
      {"copy in the trailing bottom corner", bottomTrailing.copy, false},
      {"export in the trailing bottom corner", bottomTrailing.exporter, false},
      {"copy in the leading top corner", topLeading.copy, true},
      {"export in the leading top corner", topLeading.exporter, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QCoreApplication::processEvents();
    const QRect button = onScreen(*c.button);
    const QRect menu = shownMenu(*c.button);
    ASSERT_FALSE(menu.isEmpty());
    EXPECT_TRUE(onScreen(host).contains(menu));
    // Beside its button: across the button's width, just above or below it.
    EXPECT_LE(menu.left(), button.right());
    EXPECT_GE(menu.right(), button.left());
    const int gap = menu.top() > button.top() ? menu.top() - button.bottom() - 1
                                              : button.top() - menu.bottom() - 1;
    EXPECT_GE(gap, 0);
    EXPECT_LE(gap, 4);
    if (c.keepsTheLeadingEdge) {
      EXPECT_EQ(menu.left(), button.left());
      EXPECT_GT(menu.top(), button.bottom());
    }
  }
}

}  // namespace
}  // namespace sketchloom
