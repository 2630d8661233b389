// The window's captions, values and counts are one grey wherever they are:
// the inspector, the sidebar, the detail view's bottom bar and the settings
// window; the grey follows a switch of the appearance and reads on the window
// in either one.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

#include "WindowFixture.h"
#include "commands/AppCommands.h"
#include "commands/SettingsView.h"
#include "views/InspectorControls.h"
#include "views/InspectorView.h"
#include "views/PreviewStyle.h"
#include "views/ReadableColor.h"
#include "views/SidebarView.h"
#include "views/SketchloomApp.h"

namespace sketchloom::testing {
namespace {

// The main window over one traced image shown in the detail view, with the
// settings window open; the application's palette and style are left as
// they were found.
class SecondaryTextTest : public WindowFixture {
 protected:
  SecondaryTextTest() : originalStyle(QApplication::style()->name()) {
    SketchloomApp::applyStyle(*qApp, false);
    commands = std::make_unique<AppCommands>(model, *window);
    show();
    addTraced({"a"});
    model.setSelection({model.items()[0]->id()});
    commands->showSettings();
  }
  void TearDown() override {
    commands.reset();
    WindowFixture::TearDown();
    if (QStyle* style = QStyleFactory::create(originalStyle)) QApplication::setStyle(style);
    QApplication::setPalette(QPalette());
  }

  // Each secondary text with what the test calls it, and the colour role it
  // is drawn in.
  std::vector<std::pair<std::string, std::pair<QWidget*, QPalette::ColorRole>>> secondaryTexts()
      const {
    std::vector<std::pair<std::string, std::pair<QWidget*, QPalette::ColorRole>>> found;
    const auto add = [&](const std::string& name, QWidget* widget,
                         QPalette::ColorRole role = QPalette::WindowText) {
      found.push_back({name, {widget, role}});
    };
    InspectorView* inspector = window->inspector();
    add("inspector slider value", inspector->findChild<SliderRow*>("threshold")->valueLabel());
    add("inspector decimals value", inspector->findChild<DecimalsRow*>("decimals")->valueLabel());
    add("inspector scope count", inspector->findChild<QLabel*>("scopeCount"));
    add("inspector caption", inspector->findChild<QLabel*>("pixelExactCaption"));
    // Not a QObject class of its own: found by its C++ type.
    for (QWidget* child : inspector->findChildren<QWidget*>())
      if (const auto* section = dynamic_cast<const InspectorSection*>(child))
        add("inspector section footer", section->footer());
    add("sidebar count", &window->sidebar()->footerCount());
    add("sidebar clear button", &window->sidebar()->clearButton(), QPalette::ButtonText);
    add("detail tracing label", window->detailContent()->findChild<QLabel*>("tracingLabel"));
    QLabel* example = nullptr;
    for (QLabel* label : commands->settingsView()->findChildren<QLabel*>())
      if (label->text().contains(QStringLiteral("acorn"), Qt::CaseInsensitive)) example = label;
    add("settings example file name", example);
    return found;
  }

  const QString originalStyle;
  std::unique_ptr<AppCommands> commands;
};

TEST_F(SecondaryTextTest, CaptionsShareOneGreyThatReadsInEitherAppearance) {
  // Switched as the desktop switches it, and back.
  for (const bool dark : {true, false}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    SketchloomApp::applyPalette(*qApp, dark);
    QCoreApplication::processEvents();
    const QPalette& palette = window->palette();
    const QColor grey = previewSecondaryColor(palette);
    for (const auto& [name, drawn] : secondaryTexts()) {
      const auto [widget, role] = drawn;
      ASSERT_NE(widget, nullptr) << name;
      EXPECT_EQ(widget->palette().color(role).name(QColor::HexArgb).toStdString(),
                grey.name(QColor::HexArgb).toStdString())
          << name;
      // Disabled, it is dimmed as the text around it is.
      const QColor disabled =
          secondaryTextColor(palette.color(QPalette::Disabled, QPalette::WindowText));
      EXPECT_EQ(
          widget->palette().color(QPalette::Disabled, role).name(QColor::HexArgb).toStdString(),
          disabled.name(QColor::HexArgb).toStdString())
          << name;
    }
    // Small text needs 4.5:1 to be read with ease, on the window and on the
    // list and fields.
    for (const QPalette::ColorRole backdrop : {QPalette::Window, QPalette::Base}) {
      const QColor under = palette.color(backdrop);
      EXPECT_GE(contrastRatio(composited(grey, under), under), 4.5) << backdrop;
    }
  }
}

}  // namespace
}  // namespace sketchloom::testing
