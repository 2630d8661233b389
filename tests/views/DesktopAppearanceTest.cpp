// Following the desktop's light or dark appearance: the settings portal's
// colour-scheme preference, read on a D-Bus of the test's own where a
// stand-in portal answers, and the platform's palette where it says nothing.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include "FakeSettingsPortal.h"
#include "FakeTraceEngine.h"
#include "views/DesktopAppearance.h"
#include "views/PreviewDrawing.h"

namespace sketchloom::testing {
namespace {

// A dark platform palette: a dark window colour with white text, which the cases below expect
// colorSchemeOf to read as dark.
QPalette darkPlatformPalette() {
  QPalette palette(QColor(0x30, 0x30, 0x30));
  palette.setColor(QPalette::WindowText, Qt::white);
  return palette;
}

// Reads the scheme from the palette the application actually uses, so a test checks what
// DesktopAppearance applied and not only what it reports.
ColorScheme applicationScheme() { return colorSchemeOf(QApplication::palette()); }

// Leaves the application's palette as the platform gave it, for the next test.
class AppearanceFixture : public ::testing::Test {
 protected:
  // The appearance goes first, so the platform palette restored next is the last palette set
  // before the next test.
  ~AppearanceFixture() override {
    appearance.reset();
    QApplication::setPalette(QPalette());
  }

  // The platform's palette as the application starts.
  void startPlatform(ColorScheme scheme) {
    // The default-constructed palette is the platform's own, which these tests take as light.
    QApplication::setPalette(scheme == ColorScheme::dark ? darkPlatformPalette() : QPalette());
  }
  // The appearance watches the test's private bus; every test sets the platform palette before
  // this, so it is the fallback the appearance starts from.
  void startAppearance() { appearance = std::make_unique<DesktopAppearance>(*qApp, bus.address()); }

  // Declared first, so destroyed last: the appearance and then the portal leave before their bus
  // does.
  PrivateBus bus;
  // Left null where a case wants no portal on the bus.
  std::unique_ptr<FakeSettingsPortal> portal;
  std::unique_ptr<DesktopAppearance> appearance;
};

using DesktopAppearanceTest = AppearanceFixture;

TEST_F(DesktopAppearanceTest, StartsInThePortalsPreferenceElseThePlatformsAppearance) {
  // withoutTheKey makes the portal not know the colour-scheme key; onlyRead makes it lack ReadOne,
  // so only the older Read method answers.
  enum class Portal { absent, withoutTheKey, withReadOne, onlyRead };
  struct Case {
    const char* what;
    ColorScheme platform;
    Portal portal;
    // The portal's colour-scheme value: in these cases 1 means dark, 2 light, and 0 or an unknown
    // 7 falls back to the platform.
    uint value;
    ColorScheme expected;
  };
  const Case cases[] = {
      {"no portal, light platform", ColorScheme::light, Portal::absent, 0, ColorScheme::light},
      {"no portal, dark platform", ColorScheme::dark, Portal::absent, 0, ColorScheme::dark},
      {"portal without the key", ColorScheme::dark, Portal::withoutTheKey, 0, ColorScheme::dark},
      {"prefers dark on a light platform", ColorScheme::light, Portal::withReadOne, 1,
       ColorScheme::dark},
      {"prefers light on a dark platform", ColorScheme::dark, Portal::withReadOne, 2,
       ColorScheme::light},
      {"no preference, light platform", ColorScheme::light, Portal::withReadOne, 0,
       ColorScheme::light},
      {"no preference, dark platform", ColorScheme::dark, Portal::withReadOne, 0,
       ColorScheme::dark},
      {"a value it does not know", ColorScheme::light, Portal::withReadOne, 7, ColorScheme::light},
      {"an older portal prefers dark", ColorScheme::light, Portal::onlyRead, 1, ColorScheme::dark},
      {"an older portal prefers light", ColorScheme::dark, Portal::onlyRead, 2, ColorScheme::light},
  };
  // Each case builds its own portal and appearance and removes them at its end, so no case sees
  // another's bus objects or palette.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.portal != Portal::absent) {
      portal = std::make_unique<FakeSettingsPortal>(bus.address());
      portal->object().colorScheme = int(c.value);
      portal->object().knowsColorScheme = c.portal != Portal::withoutTheKey;
      portal->object().hasReadOne = c.portal != Portal::onlyRead;
    }
    startPlatform(c.platform);
    startAppearance();
    // At once, unless a loaded machine delays the portal's answer.
    EXPECT_TRUE(processEventsUntil([&] { return appearance->colorScheme() == c.expected; }));
    EXPECT_EQ(applicationScheme(), c.expected);
    appearance.reset();
    portal.reset();
    QApplication::setPalette(QPalette());
  }
}

