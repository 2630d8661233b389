// State and persistence of the model: creation from the settings store, the
// property setters with their change signals, and the stored forms.

#include "model/AppModel.h"

#include <QThreadPool>

#include "export/ExportBatchWriter.h"
#include "model/GuiThread.h"
#include "model/StoredValues.h"
#include "model/TraceItem.h"

namespace sketchloom {

namespace {

using nlohmann::json;

// The stored JSON of a setting, decoded; absent when missing or unreadable.
template <class Decode>
auto loadJSON(const QVariant& stored, Decode decode)
    -> std::optional<decltype(decode(std::declval<const json&>()))> {
  // storedData gives nothing for a value it cannot read as bytes, and a DecodingError from parsing
  // or decoding becomes absence, so every caller falls back to its default.
  const std::optional<QByteArray> data = storedData(stored);
  if (!data) return std::nullopt;
  try {
    return decode(parseJSON(std::string_view(data->constData(), std::size_t(data->size()))));
  } catch (const DecodingError&) {
    return std::nullopt;
  }
}

std::vector<Preset> decodeUserPresets(const json& j) { return decodePresets(j); }

}  // namespace

// These names are the stored form of each setting. Renaming one loses whatever users saved under
// the old name.
QString AppModel::key(SettingsKey key) {
  switch (key) {
    case SettingsKey::traceOptions:
      return QStringLiteral("traceOptions");
    case SettingsKey::outputOptions:
      return QStringLiteral("outputOptions");
    case SettingsKey::background:
      return QStringLiteral("background");
    case SettingsKey::showOutlines:
      return QStringLiteral("showOutlines");
    case SettingsKey::showInspector:
      return QStringLiteral("showInspector");
    case SettingsKey::userPresets:
      return QStringLiteral("userPresets");
    case SettingsKey::compareMode:
      return QStringLiteral("compareMode");
    case SettingsKey::overlayOpacity:
      return QStringLiteral("overlayOpacity");
    case SettingsKey::showSizeStrip:
      return QStringLiteral("showSizeStrip");
    case SettingsKey::exportFormat:
      return QStringLiteral("exportFormat");
    case SettingsKey::saveNextToOriginals:
      return QStringLiteral("saveNextToOriginals");
    case SettingsKey::filenamePrefix:
      return QStringLiteral("filenamePrefix");
    case SettingsKey::filenameSuffix:
      return QStringLiteral("filenameSuffix");
  }
  // Reached only for a value outside the listed cases, which gives an empty key.
  return QString();
}

// An INI file in the user's scope, with organization and application both named Sketchloom.
std::unique_ptr<QSettings> AppModel::openStandardSettings() {
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                     QStringLiteral("Sketchloom"), QStringLiteral("Sketchloom"));
}

// restoreSettings assigns fields directly, so nothing is announced during construction. After it,
// both selection and item changes are forwarded to shownImageMayHaveChanged.
AppModel::AppModel(QSettings& defaults, QObject* parent) : QObject(parent), defaults_(defaults) {
  restoreSettings();
  connect(this, &AppModel::selectionChanged, this, &AppModel::shownImageMayHaveChanged);
  connect(this, &AppModel::itemsChanged, this, &AppModel::shownImageMayHaveChanged);
}

AppModel::~AppModel() {
  // Decodes already running finish and are dropped; the others never start.
  intakeStop_.request_stop();
}

// Blocks until the background, trace and intake pools, in that order, and then the shared export
// batch writer have finished their work.
void AppModel::finishBackgroundWork() {
  for (QThreadPool* pool : {&backgroundPool(), &TraceItem::tracePool(), &intakePool()})
    pool->waitForDone();
  ExportBatchWriter::shared().waitForDone();
}

