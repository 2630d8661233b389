#pragma once

// The one object that holds the state of the main window: the open images and
// the selection, the global settings, the view and export preferences, the
// user's presets, the flags and texts behind the window's prompts, panels and
// alerts, and the shared zoom and pan. Views and menu commands read it and
// follow its change signals; operations change it.
//
// It lives on the GUI thread. Work on other threads receives values, never the
// model, and answers through queued calls.
//
// Every property follows one rule: assigning a value equal to the stored one
// emits nothing, any other value emits the property's signal once. Properties
// without equality (`exportDocument`, `pendingFolderExport`) and the image
// list announce every assignment.
//
// Persistence: creating a model reads the stored settings, each falling back
// to its default when missing or unreadable, and writes nothing. Afterwards the
// model only writes: the trace and output options when they change, the other
// persisted properties on every assignment, an equal one included.
//
// The implementation is split by concern: state and persistence in
// AppModel.cpp, derived lookups in AppModelLookups.cpp; further operations
// (settings and undo, presets, layers, retracing, intake, export) go into
// files of their own.

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSettings>
#include <QString>
#include <QUrl>
#include <QUuid>

#include "export/DragFolder.h"
#include "export/DragPreparationKey.h"
#include "export/ExportFile.h"
#include "export/ExportSnapshot.h"
#include "export/FolderAccess.h"
#include "export/Pasteboard.h"
#include "export/RecentImages.h"
#include "model/BurstTarget.h"
#include "model/Clock.h"
#include "model/ColorScheme.h"
#include "model/CompareMode.h"
#include "model/FileRevealer.h"
#include "model/LayerEdit.h"
#include "model/Preset.h"
#include "model/PreviewBackground.h"
#include "model/Scheduler.h"
#include "model/UndoManager.h"
#include "model/Viewport.h"
#include "sketchloom/ExportFormat.h"
#include "sketchloom/Geometry.h"
#include "sketchloom/Options.h"

class QClipboard;
class QThreadPool;

namespace sketchloom {

class TraceEngine;
class TraceItem;
class TraceWorkLimiter;
struct DecodedImage;

class AppModel : public QObject {
  Q_OBJECT

 public:
  // The keys of the settings store, in the order of the stored settings; each
  // equals its property's name.
  enum class SettingsKey {
    traceOptions,
    outputOptions,
    background,
    showOutlines,
    showInspector,
    userPresets,
    compareMode,
    overlayOpacity,
    showSizeStrip,
    exportFormat,
    saveNextToOriginals,
    filenamePrefix,
    filenameSuffix,
  };
  static constexpr std::array<SettingsKey, 13> allSettingsKeys{
      SettingsKey::traceOptions,  SettingsKey::outputOptions,       SettingsKey::background,
      SettingsKey::showOutlines,  SettingsKey::showInspector,       SettingsKey::userPresets,
      SettingsKey::compareMode,   SettingsKey::overlayOpacity,      SettingsKey::showSizeStrip,
      SettingsKey::exportFormat,  SettingsKey::saveNextToOriginals, SettingsKey::filenamePrefix,
      SettingsKey::filenameSuffix};
  static QString key(SettingsKey key);

  using BurstTarget = sketchloom::BurstTarget;
  using ItemPointer = std::shared_ptr<TraceItem>;
  using ItemList = std::vector<ItemPointer>;

  // The batch waiting for the folder picker.
  struct PendingFolderExport {
    QList<QUuid> ids;
    ExportFormat format = ExportFormat::svg;
  };

  // The application's store: organisation and application "Sketchloom", INI.
  static std::unique_ptr<QSettings> openStandardSettings();

  // Reads the persisted settings from `defaults` and keeps it as the store it
  // writes to; creates the folder-access and recent-images stores on it.
  explicit AppModel(QSettings& defaults, QObject* parent = nullptr);
  ~AppModel() override;

  // --- Open images and the selection
  const ItemList& items() const { return items_; }
  // The one way the list changes; every call announces, even an equal list.
  void setItems(ItemList items);

  const QSet<QUuid>& selection() const { return selection_; }
  void setSelection(QSet<QUuid> selection);

  // --- Global settings (persisted when they change)
  const TraceOptions& traceOptions() const { return traceOptions_; }
  void setTraceOptions(const TraceOptions& options);
  const OutputOptions& outputOptions() const { return outputOptions_; }
  void setOutputOptions(const OutputOptions& options);

