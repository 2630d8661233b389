// The window in the desktop's appearance: it opens in the portal's
// preference and paints again, every view of it, when the preference changes
// while it is open.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QScreen>

#include "FakeSettingsPortal.h"
#include "WindowFixture.h"
#include "model/GuiThread.h"
#include "model/StandardTraceEngine.h"
#include "views/DesktopAppearance.h"
#include "views/DetailView.h"
#include "views/DisplayedSVGText.h"
#include "views/PreviewDrawing.h"
#include "views/PreviewPane.h"

namespace sketchloom::testing {
namespace {

// The main window over a model traced by the real engine, in the appearance
// the portal states when it is built.
class WindowAppearanceTest : public WindowFixture {
 protected:
  WindowAppearanceTest() {
    model.setTraceEngine(StandardTraceEngine::shared(), &limiter);
    portal = std::make_unique<FakeSettingsPortal>(bus.address());
    QApplication::setPalette(QPalette());
    window.reset();
  }
  ~WindowAppearanceTest() override {
    window.reset();
    appearance.reset();
    QApplication::setPalette(QPalette());
  }

  // A 64 × 64 picture: an opaque black square in the middle of transparency.
  QUrl writeSquare(const QString& name) const {
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(16, 16, 32, 32, Qt::black);
    const QString file = path(name + QStringLiteral(".png"));
    EXPECT_TRUE(image.save(file, "PNG"));
    return QUrl::fromLocalFile(file);
  }

  // Images traced with the currentColor fill on the checkerboard.
  void openSquares(int count) {
    OutputOptions output = model.outputOptions();
    output.fill = FillOption::currentColor;
    model.setOutputOptions(output);
    model.setBackground(PreviewBackground::checkerboard);
    QList<QUrl> urls;
    for (int i = 0; i < count; ++i) urls.append(writeSquare(QStringLiteral("square%1").arg(i)));
    addAndWait(urls);
    settle();
  }

  // Starts the application in the portal's preference, with the window.
  void start(uint colorScheme) {
    window.reset();
    appearance.reset();
    QApplication::setPalette(QPalette());
    portal->object().colorScheme = int(colorScheme);
    appearance = std::make_unique<DesktopAppearance>(*qApp, bus.address());
    const ColorScheme expected = colorScheme == 1 ? ColorScheme::dark : ColorScheme::light;
    EXPECT_TRUE(processEventsUntil([&] { return appearance->colorScheme() == expected; }));
    auto fake = std::make_unique<FakeFileDialogs>();
    dialogs = fake.get();
    window = std::make_unique<ContentView>(model, std::move(fake));
    window->resize(1100, 680);
    show();
    settleWindow();
  }

  // Lets the traces, the pictures made off the GUI thread and the paints
  // they cause finish.
  void settleWindow() {
    settle();
    // The code text, which the traced pane's caption shows, comes a moment
    // later.
    auto* detail = qobject_cast<DetailView*>(window->detailContent());
    if (detail != nullptr && detail->item()->result()) {
      EXPECT_TRUE(
          processEventsUntil([&] { return detail->displayedSVG().currentSVG() != nullptr; }));
    }
    drainBackgroundPool();
  }

