// The labelled row on real labels and a real button: the control beside the
// title while the title has room there, below it otherwise, and the row
// arranged anew when a part changes while its width stays.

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

// The row keeps the width a short title left the control beside it; the
// title changes under it, and so must the arrangement and the height asked.
TEST_F(LabeledContentLayoutTest, TheArrangementFollowsAChangedTitle) {
  const QString shortTitle = title->text();
  const QString longTitle =
      QStringLiteral("Custom settings for this image and for every image added after it");
  layOut(layout->sizeHint().width());
  ASSERT_TRUE(controlBesideTitle());
  expectWhole("the short title");
  const int width = row->width();
  const int shortHeight = row->height();

  struct Step {
    const QString& text;
    bool beside;
    const char* what;
  };
  const Step steps[] = {
      {longTitle, false, "a long title: the control goes below it"},
      {shortTitle, true, "the short title again: the control comes back beside it"},
      {longTitle, false, "and below once more"},
  };
  for (const Step& step : steps) {
    title->setText(step.text);
    layOut(width);
    EXPECT_EQ(row->width(), width) << step.what;
    EXPECT_EQ(controlBesideTitle(), step.beside) << step.what;
    if (step.beside)
      EXPECT_EQ(row->height(), shortHeight) << step.what;
    else
      EXPECT_GT(row->height(), shortHeight) << step.what;
    expectWhole(step.what);
  }
}

// Showing another control, or hiding the note, at the same width.
TEST_F(LabeledContentLayoutTest, TheArrangementFollowsPartsShownAndHidden) {
  auto* wider = new QPushButton(QStringLiteral("Revert to the settings for all images"), row);
  wider->hide();
  layout->addControl(wider);
  layOut(layout->sizeHint().width());
  ASSERT_TRUE(controlBesideTitle());
  const int width = row->width();

  // The wider control does not fit beside the title: it goes below it.
  control->hide();
  wider->show();
  layOut(width);
  EXPECT_GT(wider->y(), title->geometry().bottom());
  EXPECT_EQ(wider->geometry().right(), row->rect().right());
  EXPECT_GT(note->y(), wider->geometry().bottom());

  // Without the note the row ends with the control.
  note->hide();
  layOut(width);
  EXPECT_EQ(row->height(), wider->geometry().bottom() + 1);

  wider->hide();
  control->show();
  layOut(width);
  EXPECT_TRUE(controlBesideTitle());
  EXPECT_EQ(row->height(), std::max(title->geometry().bottom(), control->geometry().bottom()) + 1);
}

}  // namespace
}  // namespace sketchloom
