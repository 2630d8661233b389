// Names the user gave, in every menu that shows them: an "&" is shown as
// itself, and a very long name is shortened in the middle so the menu keeps a
// usable width, while the stored name stays whole.

#include <QFontMetrics>

#include "MenuFixture.h"

namespace sketchloom::testing {
namespace {

class MenuLongNamesTest : public MenuFixture {
 protected:
  // The row of `menuPath` whose title begins as `name` does.
  QAction* rowNamed(const QStringList& menuPath, const QString& name) const {
    QAction* menuAction = action(menuPath);
    if (!menuAction || !menuAction->menu()) return nullptr;
    for (QAction* row : menuAction->menu()->actions())
      if (plainTitle(row).contains(name.left(shownHead.size()))) return row;
    return nullptr;
  }

  const QString head = QStringLiteral("Pixel & Art ");
  // What of the head is left in any font once the middle is cut by width.
  const QString shownHead = head.left(7);
  const QString tail = QStringLiteral(" final");
  const QString longName = head + QString(2000, QLatin1Char('w')) + tail;
};

TEST_F(MenuLongNamesTest, EveryMenuShortensAndShowsTheNameAsItIs) {
  model.setUserPresets({Preset{QStringLiteral("U1"), longName, builtinPresets()[2].trace, {}}});
  model.recentImages().setEntries(
      {{QStringLiteral("/pictures/") + longName + QStringLiteral(".png"), QByteArray("b")}});
  const auto item = makeItem(QStringLiteral("acorn"));
  open({item});
  select({item});
  TracedLayer layer;
  layer.id = "#ff0000";
  layer.color = {255, 0, 0};
  item->setResult(TraceResult{4, 4, {layer}});
  LayerEdit named;
  named.name = longName.toStdString();
  item->setLayerEdits({{"#ff0000", named}});
  trigger({"Trace", "Preset", plainTitle(rowNamed({"Trace", "Preset"}, longName))});

  struct Case {
    const char* what;
    QStringList menu;
    QString endsWith;
  } cases[] = {
      {"preset row", {"Trace", "Preset"}, tail},
      {"layer row", {"Image", "Layers"}, tail},
      {"recent image", {"File", "Open Recent"}, tail + QStringLiteral(".png")},
      {"undo step", {"Edit"}, tail + QStringLiteral("\u201D")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QAction* row = rowNamed(c.menu, longName);
    ASSERT_NE(row, nullptr);
    const QString shown = plainTitle(row);
    EXPECT_TRUE(shown.contains(shownHead)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("…")));
    EXPECT_TRUE(shown.section(QLatin1Char('\t'), 0, 0).endsWith(c.endsWith)) << shown.toStdString();
    EXPECT_LT(shown.size(), 200);
    // No letter is taken for a keyboard mnemonic.
    EXPECT_TRUE(QKeySequence::mnemonic(row->text()).isEmpty()) << row->text().toStdString();
    // The menu stays within the room of a few dozen characters.
    QMenu* menu = action(c.menu)->menu();
    EXPECT_LT(menu->sizeHint().width(), QFontMetrics(menu->font()).averageCharWidth() * 100);
  }

  // Nothing stored is shortened.
  EXPECT_EQ(model.userPresets().front().name, longName);
  EXPECT_EQ(model.recentImages().entries().front().path,
            QStringLiteral("/pictures/") + longName + QStringLiteral(".png"));
  EXPECT_EQ(item->layerEdits().at("#ff0000").name, longName.toStdString());
}

}  // namespace
}  // namespace sketchloom::testing
