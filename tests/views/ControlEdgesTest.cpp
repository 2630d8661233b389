// The window's standard controls keep their edges in both palettes: an
// unchecked check box shows its box, a menu's toggle its indicator, a menu its
// frame against its own fill and against the window; and in the light palette
// the window's style draws exactly as Fusion does.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include "WindowFixture.h"
#include "commands/AppCommands.h"
#include "commands/SettingsView.h"
#include "views/SketchloomApp.h"

namespace sketchloom::testing {
namespace {

// A difference any eye sees at once: about an eighth of the range.
constexpr int clearly = 32;

int distance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b))});
}

// The colour most pixels of `area` have, leaving out those of `except`.
QRgb commonest(const QImage& image, const QRect& area, const QRect& except = {}) {
  QHash<QRgb, int> counts;
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (!except.contains(x, y)) ++counts[image.pixel(x, y)];
  QRgb found = 0;
  int most = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > most) std::tie(found, most) = std::pair{it.key(), it.value()};
  return found;
}

// How far the pixel of `area` that stands out most differs from `background`.
int standsOut(const QImage& image, const QRect& area, QRgb background) {
  int most = 0;
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      most = std::max(most, distance(image.pixel(x, y), background));
  return most;
}

// How clearly a box's outline shows: the pixel of `box` (or of the pixel
// around it) that differs most from both what surrounds the box and the
// box's own fill. A box drawn only as a fill, however dark, has none.
int outlineContrast(const QImage& image, const QRect& box) {
  const QRect area = box.adjusted(-1, -1, 1, 1);
  const QRgb around = commonest(image, box.adjusted(-3, -3, 3, 3), area);
  const QRgb fill = image.pixel(box.center());
  int best = 0;
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      best = std::max(best, std::min(distance(pixel, around), distance(pixel, fill)));
    }
  return best;
}

QRect inPixels(const QRect& rect, qreal ratio) {
  return QRect((QPointF(rect.topLeft()) * ratio).toPoint(), (QSizeF(rect.size()) * ratio).toSize());
}

// What `widget` looks like where the window shows it: the nearest ancestor
// that paints its own background (a window, or a scroll area's form) is
// grabbed, with everything drawn in it, and the rect of `widget` in it.
std::pair<QImage, QRect> grabInPlace(QWidget* widget, const QRect& rect) {
  QWidget* backdrop = widget;
  while (!backdrop->isWindow() && !backdrop->autoFillBackground())
    backdrop = backdrop->parentWidget();
  const QImage image = backdrop->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect mapped(widget->mapTo(backdrop, rect.topLeft()), rect.size());
  return {image, inPixels(mapped, image.devicePixelRatio())};
}

// The indicator of a check box, in its own coordinates.
QRect indicatorOf(const QCheckBox* box) {
  QStyleOptionButton option;
  option.initFrom(box);
  return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
}

// A menu's picture without the frame around it.
QRect insideFrame(const QImage& menu) {
  const int frame = int(std::ceil(menu.devicePixelRatio()));
  return menu.rect().adjusted(frame, frame, -frame, -frame);
}

void restoreStyle(const QString& name) {
  if (QStyle* style = QStyleFactory::create(name)) QApplication::setStyle(style);
}

const char* paletteName(bool dark) { return dark ? "dark palette" : "light palette"; }

// The main window with its menus over a model with one traced image, in the
// palette a test asks for; the application's palette and style are left as
// they were found.
class ControlEdgesTest : public WindowFixture {
 protected:
  ControlEdgesTest() : originalStyle(QApplication::style()->name()) {
    commands = std::make_unique<AppCommands>(model, *window);
    window->resize(1100, 760);
    show();
    addTraced({"a"});
    model.setSelection({model.items()[0]->id()});
  }
  void TearDown() override {
    // The menus go before the window they are in.
    commands.reset();
    WindowFixture::TearDown();
    restoreStyle(originalStyle);
    QApplication::setPalette(QPalette());
  }

  void usePalette(bool dark) {
    SketchloomApp::applyStyle(*qApp, dark);
    QCoreApplication::processEvents();
  }

