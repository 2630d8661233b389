// The labelled row on real labels and a real button: the control beside the
// title while the title has room there, below it otherwise.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "views/LabeledContentLayout.h"

namespace sketchloom {
namespace {

class LabeledContentLayoutTest : public ::testing::Test {
 protected:
  LabeledContentLayoutTest() {
    window.resize(900, 600);
    row = new QWidget(&window);
    layout = new LabeledContentLayout(row);
    title = new QLabel(QStringLiteral("Size"), row);
    title->setWordWrap(true);
    note = new QLabel(QStringLiteral("Applies to every image."), row);
    note->setWordWrap(true);
    control = new QPushButton(QStringLiteral("Customize"), row);
    layout->setTitle(title);
    layout->addControl(control);
    layout->setNote(note);
    window.show();
  }

  // The row at `width` and as tall as it asks, its parts placed.
  void layOut(int width) {
    row->resize(width, layout->heightForWidth(width));
    layout->activate();
  }

  bool controlBesideTitle() const {
    return control->y() < title->geometry().bottom() && control->x() > title->geometry().right();
  }

  // Every part whole, inside the row, the note below the others.
  void expectWhole(const std::string& where) const {
    const QWidget* parts[] = {title, note, control};
    for (const QWidget* part : parts) {
      EXPECT_TRUE(row->rect().contains(part->geometry())) << where;
      EXPECT_GT(part->width(), 0) << where;
    }
    EXPECT_GE(title->height(), title->heightForWidth(title->width())) << where;
    EXPECT_GE(note->height(), note->heightForWidth(note->width())) << where;
    EXPECT_EQ(control->size(), control->sizeHint()) << where;
    EXPECT_GT(note->y(), std::max(title->geometry().bottom(), control->geometry().bottom()))
        << where;
  }

  QWidget window;
  QWidget* row;
  LabeledContentLayout* layout;
  QLabel* title;
  QLabel* note;
  QPushButton* control;
};

// At its ideal width the row shows the title on one line with the control
// beside it, whatever the title's glyphs round to.
TEST_F(LabeledContentLayoutTest, AtItsIdealWidthTheTitleTakesOneLineBesideTheControl) {
  const QString titles[] = {QStringLiteral("Size"), QStringLiteral("Ill"), QStringLiteral("Wave"),
                            QStringLiteral("Settings for all images"),
                            QStringLiteral("Custom settings for this image")};
  for (const QString& text : titles) {
    SCOPED_TRACE(text.toStdString());
    title->setText(text);
    layOut(layout->sizeHint().width());
    EXPECT_TRUE(controlBesideTitle());
    EXPECT_EQ(title->height(), title->heightForWidth(QWIDGETSIZE_MAX)) << "one line";
    expectWhole("at the ideal width");
  }
}

}  // namespace
}  // namespace sketchloom