// Every setting falls back to a default when it is missing or unreadable. Trace and output options
// pass through withinLimits. Unknown raw values for background, compare mode and export format
// give checkerboard, sideBySide and svg.
void AppModel::restoreSettings() {
  const auto stored = [this](SettingsKey k) { return defaults_.value(key(k)); };

  traceOptions_ = withinLimits(
      loadJSON(stored(SettingsKey::traceOptions), decodeTraceOptions).value_or(TraceOptions{}));
  outputOptions_ = withinLimits(
      loadJSON(stored(SettingsKey::outputOptions), decodeOutputOptions).value_or(OutputOptions{}));
  background_ =
      previewBackgroundFromRawValue(storedText(stored(SettingsKey::background)).value_or(QString()))
          .value_or(PreviewBackground::checkerboard);
  showOutlines_ = storedBool(stored(SettingsKey::showOutlines)).value_or(false);
  showInspector_ = storedBool(stored(SettingsKey::showInspector)).value_or(true);
  compareMode_ =
      compareModeFromRawValue(storedText(stored(SettingsKey::compareMode)).value_or(QString()))
          .value_or(CompareMode::sideBySide);
  // A missing value starts at 0.6, and a stored value outside overlayOpacityRange is pulled to its
  // nearer end.
  overlayOpacity_ =
      overlayOpacityRange.clamp(storedNumber(stored(SettingsKey::overlayOpacity)).value_or(0.6));
  showSizeStrip_ = storedBool(stored(SettingsKey::showSizeStrip)).value_or(true);
  const QString format = storedText(stored(SettingsKey::exportFormat)).value_or(QString());
  exportFormat_ = ExportFormat::fromRawValue(format.toStdString()).value_or(ExportFormat::svg);
  saveNextToOriginals_ = storedBool(stored(SettingsKey::saveNextToOriginals)).value_or(false);
  filenamePrefix_ = storedText(stored(SettingsKey::filenamePrefix)).value_or(QString());
  filenameSuffix_ = storedText(stored(SettingsKey::filenameSuffix)).value_or(QString());

  // FolderAccess and RecentImages read their own keys from the same store in their constructors.
  folderAccess_ = std::make_unique<FolderAccess>(defaults_);
  recentImages_ = std::make_unique<RecentImages>(defaults_);

  // storedUserPresets may keep fewer presets than were decoded, and persistUserPresets compares
  // the two sizes to tell whether the stored list was read whole.
  userPresets_ = storedUserPresets(loadJSON(stored(SettingsKey::userPresets), decodeUserPresets)
                                       .value_or(std::vector<Preset>{}));
}

// --- Writing the stored forms

void AppModel::persist(SettingsKey k, const QVariant& value) { defaults_.setValue(key(k), value); }

// A value that cannot be encoded removes the key rather than leaving the previous one, so the next
// start uses the default.
template <class Encode>
void AppModel::persistJSON(SettingsKey k, Encode encode) {
  try {
    persist(k, QByteArray::fromStdString(encodeJSONText(encode())));
  } catch (const EncodingError&) {
    defaults_.remove(key(k));
  }
}

void AppModel::persistUserPresets() {
  // One bad preset makes the stored list unreadable, and the model started
  // without it, as it did without presets of reserved or repeated ids; what
  // the user saved is kept aside before it is written over.
  keepUnreadable(defaults_, key(SettingsKey::userPresets), [](const QVariant& stored) {
    // The stored list counts as readable only when it decodes and storedUserPresets keeps every
    // preset in it; anything else reports false to keepUnreadable.
    const auto presets = loadJSON(stored, decodeUserPresets);
    return presets && storedUserPresets(*presets).size() == presets->size();
  });
  persistJSON(SettingsKey::userPresets, [this] { return toJSON(userPresets_); });
}

// --- Assignment

template <class T>
bool AppModel::assign(T& stored, T value, void (AppModel::*changed)()) {
  // An equal value is still moved into the field but emits nothing. The result tells callers such
  // as the option setters whether a real change happened.
  if (stored == value) {
    stored = std::move(value);
    return false;
  }
  stored = std::move(value);
  emit(this->*changed)();
  return true;
}

// Items announce on every call, even when the new list equals the old one.
void AppModel::setItems(ItemList items) {
  items_ = std::move(items);
  emit itemsChanged();
}

void AppModel::setSelection(QSet<QUuid> selection) {
  assign(selection_, std::move(selection), &AppModel::selectionChanged);
}

void AppModel::setTraceOptions(const TraceOptions& options) {
  // The old options are copied before assign overwrites the field, because traceOptionsDidChange
  // needs them to register the undo.
  const TraceOptions old = traceOptions_;
  if (assign(traceOptions_, options, &AppModel::traceOptionsChanged)) traceOptionsDidChange(old);
}

// Runs only after a real change. It persists the options, registers an undo that restores the
// previous trace options alongside the current output options, and schedules a retrace.
void AppModel::traceOptionsDidChange(const TraceOptions& old) {
  persistJSON(SettingsKey::traceOptions, [this] { return toJSON(traceOptions_); });
  registerGlobalSettingsUndo(ConversionSettings{old, outputOptions_});
  scheduleRetrace();
}

void AppModel::setOutputOptions(const OutputOptions& options) {
  const OutputOptions old = outputOptions_;
  if (assign(outputOptions_, options, &AppModel::outputOptionsChanged)) outputOptionsDidChange(old);
}

// Unlike a trace change, an output change registers an undo but schedules no retrace.
void AppModel::outputOptionsDidChange(const OutputOptions& old) {
  persistJSON(SettingsKey::outputOptions, [this] { return toJSON(outputOptions_); });
  registerGlobalSettingsUndo(ConversionSettings{traceOptions_, old});
}

// The persisted setters write their key on every call, changed or not, so setting the same value
// again still rewrites it.
void AppModel::setBackground(PreviewBackground background) {
  assign(background_, background, &AppModel::backgroundChanged);
  persist(SettingsKey::background, rawValue(background_));
}

