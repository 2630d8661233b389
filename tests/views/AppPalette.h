#pragma once

// The application's own palettes, light and dark, given to the whole
// application as a change of appearance gives them; the palette from before
// comes back when this goes.

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include "views/SketchloomApp.h"

namespace sketchloom::testing {

class AppPalette {
 public:
  explicit AppPalette(bool dark) { use(dark); }
  ~AppPalette() {
    QApplication::setPalette(saved_);
    // As the application does with its own palettes: the widgets a style
    // sheet styles take the palette only when their sheet is set again.
    for (QWidget* widget : QApplication::allWidgets())
      if (!widget->styleSheet().isEmpty()) widget->setStyleSheet(widget->styleSheet());
  }
  AppPalette(const AppPalette&) = delete;
  AppPalette& operator=(const AppPalette&) = delete;

  // Turns the application to its light or its dark palette.
  void use(bool dark) {
    SketchloomApp::applyPalette(*qApp, dark);
    QCoreApplication::processEvents();
  }

 private:
  const QPalette saved_ = QApplication::palette();
};

}  // namespace sketchloom::testing