  // --- View preferences (persisted on every assignment)
  PreviewBackground background() const { return background_; }
  void setBackground(PreviewBackground background);
  bool showOutlines() const { return showOutlines_; }
  void setShowOutlines(bool show);
  bool showInspector() const { return showInspector_; }
  void setShowInspector(bool show);
  CompareMode compareMode() const { return compareMode_; }
  void setCompareMode(CompareMode mode);
  bool showSizeStrip() const { return showSizeStrip_; }
  void setShowSizeStrip(bool show);
  // Opacity of the artwork in the overlay comparison, 0...1.
  double overlayOpacity() const { return overlayOpacity_; }
  void setOverlayOpacity(double opacity);

  // --- Export preferences (persisted on every assignment)
  ExportFormat exportFormat() const { return exportFormat_; }
  void setExportFormat(ExportFormat format);
  bool saveNextToOriginals() const { return saveNextToOriginals_; }
  void setSaveNextToOriginals(bool save);
  const QString& filenamePrefix() const { return filenamePrefix_; }
  void setFilenamePrefix(const QString& prefix);
  const QString& filenameSuffix() const { return filenameSuffix_; }
  void setFilenameSuffix(const QString& suffix);

  // --- The user's presets, in the order they were saved (persisted on every
  // assignment)
  const std::vector<Preset>& userPresets() const { return userPresets_; }
  void setUserPresets(std::vector<Preset> presets);

  // --- The stores, fixed for the model's life
  FolderAccess& folderAccess() { return *folderAccess_; }
  RecentImages& recentImages() { return *recentImages_; }
  QSettings& defaults() { return defaults_; }

  // --- Messages and counters
  const std::optional<QString>& statusMessage() const { return statusMessage_; }
  void setStatusMessage(std::optional<QString> message);
  const std::optional<QString>& alertMessage() const { return alertMessage_; }
  void setAlertMessage(std::optional<QString> message);
  qint64 copyGeneration() const { return copyGeneration_; }
  void setCopyGeneration(qint64 generation);
  qint64 exportGeneration() const { return exportGeneration_; }
  void setExportGeneration(qint64 generation);

  // --- Prompts, panels and the shared viewport
  bool showingImporter() const { return showingImporter_; }
  void setShowingImporter(bool showing);
  bool showingFolderPicker() const { return showingFolderPicker_; }
  void setShowingFolderPicker(bool showing);
  bool showingCode() const { return showingCode_; }
  void setShowingCode(bool showing);
  bool showingSavePreset() const { return showingSavePreset_; }
  void setShowingSavePreset(bool showing);
  const QString& newPresetName() const { return newPresetName_; }
  void setNewPresetName(const QString& name);
  // The rendered single file waiting for the save dialog.
  const std::optional<ExportFile>& exportDocument() const { return exportDocument_; }
  void setExportDocument(std::optional<ExportFile> document);
  const PendingFolderExport& pendingFolderExport() const { return pendingFolderExport_; }
  void setPendingFolderExport(PendingFolderExport pending);
  const Viewport& viewport() const { return viewport_; }
  void setViewport(const Viewport& viewport);

  // --- Undo: the model's own undo manager from its creation on, so every
  // change of a run can be undone; the window may hand over another. While it
  // is absent no change registers an undo step.
  UndoManager* undoManager() const { return undoManager_; }
  void setUndoManager(UndoManager* manager);

  // --- Derived lookups (AppModelLookups.cpp)
  // The open images in the selection, in list order.
  ItemList selectedItems() const;
  // The selected image when the selection holds exactly one id of an open image.
  ItemPointer singleSelectedItem() const;
  // The image's own settings when it has them, else the global pair, whole.
  ConversionSettings effectiveSettings(const TraceItem& item) const;
  // The edited result framed as every output frames it; absent before the
  // first trace.
  std::optional<Artwork> framedArtwork(const TraceItem& item) const;
  // The colour the previews fill a layer of the image with, by its effective
  // fill, the backdrop and the window's appearance, at the layer's opacity.
  QColor previewColor(const TracedLayer& layer, const TraceItem& item,
                      ColorScheme colorScheme) const;
  // The export base name and file name of an image, from the prefix and
  // suffix as they are now.
  QString exportBaseName(const TraceItem& item) const;
  QString exportFileName(const TraceItem& item, ExportFormat format) const;

  // --- Undo and coalescing (AppModelUndo.cpp)
  // A handler reverts one change; it receives the model and registers its own
  // inverse through registerUndo again, which becomes the redo step.
  using UndoHandler = std::function<void(AppModel&)>;
  // Registers one step named `actionName` with the undo manager; nothing at
  // all while there is none. A handler whose model is gone does nothing.
  void registerUndo(const QString& actionName, UndoHandler handler);