void AppModel::setShowOutlines(bool show) {
  assign(showOutlines_, show, &AppModel::showOutlinesChanged);
  persist(SettingsKey::showOutlines, showOutlines_);
}

void AppModel::setShowInspector(bool show) {
  assign(showInspector_, show, &AppModel::showInspectorChanged);
  persist(SettingsKey::showInspector, showInspector_);
}

void AppModel::setCompareMode(CompareMode mode) {
  assign(compareMode_, mode, &AppModel::compareModeChanged);
  persist(SettingsKey::compareMode, rawValue(compareMode_));
}

void AppModel::setShowSizeStrip(bool show) {
  assign(showSizeStrip_, show, &AppModel::showSizeStripChanged);
  persist(SettingsKey::showSizeStrip, showSizeStrip_);
}

void AppModel::setOverlayOpacity(double opacity) {
  // A value that is not a number equals nothing, so it always announces.
  assign(overlayOpacity_, opacity, &AppModel::overlayOpacityChanged);
  persist(SettingsKey::overlayOpacity, overlayOpacity_);
}

void AppModel::setExportFormat(ExportFormat format) {
  assign(exportFormat_, format, &AppModel::exportFormatChanged);
  // The format is stored as its Latin-1 raw value, which restoreSettings reads back through
  // fromRawValue.
  const std::string_view raw = exportFormat_.rawValue();
  persist(SettingsKey::exportFormat, QString::fromLatin1(raw.data(), qsizetype(raw.size())));
}

void AppModel::setSaveNextToOriginals(bool save) {
  assign(saveNextToOriginals_, save, &AppModel::saveNextToOriginalsChanged);
  persist(SettingsKey::saveNextToOriginals, saveNextToOriginals_);
}

void AppModel::setFilenamePrefix(const QString& prefix) {
  assign(filenamePrefix_, prefix, &AppModel::filenamePrefixChanged);
  persist(SettingsKey::filenamePrefix, filenamePrefix_);
}

void AppModel::setFilenameSuffix(const QString& suffix) {
  assign(filenameSuffix_, suffix, &AppModel::filenameSuffixChanged);
  persist(SettingsKey::filenameSuffix, filenameSuffix_);
}

// Persisting happens on every call through persistUserPresets, which may first set aside a stored
// list that did not read whole.
void AppModel::setUserPresets(std::vector<Preset> presets) {
  assign(userPresets_, std::move(presets), &AppModel::userPresetsChanged);
  persistUserPresets();
}

// Status and alert messages, the generations, the sheet flags, the preset name and the viewport
// are only held in memory: they announce changes but are never written to the settings.
void AppModel::setStatusMessage(std::optional<QString> message) {
  assign(statusMessage_, std::move(message), &AppModel::statusMessageChanged);
}

void AppModel::setAlertMessage(std::optional<QString> message) {
  assign(alertMessage_, std::move(message), &AppModel::alertMessageChanged);
}

void AppModel::setCopyGeneration(qint64 generation) {
  assign(copyGeneration_, generation, &AppModel::copyGenerationChanged);
}

void AppModel::setExportGeneration(qint64 generation) {
  assign(exportGeneration_, generation, &AppModel::exportGenerationChanged);
}

void AppModel::setShowingImporter(bool showing) {
  assign(showingImporter_, showing, &AppModel::showingImporterChanged);
}

void AppModel::setShowingFolderPicker(bool showing) {
  assign(showingFolderPicker_, showing, &AppModel::showingFolderPickerChanged);
}

void AppModel::setShowingCode(bool showing) {
  assign(showingCode_, showing, &AppModel::showingCodeChanged);
}

void AppModel::setShowingSavePreset(bool showing) {
  assign(showingSavePreset_, showing, &AppModel::showingSavePresetChanged);
}

void AppModel::setNewPresetName(const QString& name) {
  assign(newPresetName_, name, &AppModel::newPresetNameChanged);
}

// The export document and the pending folder export announce on every call without comparing, like
// items.
void AppModel::setExportDocument(std::optional<ExportFile> document) {
  exportDocument_ = std::move(document);
  emit exportDocumentChanged();
}

void AppModel::setPendingFolderExport(PendingFolderExport pending) {
  pendingFolderExport_ = std::move(pending);
  emit pendingFolderExportChanged();
}

void AppModel::setViewport(const Viewport& viewport) {
  assign(viewport_, viewport, &AppModel::viewportChanged);
}

// Setting the same manager again returns early, so undoManagerChanged is emitted only for a
// different pointer.
void AppModel::setUndoManager(UndoManager* manager) {
  if (undoManager_ == manager) return;
  undoManager_ = manager;
  emit undoManagerChanged();
}

}  // namespace sketchloom
