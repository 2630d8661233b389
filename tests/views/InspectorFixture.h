#pragma once

// The inspector over a real model on a real INI file, shown offscreen, with
// helpers that act on its controls as a user would.

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

#include "ModelFixture.h"
#include "views/InspectorView.h"

namespace sketchloom::testing {

class InspectorFixture : public ModelFixture {
 protected:
  InspectorFixture() : view(model) {
    view.resize(320, 1200);
    view.show();
  }

  template <class T>
  T* find(const QString& name) const {
    T* widget = view.findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name.toStdString();
    return widget;
  }

  // An open image with the fake engine's two layers, red under blue.
  AppModel::ItemPointer tracedItem(const QString& name) {
    AppModel::ItemPointer item = makeItem(name);
    item->setResult(FakeTraceEngine::resultFor(item->bitmap(), TraceOptions{}));
    return item;
  }

  // A click as the user makes it: on the control where the laid-out form
  // shows it.
  static void click(QWidget* widget) {
    QCoreApplication::processEvents();
    QTest::mouseClick(widget, Qt::LeftButton);
  }

  // Picks the row titled `title` from the list's pop-up with the keyboard.
  static void choose(QComboBox* picker, const QString& title) {
    const int index = picker->findText(title);
    ASSERT_GE(index, 0) << title.toStdString();
    picker->showPopup();
    QAbstractItemView* list = picker->view();
    ASSERT_TRUE(processEventsUntil([&] { return list->isVisible(); }));
    list->setCurrentIndex(picker->model()->index(index, 0));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return !list->isVisible(); }));
  }

  static QStringList rowTitles(const QComboBox* picker) {
    QStringList titles;
    for (int i = 0; i < picker->count(); ++i)
      titles << (picker->itemData(i, Qt::AccessibleDescriptionRole).toString() ==
                         QLatin1String("separator")
                     ? QStringLiteral("---")
                     : picker->itemText(i));
    return titles;
  }

  InspectorView view;
};

}  // namespace sketchloom::testing