  // The item at the end of `path` ("Trace", "Canvas", "Trim to Content");
  // the "&" of mnemonics is ignored.
  QAction* find(const QStringList& path) const {
    QList<QAction*> actions = window->menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& title : path) {
      found = nullptr;
      for (QAction* action : actions) {
        QString text = action->text();
        if (!action->isSeparator() && text.remove(QLatin1Char('&')) == title) found = action;
      }
      if (found == nullptr) return nullptr;
      if (found->menu() != nullptr) actions = found->menu()->actions();
    }
    return found;
  }

  // Opens `menu` on its own and grabs it.
  static QImage openAndGrab(QMenu* menu) {
    menu->popup(QPoint(60, 60));
    EXPECT_TRUE(processEventsUntil([&] { return menu->isVisible(); }));
    QCoreApplication::processEvents();
    const QImage image = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
    menu->hide();
    return image;
  }

  const QString originalStyle;
  std::unique_ptr<AppCommands> commands;
};

TEST_F(ControlEdgesTest, UncheckedCheckBoxesShowTheirBox) {
  commands->showSettings();
  SettingsView* settings = commands->settingsView();
  ASSERT_NE(settings, nullptr);
  const auto boxes = [&] {
    std::vector<QCheckBox*> found;
    for (const char* name : {"responsive", "trimToContent", "square"})
      found.push_back(window->findChild<QCheckBox*>(QString::fromLatin1(name)));
    for (QCheckBox* box : settings->findChildren<QCheckBox*>()) found.push_back(box);
    return found;
  };
  for (bool dark : {false, true}) {
    usePalette(dark);
    for (QCheckBox* box : boxes()) {
      ASSERT_NE(box, nullptr);
      SCOPED_TRACE(std::string(paletteName(dark)) + ", " + box->objectName().toStdString() + " " +
                   box->text().toStdString());
      ASSERT_TRUE(box->isEnabled());
      ASSERT_FALSE(box->isChecked());
      const auto [image, indicator] = grabInPlace(box, indicatorOf(box));
      EXPECT_GE(outlineContrast(image, indicator), clearly);
    }
  }
}

TEST_F(ControlEdgesTest, AMenusToggleShowsItsIndicatorWhereACommandShowsNone) {
  struct Item {
    QStringList path;
    bool toggle;
  };
  const Item items[] = {
      {{"File", "Save Next to Originals"}, true},
      {{"View", "Path Outlines"}, true},
      {{"View", "Zoom In"}, false},
      {{"Trace", "Responsive Size"}, true},
      {{"Trace", "Canvas", "Trim to Content"}, true},
      {{"Trace", "Canvas", "Square Canvas"}, true},
  };
  for (bool dark : {false, true}) {
    usePalette(dark);
    for (const Item& item : items) {
      SCOPED_TRACE(std::string(paletteName(dark)) + ", " +
                   item.path.join(QStringLiteral(" > ")).toStdString());
      QAction* action = find(item.path);
      ASSERT_NE(action, nullptr);
      // A disabled toggle's indicator recedes with its title.
      if (item.toggle) {
        ASSERT_TRUE(action->isEnabled());
      }
      ASSERT_EQ(action->isCheckable(), item.toggle);
      ASSERT_FALSE(action->isChecked());
      auto* menu = qobject_cast<QMenu*>(find(item.path.mid(0, item.path.size() - 1))->menu());
      ASSERT_NE(menu, nullptr);
      const QImage image = openAndGrab(menu);
      const QRgb fill = commonest(image, image.rect());
      // The check column: the row's leading three quarters of its height,
      // where the indicator sits and the title has not begun.
      const QRect row = menu->actionGeometry(action);
      const QRect column(row.left(), row.top(), row.height() * 3 / 4, row.height());
      const int contrast =
          standsOut(image, inPixels(column, image.devicePixelRatio()) & insideFrame(image), fill);
      if (item.toggle) {
        EXPECT_GE(contrast, clearly);
      } else {
        EXPECT_LT(contrast, clearly / 4);
      }
    }
  }
}

TEST_F(ControlEdgesTest, AMenusFrameStandsOutFromItsFillAndTheWindow) {
  for (bool dark : {false, true}) {
    usePalette(dark);
    const QPalette colors = window->palette();
    for (const QStringList& path : {QStringList{"View"}, QStringList{"Trace", "Canvas"}}) {
      SCOPED_TRACE(std::string(paletteName(dark)) + ", " +
                   path.join(QStringLiteral(" > ")).toStdString());
      QAction* opener = find(path);
      ASSERT_TRUE(opener != nullptr && opener->menu() != nullptr);
      const QImage image = openAndGrab(opener->menu());
      const QRect all = image.rect();
      const QRgb fill = commonest(image, all);
      const QRgb frame = commonest(image, all, all.adjusted(1, 1, -1, -1));
      // A submenu opens over its parent's fill; a menu over the window, the
      // image list and the inspector's cards.
      EXPECT_GE(distance(frame, fill), clearly);
      for (QPalette::ColorRole behind : {QPalette::Window, QPalette::Base})
        EXPECT_GE(distance(frame, colors.color(behind).rgb()), clearly) << behind;
    }
  }
}

