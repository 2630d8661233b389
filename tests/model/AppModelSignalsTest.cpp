// The model's change signals: an equal assignment is silent where the value
// has equality, any other assignment announces once.

#include <cmath>

#include <gtest/gtest.h>

#include "IniFile.h"
#include "SignalCounter.h"
#include "model/AppModel.h"

namespace sketchloom {
namespace {

using testing::IniFile;
using testing::SignalCounter;

class AppModelSignalsTest : public ::testing::Test {
 protected:
  // ini, settings and model are declared in that order, so each is built from one already made.
  // Changing the order would give the model an unopened settings object.
  AppModelSignalsTest() : settings(ini.open()), model(*settings) {}

  // Assigning the current value is silent; a new value announces once, and
  // assigning it again is silent again.
  template <class T, class Getter, class Setter>
  void expectEqualSilentDifferentOnce(Getter get, Setter set, void (AppModel::*signal)(),
                                      T different, const char* name) {
    // take() is used as the number of emissions since the last take, so each check sees only the
    // assignment just made.
    SignalCounter counter(&model, signal);
    (model.*set)((model.*get)());
    EXPECT_EQ(counter.take(), 0) << name << ": equal assignment";
    (model.*set)(different);
    EXPECT_EQ(counter.take(), 1) << name << ": new value";
    // This uses == instead of EXPECT_EQ, so a type only needs equality, not a gtest printer.
    EXPECT_TRUE((model.*get)() == different) << name;
    (model.*set)(different);
    EXPECT_EQ(counter.take(), 0) << name << ": same value again";
  }

