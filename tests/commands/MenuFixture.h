#pragma once

// The main window's menu bar over a model on a real INI file, with images
// traced by the fake engine; menu items are found by their titles, so every
// lookup checks a title too.

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QUrl>

#include "ModelFixture.h"
#include "commands/AppCommands.h"

// Readable lists of titles in failure messages.
inline void PrintTo(const QStringList& list, std::ostream* out) {
  *out << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace sketchloom::testing {

class MenuFixture : public ModelFixture {
 protected:
  MenuFixture() { window.resize(800, 500); }

  // The item at the end of `path` ("File", "Export As", "Export as PDF…"); the
  // "&" of mnemonics is ignored. Null when there is none.
  QAction* find(const QStringList& path) const {
    QList<QAction*> actions = window.menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& title : path) {
      found = nullptr;
      for (QAction* action : actions) {
        if (!action->isSeparator() && action->isVisible() && plainTitle(action) == title) {
          found = action;
          break;
        }
      }
      if (found == nullptr) return nullptr;
      if (found->menu() != nullptr) actions = found->menu()->actions();
    }
    return found;
  }

  QAction* action(const QStringList& path) const {
    QAction* found = find(path);
    EXPECT_NE(found, nullptr) << path.join(QStringLiteral(" > ")).toStdString();
    return found;
  }

  void trigger(const QStringList& path) const {
    if (QAction* found = action(path)) {
      ASSERT_TRUE(found->isEnabled()) << path.join(QStringLiteral(" > ")).toStdString();
      found->trigger();
    }
  }

  // The titles of a menu's items in order, "-" for a divider.
  QStringList titles(const QStringList& menuPath) const {
    QStringList result;
    QAction* menuAction = action(menuPath);
    if (menuAction == nullptr || menuAction->menu() == nullptr) return result;
    for (QAction* item : menuAction->menu()->actions()) {
      if (!item->isVisible()) continue;
      result << (item->isSeparator() ? QStringLiteral("-") : plainTitle(item));
    }
    return result;
  }

  static QString plainTitle(const QAction* action) {
    QString title = action->text();
    title.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    title.remove(QLatin1Char('&'));
    title.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return title;
  }

  // An image from a file (that need not exist), not traced.
  AppModel::ItemPointer makeFileItem(const QString& name) {
    QImage image(4, 4, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::red);
    return AppModel::ItemPointer(TraceItem::create(
        image, name,
        QUrl::fromLocalFile(QStringLiteral("/pictures/") + name + QStringLiteral(".png")), engine,
        limiter));
  }

  AppModel::ItemPointer traced(AppModel::ItemPointer item) {
    traceAndWait(*item, TraceOptions{});
    return item;
  }

  QMainWindow window;
  AppCommands commands{model, window};
};

}  // namespace sketchloom::testing