  // What the window shows on the screen: the last paint, not a fresh one.
  QImage onScreen() const {
    return window->screen()
        ->grabWindow(window->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }

  PreviewPane* tracedPane() const {
    for (PreviewPane* pane : window->findChildren<PreviewPane*>())
      if (pane->title() == QStringLiteral("Traced")) return pane;
    return nullptr;
  }

  // The on-screen colour at a point of `widget`.
  QColor shownAt(QWidget* widget, QPoint point) const {
    const QImage shown = onScreen();
    const QPoint at = widget->mapTo(window.get(), point) * shown.devicePixelRatio();
    return shown.pixelColor(at);
  }

  PrivateBus bus;
  std::unique_ptr<FakeSettingsPortal> portal;
  std::unique_ptr<DesktopAppearance> appearance;
};

TEST_F(WindowAppearanceTest, StartsDarkWhenThePortalPrefersDarkOnALightPlatform) {
  openSquares(1);
  start(1);
  ASSERT_EQ(colorSchemeOf(window->palette()), ColorScheme::dark);
  PreviewPane* traced = tracedPane();
  ASSERT_NE(traced, nullptr);
  QWidget* content = traced->content();
  ASSERT_NE(content, nullptr);
  // currentColor on the checkerboard is white in the dark appearance.
  EXPECT_EQ(shownAt(content, content->rect().center()), QColor(Qt::white));
}

TEST_F(WindowAppearanceTest, ThePreviewsPaintAgainWhenThePreferenceChanges) {
  openSquares(1);
  start(1);
  PreviewPane* traced = tracedPane();
  ASSERT_NE(traced, nullptr);
  QWidget* content = traced->content();
  const QPoint middle = content->rect().center();
  // Clear of the rounded corner, a square of the checkerboard (cells of 10).
  const QPoint corner(25, 25);
  ASSERT_EQ(shownAt(content, middle), QColor(Qt::white));
  ASSERT_EQ(shownAt(content, corner).rgb(), checkerboardSquareColor(true).rgb());

  portal->changeColorScheme(2);
  EXPECT_TRUE(processEventsUntil([&] { return shownAt(content, middle) == QColor(Qt::black); }))
      << "currentColor turns black on the light checkerboard";
  EXPECT_EQ(shownAt(content, corner).rgb(), checkerboardSquareColor(false).rgb());

  portal->changeColorScheme(0);  // no preference: the platform's light palette
  portal->changeColorScheme(1);
  EXPECT_TRUE(processEventsUntil([&] { return shownAt(content, middle) == QColor(Qt::white); }));
  EXPECT_EQ(shownAt(content, corner).rgb(), checkerboardSquareColor(true).rgb());
}

// Where two pictures of a window differ: how many pixels, and the widgets
// under them.
std::string differences(const QImage& shown, const QImage& expected, QWidget& window) {
  if (shown.size() != expected.size()) return "the sizes differ";
  int count = 0;
  QStringList widgets;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      if (shown.pixel(x, y) == expected.pixel(x, y)) continue;
      ++count;
      const QWidget* under = window.childAt(QPoint(x, y) / shown.devicePixelRatio());
      if (under == nullptr) under = &window;
      const QString name = QString::fromLatin1(under->metaObject()->className()) +
                           QStringLiteral("#") + under->objectName();
      if (!widgets.contains(name)) widgets.append(name);
    }
  return std::to_string(count) + " pixels differ, over " + widgets.join(", ").toStdString();
}

TEST_F(WindowAppearanceTest, ASwitchedWindowLooksLikeOneStartedInThatAppearance) {
  // The stand-in engine's scores ask for attention, so the badges show.
  model.setTraceEngine(engine, &limiter);
  struct State {
    const char* what;
    std::function<void()> arrange;
  };
  const State states[] = {
      {"no images", [] {}},
      {"one image side by side, with a status message",
       [&] {
         addTraced({"a", "b"});
         model.setSelection({model.items()[0]->id()});
         model.setStatusMessage(QStringLiteral("Exported a.svg"));
       }},
      {"one image overlaid with outlines, the code view open",
       [&] {
         model.setStatusMessage(std::nullopt);
         model.setCompareMode(CompareMode::overlay);
         model.setShowOutlines(true);
         model.setShowingCode(true);
       }},
      {"one image's difference, traced pixel exact",
       [&] {
         model.setShowingCode(false);
         model.setCompareMode(CompareMode::difference);
         TraceOptions trace = model.traceOptions();
         trace.pixelExact = true;
         model.setTraceOptions(trace);
         // The images are traced again after a moment.
         EXPECT_TRUE(processEventsUntil([&] {
           for (const AppModel::ItemPointer& item : model.items())
             if (!item->tracedOptions() || !item->tracedOptions()->pixelExact) return false;
           return true;
         }));
       }},
      {"two images, with a status message",
       [&] {
         model.setSelection({model.items()[0]->id(), model.items()[1]->id()});
         model.setStatusMessage(QStringLiteral("Exported 2 files"));
       }},
      {"one image whose trace failed",
       [&] {
         model.setStatusMessage(std::nullopt);
         engine->outOfMemory = true;
         addTraced({"c"});
         EXPECT_TRUE(model.items()[2]->failureReason());
         model.setSelection({model.items()[2]->id()});
       }},
  };
  // Every window on the screen, the main one first: the code view may be one
  // of its own.
  const auto allShown = [&] {
    std::vector<QImage> shown{onScreen()};
    for (QWidget* other : QApplication::topLevelWidgets())
      if (other != window.get() && other->isVisible())
        shown.push_back(other->screen()->grabWindow(other->winId()).toImage());
    return shown;
  };
  for (const State& state : states) {
    state.arrange();
    for (const auto& [from, to] : {std::pair{1u, 2u}, std::pair{2u, 1u}}) {
      SCOPED_TRACE(std::string(state.what) + (to == 2 ? ", dark to light" : ", light to dark"));
      start(to);
      const std::vector<QImage> expected = allShown();
      start(from);
      ASSERT_NE(onScreen(), expected.front());
      portal->changeColorScheme(to);
      EXPECT_TRUE(processEventsUntil([&] {
        backgroundPool().waitForDone();
        return allShown() == expected;
      })) << differences(onScreen(), expected.front(), *window);
    }
  }
}

}  // namespace
}  // namespace sketchloom::testing