  IniFile ini;
  std::unique_ptr<QSettings> settings;
  AppModel model;
};

TEST_F(AppModelSignalsTest, ValuePropertiesAnnounceOnlyChanges) {
  TraceOptions trace;
  trace.colorCount = 3;
  OutputOptions output;
  output.responsive = true;
  Viewport zoomed;
  zoomed.zoom = 2;
  zoomed.offset.height = -3;
  // Any preset that differs from the empty default list will do. Giving the copy id A keeps it
  // apart from the built-in one it came from.
  Preset preset = builtinPresets()[1];
  preset.id = QStringLiteral("A");

  using M = AppModel;
  // Each call passes member pointers to one property's getter, setter and change signal, plus a
  // value that differs from the starting one.
  expectEqualSilentDifferentOnce(&M::traceOptions, &M::setTraceOptions, &M::traceOptionsChanged,
                                 trace, "traceOptions");
  expectEqualSilentDifferentOnce(&M::outputOptions, &M::setOutputOptions, &M::outputOptionsChanged,
                                 output, "outputOptions");
  expectEqualSilentDifferentOnce(&M::background, &M::setBackground, &M::backgroundChanged,
                                 PreviewBackground::dark, "background");
  expectEqualSilentDifferentOnce(&M::showOutlines, &M::setShowOutlines, &M::showOutlinesChanged,
                                 true, "showOutlines");
  expectEqualSilentDifferentOnce(&M::showInspector, &M::setShowInspector, &M::showInspectorChanged,
                                 false, "showInspector");
  expectEqualSilentDifferentOnce(&M::compareMode, &M::setCompareMode, &M::compareModeChanged,
                                 CompareMode::overlay, "compareMode");
  expectEqualSilentDifferentOnce(&M::showSizeStrip, &M::setShowSizeStrip, &M::showSizeStripChanged,
                                 false, "showSizeStrip");
  expectEqualSilentDifferentOnce(&M::overlayOpacity, &M::setOverlayOpacity,
                                 &M::overlayOpacityChanged, 0.9, "overlayOpacity");
  expectEqualSilentDifferentOnce(&M::exportFormat, &M::setExportFormat, &M::exportFormatChanged,
                                 ExportFormat(ExportFormat::react), "exportFormat");
  expectEqualSilentDifferentOnce(&M::saveNextToOriginals, &M::setSaveNextToOriginals,
                                 &M::saveNextToOriginalsChanged, true, "saveNextToOriginals");
  expectEqualSilentDifferentOnce(&M::filenamePrefix, &M::setFilenamePrefix,
                                 &M::filenamePrefixChanged, QStringLiteral("a-"), "prefix");
  expectEqualSilentDifferentOnce(&M::filenameSuffix, &M::setFilenameSuffix,
                                 &M::filenameSuffixChanged, QStringLiteral("-b"), "suffix");
  expectEqualSilentDifferentOnce(&M::userPresets, &M::setUserPresets, &M::userPresetsChanged,
                                 std::vector<Preset>{preset}, "userPresets");
  // A fresh random id differs from the empty starting selection.
  expectEqualSilentDifferentOnce(&M::selection, &M::setSelection, &M::selectionChanged,
                                 QSet<QUuid>{QUuid::createUuid()}, "selection");
  expectEqualSilentDifferentOnce(&M::statusMessage, &M::setStatusMessage, &M::statusMessageChanged,
                                 std::optional<QString>(QStringLiteral("Saving\u2026")), "status");
  // An empty alert text is a value of its own, distinct from no alert.
  expectEqualSilentDifferentOnce(&M::alertMessage, &M::setAlertMessage, &M::alertMessageChanged,
                                 std::optional<QString>(QString()), "alert");
  expectEqualSilentDifferentOnce(&M::copyGeneration, &M::setCopyGeneration,
                                 &M::copyGenerationChanged, qint64(1), "copyGeneration");
  expectEqualSilentDifferentOnce(&M::exportGeneration, &M::setExportGeneration,
                                 &M::exportGenerationChanged, qint64(1), "exportGeneration");
  expectEqualSilentDifferentOnce(&M::showingImporter, &M::setShowingImporter,
                                 &M::showingImporterChanged, true, "showingImporter");
  expectEqualSilentDifferentOnce(&M::showingFolderPicker, &M::setShowingFolderPicker,
                                 &M::showingFolderPickerChanged, true, "showingFolderPicker");
  expectEqualSilentDifferentOnce(&M::showingCode, &M::setShowingCode, &M::showingCodeChanged, true,
                                 "showingCode");
  expectEqualSilentDifferentOnce(&M::showingSavePreset, &M::setShowingSavePreset,
                                 &M::showingSavePresetChanged, true, "showingSavePreset");
  expectEqualSilentDifferentOnce(&M::newPresetName, &M::setNewPresetName, &M::newPresetNameChanged,
                                 QStringLiteral("Sharp"), "name");
  // A zoom of 2 with offset height -3 differs from the fitted starting viewport.
  expectEqualSilentDifferentOnce(&M::viewport, &M::setViewport, &M::viewportChanged, zoomed,
                                 "viewport");
}

TEST_F(AppModelSignalsTest, AnAbsentAlertDiffersFromAnEmptyOne) {
  SignalCounter counter(&model, &AppModel::alertMessageChanged);
  // Going from none to an empty text is a change, and going back to none is another, so two
  // emissions.
  model.setAlertMessage(QString());
  model.setAlertMessage(std::nullopt);
  EXPECT_EQ(counter.count(), 2);
}

TEST_F(AppModelSignalsTest, ValuesWithoutEqualityAnnounceEveryAssignment) {
  SignalCounter document(&model, &AppModel::exportDocumentChanged);
  // These values lack equality, so every assignment emits, including repeating none or reassigning
  // the current pending export.
  model.setExportDocument(std::nullopt);
  model.setExportDocument(std::nullopt);
  model.setExportDocument(ExportFile{"<svg/>", "a.svg", "image/svg+xml"});
  EXPECT_EQ(document.count(), 3);

  SignalCounter pending(&model, &AppModel::pendingFolderExportChanged);
  model.setPendingFolderExport(model.pendingFolderExport());
  model.setPendingFolderExport({});
  EXPECT_EQ(pending.count(), 2);

  SignalCounter items(&model, &AppModel::itemsChanged);
  // Setting an empty list of items when none are open still emits once.
  model.setItems({});
  EXPECT_EQ(items.count(), 1);
}

TEST_F(AppModelSignalsTest, AnOpacityThatIsNotANumberAlwaysAnnounces) {
  SignalCounter counter(&model, &AppModel::overlayOpacityChanged);
  // NaN never equals itself, so each assignment counts as new and emits.
  model.setOverlayOpacity(std::nan(""));
  model.setOverlayOpacity(std::nan(""));
  EXPECT_EQ(counter.count(), 2);
  // What was written is not a number and reads back as the default.
  EXPECT_EQ(AppModel(*settings).overlayOpacity(), 0.6);
}

TEST_F(AppModelSignalsTest, TheUndoManagerAnnouncesOnlyAnotherManager) {
  UndoManager first, second;
  SignalCounter counter(&model, &AppModel::undoManagerChanged);
  // Managers are compared by pointer. Reassigning the model's own manager is silent, and so is
  // setting first twice; only a switch to another manager emits.
  model.setUndoManager(model.undoManager());
  EXPECT_EQ(counter.take(), 0);
  model.setUndoManager(&first);
  model.setUndoManager(&first);
  EXPECT_EQ(counter.take(), 1);
  model.setUndoManager(&second);
  EXPECT_EQ(counter.take(), 1);
  EXPECT_EQ(model.undoManager(), &second);
}

TEST_F(AppModelSignalsTest, ADestroyedUndoManagerIsNoLongerHeld) {
  {
    // The manager ends with this block, after which the model reports no manager rather than the
    // destroyed one.
    UndoManager manager;
    model.setUndoManager(&manager);
  }
  EXPECT_EQ(model.undoManager(), nullptr);
}

TEST_F(AppModelSignalsTest, StartsWithTheDocumentedValues) {
  EXPECT_TRUE(model.items().empty());
  EXPECT_TRUE(model.selection().isEmpty());
  // The viewport starts fitted, at a zoom of 1.
  EXPECT_EQ(model.viewport(), Viewport::fit());
  EXPECT_EQ(model.viewport().zoom, 1);
  EXPECT_FALSE(model.statusMessage());
  EXPECT_FALSE(model.alertMessage());
  EXPECT_FALSE(model.exportDocument());
  EXPECT_TRUE(model.pendingFolderExport().ids.isEmpty());
  EXPECT_EQ(model.pendingFolderExport().format, ExportFormat::svg);
  EXPECT_NE(model.undoManager(), nullptr);  // its own, until the window hands over another
  EXPECT_EQ(model.copyGeneration(), 0);
  EXPECT_EQ(model.exportGeneration(), 0);
  EXPECT_FALSE(model.showingImporter() || model.showingFolderPicker() || model.showingCode() ||
               model.showingSavePreset());
  EXPECT_TRUE(model.newPresetName().isEmpty());
}

TEST(PreviewEnumerationsTest, RawTextsAreExactAndTitlesAreForDisplayOnly) {
  // Raw texts match case-sensitively, so "Overlay" and "Dark" are rejected. Display titles come
  // out in the order of allPreviewBackgrounds, then allCompareModes.
  EXPECT_EQ(compareModeFromRawValue("overlay"), CompareMode::overlay);
  EXPECT_EQ(compareModeFromRawValue("Overlay"), std::nullopt);
  EXPECT_EQ(previewBackgroundFromRawValue("dark"), PreviewBackground::dark);
  EXPECT_EQ(previewBackgroundFromRawValue("Dark"), std::nullopt);
  QStringList titles;
  for (PreviewBackground b : allPreviewBackgrounds) titles << displayTitle(b);
  for (CompareMode m : allCompareModes) titles << displayTitle(m);
  EXPECT_EQ(titles,
            (QStringList{"Transparent", "Light", "Dark", "Side by Side", "Overlay", "Difference"}));
}

}  // namespace
}  // namespace sketchloom
