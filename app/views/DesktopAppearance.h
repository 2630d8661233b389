#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "model/ColorScheme.h"

class QApplication;
class QWidget;

namespace sketchloom {

class SettingsPortal;

// Keeps the application in the desktop's light or dark appearance. The
// desktop states it in the freedesktop settings portal (GNOME keeps its
// platform palette light even when the user chose dark); where the portal is
// absent or states no preference, the palette the platform gave at start-up
// decides. A change of the preference while the window is open switches the
// application's palette, and every view, which takes its scheme from its
// palette, paints again.
class DesktopAppearance : public QObject {
  Q_OBJECT

 public:
  // Asks the portal on the D-Bus at `busAddress`, or on the user's session
  // bus when it is empty, and applies the style in that appearance.
  explicit DesktopAppearance(QApplication& application, const QString& busAddress = QString(),
                             QObject* parent = nullptr);
  ~DesktopAppearance() override;

  ColorScheme colorScheme() const { return scheme_; }

 signals:
  void colorSchemeChanged(sketchloom::ColorScheme scheme);

 private:
  // The portal's preference (none: the platform's appearance) took effect.
  void follow(std::optional<ColorScheme> preference);

  QApplication& application_;
  const ColorScheme platformScheme_;
  ColorScheme scheme_;
  std::unique_ptr<SettingsPortal> portal_;
};

// Calls `apply` now and again whenever the widget's palette changes, as it
// does when the appearance switches: for what a view takes from its palette
// once (a palette or style sheet of a child, a picture) rather than at paint
// time. Ends with the widget.
void followPalette(QWidget& widget, std::function<void()> apply);

}  // namespace sketchloom