  // The run of undoable changes that share one undo step: its target and the
  // instant it ends. Every assignment announces (the pair has no equality).
  struct SettingsBurst {
    BurstTarget target;
    Clock::Instant end;
  };
  const std::optional<SettingsBurst>& settingsBurst() const { return settingsBurst_; }
  void setSettingsBurst(std::optional<SettingsBurst> burst);
  // How long a change may follow the previous one and still join its step.
  static constexpr Clock::Duration settingsCoalescingWindow = std::chrono::milliseconds(600);
  // Whether a change of `target` joins the current step: the burst has the
  // same target, has not ended, and its step is still the newest one on the
  // undo stack. Starts or extends the burst either way.
  bool shouldCoalesce(const BurstTarget& target);

  // Set while an undo or redo handler re-applies settings, so the setters'
  // observers register nothing.
  bool isRestoringSettings() const { return isRestoringSettings_; }
  void setIsRestoringSettings(bool restoring);

  // The continuous clock of bursts and delays, and the scheduler of the
  // delayed retrace; tests give a ManualClock and a ManualScheduler. Both must
  // outlive the model.
  Clock& clock() const { return *clock_; }
  void setClock(Clock& clock) { clock_ = &clock; }
  Scheduler& scheduler() const { return *scheduler_; }
  void setScheduler(Scheduler& scheduler) { scheduler_ = &scheduler; }

  // --- Settings (AppModelSettings.cpp)
  // The single selected image when it has its own settings.
  ItemPointer customizedItem() const;
  // What the inspector and the Trace menu show and edit: the customised
  // image's own settings, else the global pair. Assigning changes the one it
  // read from, as one undo step coalesced per target.
  ConversionSettings currentSettings() const;
  void setCurrentSettings(const ConversionSettings& settings);
  // Sets or removes an image's own settings (never persisted). `coalesce`:
  // the change may join the current undo step of that image.
  void setCustomSettings(const std::optional<ConversionSettings>& settings, const ItemPointer& item,
                         const QString& actionName, bool coalesce);
  // The undo step of a global change, given the global pair before it.
  void registerGlobalSettingsUndo(const ConversionSettings& previous);
  // Undo and redo handlers.
  void restoreGlobalSettings(const ConversionSettings& settings);
  void restoreCustomSettings(const std::optional<ConversionSettings>& settings,
                             const ItemPointer& item, const QString& actionName);
  // The settings a conversion with `preset` uses: the global pair without a
  // preset; the preset's output options, else the global ones, with its
  // trace options.
  ConversionSettings settings(const std::optional<Preset>& preset) const;

  // --- Presets (AppModelPresets.cpp)
  // The preset that describes the current settings: the user's presets first,
  // then the built-in ones; one without output options matches any.
  std::optional<Preset> matchingPreset() const;
  // Sets the current settings from the preset as one undo step named
  // "Apply “name”"; nothing when they already equal it.
  void applyPreset(const Preset& preset);
  // Sets the current settings to the defaults as one step, "Reset Settings".
  void resetSettings();
  // Opens the Save Preset prompt with the matching user preset's name.
  void beginSavePreset();
  // Saves the current settings under the trimmed name, updating a user preset
  // of that name (case-insensitively) in place; nothing for a blank name.
  void savePreset(const QString& name);
  // Removes every user preset with the preset's id.
  void deletePreset(const Preset& preset);

  // --- Layers (AppModelLayers.cpp)
  using LayerChange = std::function<void(LayerEdit&)>;
  // Changes one layer's entry; nothing when the entry stays as it was. Only
  // "Change Layer Color" joins a burst of that layer.
  void updateLayer(const std::string& key, const ItemPointer& item, const QString& actionName,
                   const LayerChange& change);
  // Sets the layer hidden exactly when the caller saw it shown.
  void toggleLayerHidden(const std::string& key, const ItemPointer& item, const QString& actionName,
                         bool wasHidden);
  // Replaces the image's map as one undo step, or as part of the burst of
  // `burst`; without a burst any running burst ends.
  void setLayerEdits(LayerEdits edits, const ItemPointer& item, const QString& actionName,
                     const std::optional<BurstTarget>& burst);
  // Undo and redo handler.
  void restoreLayerEdits(LayerEdits edits, const ItemPointer& item, const QString& actionName);
  // "Show All Layers" and "Restore Deleted Layers" of the Image menu.
  void showAllLayers(const ItemPointer& item);
  void restoreDeletedLayers(const ItemPointer& item);
  // Whether a layer of the image's current result is hidden (and not
  // deleted), or deleted. False for no image or no result.
  static bool hasHiddenLayers(const TraceItem* item);
  static bool hasDeletedLayers(const TraceItem* item);

