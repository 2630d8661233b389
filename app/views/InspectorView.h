#pragma once

// The inspector: the trailing pane that edits the current conversion settings
// (the selected image's own ones, else the global ones), picks and manages
// presets, and lists the selected image's layers.
//
// It keeps no state of its own: every control shows the model's current value
// and is updated, with its signals blocked, whenever the model changes. A
// control the user changes reads the current settings again, replaces its
// one field and assigns the whole value back, once; the model decides whose
// settings change and how the change joins the undo history.

#include <functional>
#include <vector>

#include <QMetaObject>
#include <QString>
#include <QWidget>

#include "sketchloom/Options.h"

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace sketchloom {

class AppModel;
class ColorWell;
class DecimalsRow;
class InspectorSection;
class LayersSection;
class SegmentedControl;
class SliderRow;

class InspectorView : public QWidget {
  Q_OBJECT

 public:
  explicit InspectorView(AppModel& model, QWidget* parent = nullptr);
  ~InspectorView() override;

  // The preset picker's tag for settings that match no preset.
  static QString customTag() { return QStringLiteral("custom"); }

  // The value texts of the slider rows, in the current locale (the C locale
  // reads as US English).
  static QString thresholdText(double value);
  static QString cornerAngleText(double value);
  static QString toleranceText(double value);
  static QString minAreaText(double value);
  // `inGridUnits`: a canvas size is set, so padding is counted in its units.
  static QString paddingText(double value, bool inGridUnits);

  // The preset picker's selection: the matching preset's id, or the custom
  // tag. Choosing an id applies that preset; the custom tag or an id no longer
  // listed does nothing.
  QString selectedPresetID() const;
  void selectPreset(const QString& id);

  // The actions of the scope header and of the preset actions menu.
  void customizeSelectedImage();
  void revertToGlobal();
  void deleteMatchingPreset();

  // The layers of the single selected image; null while the selection is not
  // exactly one image.
  LayersSection* layersSection() const { return layers_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void buildScopeSection(QVBoxLayout* form);
  void buildTracingSection(QVBoxLayout* form);
  void buildOutputSection(QVBoxLayout* form);
  void buildCanvasSection(QVBoxLayout* form);
  void buildResetSection(QVBoxLayout* form);

  // Reads the current settings, lets `change` replace one field and assigns
  // the whole value back.
  void edit(const std::function<void(ConversionSettings&)>& change);

  void followItems();
  void sync();
  void syncScope();
  void syncPresets();
  void syncControls();
  void syncLayersSection();

  AppModel& model_;
  std::vector<QMetaObject::Connection> itemConnections_;

  QScrollArea* scrollArea_ = nullptr;
  QVBoxLayout* form_ = nullptr;

  // Scope header.
  QWidget* scopeHeader_ = nullptr;
  QLabel* scopeIcon_ = nullptr;
  QLabel* scopeTitle_ = nullptr;
  QLabel* scopeCount_ = nullptr;
  QPushButton* customizeButton_ = nullptr;
  QPushButton* revertButton_ = nullptr;

  // Preset row.
  QComboBox* presetPicker_ = nullptr;
  QToolButton* presetActions_ = nullptr;
  QMenu* presetMenu_ = nullptr;
  QAction* deletePresetAction_ = nullptr;

  // Tracing.
  SegmentedControl* style_ = nullptr;
  QLabel* pixelExactCaption_ = nullptr;
  SliderRow* threshold_ = nullptr;
  SliderRow* corners_ = nullptr;
  SliderRow* precision_ = nullptr;
  SliderRow* removeSpecks_ = nullptr;
  QComboBox* colors_ = nullptr;

  // Output.
  QComboBox* fill_ = nullptr;
  QWidget* customColorRow_ = nullptr;
  ColorWell* customColor_ = nullptr;
  QCheckBox* responsive_ = nullptr;
  DecimalsRow* decimals_ = nullptr;
  QCheckBox* optimizePaths_ = nullptr;

  // Canvas.
  QCheckBox* trimToContent_ = nullptr;
  SliderRow* padding_ = nullptr;
  QWidget* squareRow_ = nullptr;
  QCheckBox* square_ = nullptr;
  QComboBox* size_ = nullptr;

  LayersSection* layers_ = nullptr;
  QWidget* resetSection_ = nullptr;
  QPushButton* resetButton_ = nullptr;
};

}  // namespace sketchloom
