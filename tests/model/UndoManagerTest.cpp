#include <gtest/gtest.h>
#include <QString>

#include "model/UndoManager.h"

using namespace sketchloom;

namespace {

// A value whose setter registers its inverse, the way the model's operations do.
struct Counter {
  UndoManager& undo;
  int value = 0;

  void set(int newValue, const QString& name) {
    const int old = value;
    value = newValue;
    undo.registerUndo(name, [this, old, name] { set(old, name); });
  }
};

}  // namespace

TEST(UndoManagerTest, HandlersRegisterTheirOwnRedo) {
  UndoManager undo;
  Counter counter{undo};
  counter.set(1, "Change Settings");
  counter.set(2, "Add Image");
  EXPECT_EQ(undo.stack().count(), 2);
  EXPECT_EQ(undo.undoText(), "Add Image");

  undo.undo();
  EXPECT_EQ(counter.value, 1);
  EXPECT_EQ(undo.stack().count(), 2);  // the inverse became the redo, not a new step
  EXPECT_EQ(undo.redoText(), "Add Image");
  undo.undo();
  EXPECT_EQ(counter.value, 0);
  EXPECT_FALSE(undo.canUndo());

  undo.redo();
  EXPECT_EQ(counter.value, 1);
  undo.redo();
  EXPECT_EQ(counter.value, 2);
  EXPECT_FALSE(undo.canRedo());

  // Undo and redo keep alternating through the re-registered handlers.
  undo.undo();
  undo.redo();
  undo.undo();
  EXPECT_EQ(counter.value, 1);
  EXPECT_EQ(undo.stack().count(), 2);
}

TEST(UndoManagerTest, ANewChangeDropsTheRedoSteps) {
  UndoManager undo;
  Counter counter{undo};
  counter.set(1, "A");
  counter.set(2, "B");
  undo.undo();
  counter.set(5, "C");
  EXPECT_FALSE(undo.canRedo());
  EXPECT_EQ(undo.undoText(), "C");
  undo.undo();
  EXPECT_EQ(counter.value, 1);
}