  // --- Retrace (AppModelRetrace.cpp)
  // How long the retrace waits after the last change of trace options.
  static constexpr Clock::Duration retraceDelay = std::chrono::milliseconds(120);
  // (Re)starts the wait; only the pass after the last of a run of changes runs.
  void scheduleRetrace();
  // Traces again every open image whose last request used other options than
  // its effective ones, selected images first. Only starts the work.
  void retraceAll();
  // A scheduled pass is still waiting.
  bool isRetracePending() const { return retraceTask_ && retraceTask_->isPending(); }

  // --- Copy (AppModelCopy.cpp) and drag-out files (AppModelDrag.cpp)
  // Renders the image in `format` (the default format when absent) off the
  // GUI thread and puts it on the pasteboard, unless a newer copy started or
  // the pasteboard changed meanwhile. Nothing happens before the first trace.
  void copy(const TraceItem& item, std::optional<ExportFormat> format, Pasteboard& pasteboard);
  // The same with the SVG document as a data URI, as plain text.
  void copyDataURI(const TraceItem& item, Pasteboard& pasteboard);

  // What a drag-out file of the image holds now; absent before the first trace.
  std::optional<DragPreparationKey> dragPreparationKey(const TraceItem& item) const;
  // Writes the drag-out file of `key` ahead of any drag, in a fresh folder
  // under the drag folder, and records it on the item unless the key went
  // stale or the preparation was stopped through the returned source.
  // `finished` runs on the GUI thread when the preparation ends either way.
  std::stop_source prepareDragFile(TraceItem& item, const std::optional<DragPreparationKey>& key,
                                   std::function<void()> finished = {});
  // The data a drag of the image carries: the prepared file when it is
  // current and still on disk, else a file written when the drop target asks.
  std::unique_ptr<QMimeData> dragMimeData(TraceItem& item);
  // Where drag-out files go; tests point it elsewhere.
  const DragFolder& dragFolder() const { return *dragFolder_; }
  void setDragFolder(const DragFolder& folder) { dragFolder_ = &folder; }

  // --- Intake and the image list
  // (AppModelIntake.cpp, AppModelImageList.cpp, AppModelPaste.cpp,
  // AppModelNavigation.cpp)

  // A removed image and its index in the list just before the removal.
  struct RemovedEntry {
    qsizetype index = 0;
    ItemPointer item;
  };

  // What new images are traced with: the standard engine and the shared
  // permit unless replaced (tests); items made earlier keep theirs.
  std::shared_ptr<const TraceEngine> traceEngine() const;
  void setTraceEngine(std::shared_ptr<const TraceEngine> engine,
                      TraceWorkLimiter* limiter = nullptr);

  // Whether the file name's extension names a type the decoder reads; the
  // content is not looked at.
  static bool isSupportedImage(const QString& path);
  // A file: itself when it is an image by name. A folder: its direct,
  // non-hidden children that are images by name, in file-manager order.
  static QList<QUrl> imageURLs(const QUrl& url);
  // Files and folders, any mix: new images are appended and the first of
  // them selected, as one undo step; unreadable files are reported in one
  // alert. Returns at once: the candidates are decoded off the GUI thread and
  // the batch is inserted once all of them are, after every batch asked for
  // before it. A file already open, or already on its way in, is skipped.
  void addImages(const QList<QUrl>& urls);
  // Some batch of `addImages` is still being decoded.
  bool isAddingImages() const { return isAddingImages_; }
  // The pool the intake decodes on: a few files at once, apart from the
  // traces, so that a batch never waits behind the traces of the one before.
  static QThreadPool& intakePool();
  // Waits until the work of every pool the model and the window hand work to,
  // the batch writer's included, has ended. Such work answers through the application object, so a
  // program waits for it before that object goes; work of a model already
  // gone ends at its next look at its cancellation.
  static void finishBackgroundWork();
  // An entry of "Open Recent": selects the image when it is open, else adds
  // the file or reports it gone. Takes its own copies: callers pass an entry
  // of the recent list, which a gone file's removal frees.
  void openRecent(QString path, QByteArray bookmark);