TEST_F(DesktopAppearanceTest, FollowsAChangeOfThePreference) {
  portal = std::make_unique<FakeSettingsPortal>(bus.address());
  portal->object().colorScheme = 1;
  startPlatform(ColorScheme::light);
  startAppearance();
  // Waits for the starting dark before connecting, so `announced` holds only the four changes
  // below.
  ASSERT_TRUE(processEventsUntil([&] { return applicationScheme() == ColorScheme::dark; }));
  std::vector<ColorScheme> announced;
  QObject::connect(appearance.get(), &DesktopAppearance::colorSchemeChanged,
                   [&](ColorScheme scheme) { announced.push_back(scheme); });

  struct Step {
    const char* what;
    uint value;
    ColorScheme expected;
  };
  const Step steps[] = {
      {"prefers light", 2, ColorScheme::light},
      {"prefers dark", 1, ColorScheme::dark},
      {"no preference: the platform's light", 0, ColorScheme::light},
      {"prefers dark again", 1, ColorScheme::dark},
  };
  for (const Step& step : steps) {
    portal->changeColorScheme(step.value);
    EXPECT_TRUE(processEventsUntil([&] { return applicationScheme() == step.expected; }))
        << step.what;
    EXPECT_EQ(appearance->colorScheme(), step.expected) << step.what;
  }
  // Exactly one announcement per step, in order; even the step back to no preference announces,
  // because the platform's light differs from the dark before it.
  EXPECT_EQ(announced, (std::vector<ColorScheme>{ColorScheme::light, ColorScheme::dark,
                                                 ColorScheme::light, ColorScheme::dark}));
}

TEST_F(DesktopAppearanceTest, FollowsAPortalThatStartsAfterTheApplication) {
  startPlatform(ColorScheme::light);
  startAppearance();
  EXPECT_EQ(applicationScheme(), ColorScheme::light);
  // The portal joins the bus after the appearance has started and found none; the appearance must
  // still take up its change signal.
  portal = std::make_unique<FakeSettingsPortal>(bus.address());
  portal->changeColorScheme(1);
  EXPECT_TRUE(processEventsUntil([&] { return applicationScheme() == ColorScheme::dark; }));
}

TEST_F(DesktopAppearanceTest, APortalThatAnswersLateStillDecides) {
  portal = std::make_unique<FakeSettingsPortal>(bus.address());
  portal->object().colorScheme = 1;
  // Held answers keep the start from hearing the preference in time, so the application opens
  // light at first.
  portal->object().holdAnswers();
  startPlatform(ColorScheme::light);
  // The window does not wait long: it opens in the platform's appearance.
  startAppearance();
  EXPECT_EQ(applicationScheme(), ColorScheme::light);
  portal->object().letAnswersGo();
  EXPECT_TRUE(processEventsUntil([&] { return applicationScheme() == ColorScheme::dark; }));
  EXPECT_EQ(appearance->colorScheme(), ColorScheme::dark);
}

TEST_F(DesktopAppearanceTest, OtherSettingsChangeNothing) {
  portal = std::make_unique<FakeSettingsPortal>(bus.address());
  portal->object().colorScheme = 1;
  startPlatform(ColorScheme::light);
  startAppearance();
  ASSERT_TRUE(processEventsUntil([&] { return applicationScheme() == ColorScheme::dark; }));
  int changes = 0;
  QObject::connect(appearance.get(), &DesktopAppearance::colorSchemeChanged, [&] { ++changes; });
  // Neither the accent colour in the appearance namespace nor the colour-scheme key in another
  // namespace may count as a change.
  portal->announce(appearanceNamespace, QStringLiteral("accent-color"), 2);
  portal->announce(QStringLiteral("org.gnome.desktop.interface"), colorSchemeKey, 2);
  // The change that follows arrives after both.
  portal->changeColorScheme(2);
  EXPECT_TRUE(processEventsUntil([&] { return changes > 0; }));
  // Signals arrive in order, so by the time the final change has been counted the two earlier
  // announcements have been handled; one count means they changed nothing.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(applicationScheme(), ColorScheme::light);
}

}  // namespace
}  // namespace sketchloom::testing