// How far apart the two colours are that most of the middle line along a
// scroll bar shows: its groove and its handle.
int handleContrast(QScrollBar* bar) {
  const QImage image = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QHash<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y) ++counts[image.pixel(image.width() / 2, y)];
  QList<std::pair<int, QRgb>> ranked;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) ranked.append({it.value(), it.key()});
  std::sort(ranked.begin(), ranked.end(), std::greater<>());
  return ranked.size() < 2 ? 0 : distance(ranked[0].second, ranked[1].second);
}

TEST_F(ControlEdgesTest, AScrollBarsHandleStandsOutFromItsGrooveAsInTheLightPalette) {
  window->resize(1000, 560);
  QCoreApplication::processEvents();
  const auto inspectorBar = [&]() -> QScrollBar* {
    for (QScrollBar* bar : window->findChildren<QScrollBar*>())
      if (bar->isVisible() && bar->orientation() == Qt::Vertical && bar->maximum() > 0 &&
          bar->height() > 200)
        return bar;
    return nullptr;
  };
  usePalette(false);
  ASSERT_NE(inspectorBar(), nullptr);
  const int light = handleContrast(inspectorBar());
  usePalette(true);
  const int dark = handleContrast(inspectorBar());
  EXPECT_GT(light, 0);
  EXPECT_GE(dark, light * 3 / 4);
}

// The window's style and plain Fusion, each drawing the same standard
// controls in the light palette, a menu with toggles and a divider among
// them: the pictures are the same.
TEST(WindowStyleTest, DrawsTheLightPaletteAsFusionDoes) {
  const QString originalStyle = QApplication::style()->name();
  QWidget form;
  auto* layout = new QVBoxLayout(&form);
  auto* unchecked = new QCheckBox(QStringLiteral("Unchecked"));
  auto* checked = new QCheckBox(QStringLiteral("Checked"));
  checked->setChecked(true);
  auto* radio = new QRadioButton(QStringLiteral("Radio"));
  auto* field = new QLineEdit(QStringLiteral("Field"));
  auto* spin = new QSpinBox;
  auto* picker = new QComboBox;
  picker->setEditable(true);
  picker->addItem(QStringLiteral("Editable"));
  auto* text = new QPlainTextEdit(QStringLiteral("Text"));
  for (QWidget* widget :
       std::initializer_list<QWidget*>{unchecked, checked, radio, field, spin, picker, text})
    layout->addWidget(widget);
  form.resize(300, 360);
  form.show();
  QMenu menu;
  menu.addAction(QStringLiteral("Command"));
  menu.addAction(QStringLiteral("Toggle"))->setCheckable(true);
  menu.addSeparator();
  QAction* on = menu.addAction(QStringLiteral("Checked toggle"));
  on->setCheckable(true);
  on->setChecked(true);

  const auto pictures = [&](const std::function<void()>& applyStyle) {
    applyStyle();
    QCoreApplication::processEvents();
    menu.popup(QPoint(40, 40));
    EXPECT_TRUE(processEventsUntil([&] { return menu.isVisible(); }));
    const std::pair<QImage, QImage> taken{form.grab().toImage(), menu.grab().toImage()};
    menu.hide();
    return taken;
  };
  const auto fusion = [](bool dark) {
    return [dark] {
      QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
      SketchloomApp::applyPalette(*qApp, dark);
    };
  };
  const auto windowStyle = [](bool dark) {
    return [dark] { SketchloomApp::applyStyle(*qApp, dark); };
  };
  EXPECT_TRUE(pictures(windowStyle(false)) == pictures(fusion(false)));
  // The comparison sees a difference where there is one.
  EXPECT_FALSE(pictures(windowStyle(true)).first == pictures(fusion(true)).first);

  restoreStyle(originalStyle);
  QApplication::setPalette(QPalette());
}

}  // namespace
}  // namespace sketchloom::testing