  // The only ways the list changes; each registers one undo step whose undo
  // is again one of them.
  void insertItems(ItemList newItems, const QString& actionName);
  void removeItems(const QSet<QUuid>& ids, std::optional<QString> actionName = std::nullopt,
                   std::optional<QSet<QUuid>> restoreSelection = std::nullopt);
  void restoreItems(std::vector<RemovedEntry> entries, const QSet<QUuid>& selection,
                    const QString& actionName);
  void clearImages();
  // Forgets every batch of `addImages` still being decoded: none of its
  // files is added, remembered as recent or reported.
  void dropImagesInFlight();
  bool containsItem(const QUuid& id) const;

  // Edit > Paste: file URLs are added as files, else image data becomes a
  // "Pasted Image". Whether anything was taken.
  bool paste(const QMimeData* data);
  bool paste(const QClipboard& clipboard);
  // The clipboard's picture: PNG, else TIFF, else any image it offers.
  static std::optional<DecodedImage> pasteboardImage(const QMimeData& data);
  QString nextPastedImageName() const;

  // Image > Previous Image / Next Image, and File > Show in File Manager.
  bool canSelectPrevious() const;
  bool canSelectNext() const;
  void selectPrevious();
  void selectNext();
  void revealSelectedInFinder();

  // --- The image the detail area shows (AppModelShownImage.cpp)
  // Whenever the single selected image becomes another one than the image
  // shown last, the shared zoom returns to fit and the code popover closes,
  // however the window rebuilt its detail area in between (a grid or nothing
  // shown meanwhile). Runs on every change of the selection or the list.
  void shownImageMayHaveChanged();

  // There is no Shortcuts application on this platform: the same conversion is
  // the command-line tool, which needs nothing opened.
  static void openShortcutsApp() {}

  // --- Export (AppModelExport.cpp, AppModelBatch.cpp, AppModelNextToOriginals.cpp)
  // Every export command ends here. With saving next to the originals on,
  // images with a source file are written beside it; of the rest, one image
  // in a single-file format is rendered for the save dialog, anything else
  // waits for the folder picker. `format` absent: the default export format.
  void exportItems(const ItemList& items, std::optional<ExportFormat> format = std::nullopt);
  // Records the batch in `pendingFolderExport` and shows the folder picker.
  void requestFolderExport(const ItemList& items, ExportFormat format);
  // The folder picker's answer: writes the waiting batch's images that are
  // still open, in list order, into `folder` and reveals it.
  void exportPending(const QString& folder);
  // Writes the traced images into `folder` through the batch writer, never
  // replacing a file; untraced images are skipped and counted.
  void exportItems(const ItemList& items, ExportFormat format, const QString& folder,
                   bool revealWhenDone);
  // Writes each image beside its source file, asking once per folder that no
  // grant covers (through `folderAccess().askForAccess`, modally, in folder
  // path order) before anything is written.
  void exportNextToOriginals(const ItemList& items, ExportFormat format);
  // Images that lie directly in one folder, in the order given.
  struct FolderGroup {
    QString folder;
    ItemList items;
  };
  // Images with a source file grouped by the folder that holds it, the groups
  // ordered by the folder's path (Unicode scalar order, no case folding).
  static std::vector<FolderGroup> groupedByFolder(const ItemList& items);
  // Clears `statusMessage` 3 s from now if it still reads `text` then.
  void clearStatusLater(const QString& text);
  // What the batch writer needs of an image, as it is now; absent before the
  // image's first trace.
  std::optional<ExportSnapshot> exportSnapshot(const TraceItem& item) const;
  // Where exports show their folder; tests put a recorder here.
  FileRevealer& fileRevealer() const { return *fileRevealer_; }
  void setFileRevealer(std::shared_ptr<FileRevealer> revealer) {
    fileRevealer_ = std::move(revealer);
  }

 signals:
  void itemsChanged();
  void selectionChanged();
  void traceOptionsChanged();
  void outputOptionsChanged();
  void backgroundChanged();
  void showOutlinesChanged();
  void showInspectorChanged();
  void compareModeChanged();
  void showSizeStripChanged();
  void overlayOpacityChanged();
  void exportFormatChanged();
  void saveNextToOriginalsChanged();
  void filenamePrefixChanged();
  void filenameSuffixChanged();
  void userPresetsChanged();
  void statusMessageChanged();
  void alertMessageChanged();
  void copyGenerationChanged();
  void exportGenerationChanged();
  void showingImporterChanged();
  void showingFolderPickerChanged();
  void showingCodeChanged();
  void showingSavePresetChanged();
  void newPresetNameChanged();
  void exportDocumentChanged();
  void pendingFolderExportChanged();
  void viewportChanged();
  void undoManagerChanged();
  void isAddingImagesChanged();

  // --- Undo and coalescing
  void settingsBurstChanged();
  void isRestoringSettingsChanged();

 private:
  // Stores the value; announces it when it differs. Gives whether it differed.
  template <class T>
  bool assign(T& stored, T value, void (AppModel::*changed)());

  // Change observers of the persisted properties.
  void traceOptionsDidChange(const TraceOptions& old);
  void outputOptionsDidChange(const OutputOptions& old);

  // Writers of the stored forms. A JSON setting that cannot be encoded
  // removes what is stored under its key.
  void persist(SettingsKey key, const QVariant& value);
  template <class Encode>
  void persistJSON(SettingsKey key, Encode encode);
  void persistUserPresets();

  void restoreSettings();

  QSettings& defaults_;

  ItemList items_;
  QSet<QUuid> selection_;
  TraceOptions traceOptions_;
  OutputOptions outputOptions_;
  PreviewBackground background_ = PreviewBackground::checkerboard;
  bool showOutlines_ = false;
  bool showInspector_ = true;
  CompareMode compareMode_ = CompareMode::sideBySide;
  bool showSizeStrip_ = true;
  ExportFormat exportFormat_ = ExportFormat::svg;
  bool saveNextToOriginals_ = false;
  QString filenamePrefix_;
  QString filenameSuffix_;
  std::unique_ptr<FolderAccess> folderAccess_;
  std::unique_ptr<RecentImages> recentImages_;
  std::optional<QString> statusMessage_;
  qint64 copyGeneration_ = 0;
  qint64 exportGeneration_ = 0;
  double overlayOpacity_ = 0.6;
  std::vector<Preset> userPresets_;
  bool showingImporter_ = false;
  bool showingFolderPicker_ = false;
  bool showingCode_ = false;
  bool showingSavePreset_ = false;
  QString newPresetName_;
  std::optional<ExportFile> exportDocument_;
  std::optional<QString> alertMessage_;
  Viewport viewport_;
  std::unique_ptr<UndoManager> ownUndoManager_ = std::make_unique<UndoManager>();
  QPointer<UndoManager> undoManager_ = ownUndoManager_.get();
  PendingFolderExport pendingFolderExport_;

  // --- Undo and coalescing
  std::optional<SettingsBurst> settingsBurst_;
  bool isRestoringSettings_ = false;
  // The step the current burst registered, and whether a burst has just
  // begun and its step is being registered.
  const QUndoCommand* burstStep_ = nullptr;
  bool burstAwaitsStep_ = false;
  const QUndoCommand* newestStep() const;
  Clock* clock_ = &Clock::system();
  Scheduler* scheduler_ = &Scheduler::system();
  const DragFolder* dragFolder_ = &DragFolder::standard();

  // --- Presets
  // The name of the next step pushed, so applying a preset names its step
  // before the stack shows it.
  std::optional<QString> nextActionName_;
  void changeSettingsAsOneStep(const ConversionSettings& settings, const QString& actionName);

  // --- Retrace
  std::shared_ptr<ScheduledCall> retraceTask_;

  // --- Export
  std::shared_ptr<FileRevealer> fileRevealer_ = FileRevealer::standard();
  // Success texts waiting to clear; dropped with the model.
  std::vector<std::shared_ptr<ScheduledCall>> statusClears_;

  // --- The image the detail area shows
  QUuid lastShownItemID_;

  // --- Intake and the image list
  std::shared_ptr<const TraceEngine> traceEngine_;
  TraceWorkLimiter* traceLimiter_ = nullptr;
  // Batches of `addImages` in the order they were asked for, each waiting
  // for its decodes; the paths of their candidates; stops the decodes that
  // have not begun when the model goes.
  struct IntakeBatch;
  std::deque<std::shared_ptr<IntakeBatch>> intakeBatches_;
  QSet<QString> pathsInFlight_;
  std::stop_source intakeStop_;
  bool isAddingImages_ = false;
  bool finishingBatches_ = false;
  void takeDecodedImage(const std::shared_ptr<IntakeBatch>& batch, std::size_t index,
                        std::optional<DecodedImage> decoded, bool tooLarge);
  void finishDecodedBatches();
  void finishBatch(IntakeBatch& batch);
  void setIsAddingImages(bool adding);
};

}  // namespace sketchloom
