/*
 * Builds the window's toolbar and keeps it in step with AppModel both ways. Clicks call model
 * setters, and the model's change signals run showModel, which checks the matching buttons from
 * the model's values. Export All is enabled only while there are items and each has a result.
 * watchResults hooks every item's resultChanged so the button follows traces as they finish. The
 * segmented pickers and the checked Outlines button are styled by a style sheet built from the
 * current palette and rebuilt whenever the palette changes.
 */
#include "views/WindowToolbar.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>

#include "model/AppModel.h"
#include "model/TraceItem.h"
#include "views/Icons.h"
#include "views/PreviewDrawing.h"
#include "views/UiText.h"

namespace sketchloom {

namespace {

// NativeText spells the shortcut the platform's way for tooltips, for example with symbols on
// macOS.
QString keyText(const QKeySequence& keys) { return keys.toString(QKeySequence::NativeText); }

QToolButton* makeButton(QWidget* parent, const QString& title, const QString& symbol,
                        const QString& help) {
  auto* button = new QToolButton(parent);
  button->setText(title);
  button->setIcon(symbolIcon(symbol));
  button->setToolTip(help);
  button->setAccessibleName(title);
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // An auto-raised button draws no frame until the pointer is over it.
  button->setAutoRaise(true);
  return button;
}

// A segmented picker: exclusive checkable buttons side by side, one per case,
// each showing its symbol with the case's title as its tooltip and name.
template <class Value, std::size_t N>
QWidget* makeSegments(QWidget* parent, const QString& title, const QString& help,
                      const std::array<Value, N>& values, QButtonGroup*& group,
                      QString (*symbolOf)(Value)) {
  auto* control = new QWidget(parent);
  control->setAccessibleName(title);
  control->setToolTip(help);
  auto* layout = new QHBoxLayout(control);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The group is parented to the control, so it is deleted along with its buttons.
  group = new QButtonGroup(control);
  group->setExclusive(true);
  for (std::size_t i = 0; i < N; ++i) {
    auto* button = new QToolButton(control);
    button->setCheckable(true);
    button->setIcon(symbolIcon(symbolOf(values[i])));
    button->setAccessibleName(displayTitle(values[i]));
    // The text is set even though only the icon shows, so the title still reaches the button's
    // text and accessibility.
    button->setText(displayTitle(values[i]));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The property drives the selectors in segmentStyle. With three values the buttons are
    // "first", "middle" and "last"; a single value is only "first", because i == 0 is tested
    // first.
    button->setProperty("segment", i == 0 ? "first" : i + 1 == N ? "last" : "middle");
    layout->addWidget(button);
    // Each button's id is its index in values, so idClicked and the lookups compareButton and
    // backgroundButton map ids back through the same array. The array's order is the buttons'
    // order.
    group->addButton(button, int(i));
  }
  return control;
}

// Segments joined into one rounded control, the chosen one tinted with the
// accent colour so it reads as chosen in a light and a dark palette alike;
// the checked Outlines button takes the same tint.
QString segmentStyle(const QPalette& palette) {
  const bool dark = isDark(palette);
  const QColor window = palette.color(QPalette::Window);
  const QColor button = palette.color(QPalette::Button);
  // Dark palettes mix in more contrast. The border is 28% of the way to the text in dark and 22%
  // in light, and the chosen tint is 55% highlight in dark and 30% in light.
  const QColor border = mixed(window, palette.color(QPalette::WindowText), dark ? 0.28 : 0.22);
  const QColor chosen = mixed(button, palette.color(QPalette::Highlight), dark ? 0.55 : 0.3);
  const QColor hover = mixed(button, palette.color(QPalette::WindowText), 0.06);
  return QStringLiteral(
             "QToolButton[segment] { border: 1px solid %1; background: %2; padding: 3px 8px;"
             " margin: 0; }"
             "QToolButton[segment]:hover { background: %3; }"
             "QToolButton[segment]:checked { background: %4; }"
             "QToolButton[segment=\"first\"] { border-top-left-radius: 6px;"
             " border-bottom-left-radius: 6px; }"
             "QToolButton[segment=\"middle\"], QToolButton[segment=\"last\"] {"
             " border-left: none; }"
             "QToolButton[segment=\"last\"] { border-top-right-radius: 6px;"
             " border-bottom-right-radius: 6px; }"
             "QToolButton#outlines:checked { background: %4; border: 1px solid %1;"
             " border-radius: 6px; }")
      .arg(border.name(), button.name(), hover.name(), chosen.name());
}

QString compareSymbol(CompareMode mode) {
  switch (mode) {
    case CompareMode::sideBySide:
      return QStringLiteral("rectangle.split.2x1");
    case CompareMode::overlay:
      return QStringLiteral("square.on.square");
    case CompareMode::difference:
      return QStringLiteral("square.dashed.inset.filled");
  }
  // This return is reached only for a value outside the listed cases, which gets an empty symbol.
  return {};
}

QString backgroundSymbol(PreviewBackground background) {
  switch (background) {
    case PreviewBackground::checkerboard:
      return QStringLiteral("checkerboard.rectangle");
    case PreviewBackground::light:
      return QStringLiteral("sun.max");
    case PreviewBackground::dark:
      return QStringLiteral("moon");
  }
  return {};
}

}  // namespace

WindowToolbar::WindowToolbar(AppModel& model, QWidget* parent) : QToolBar(parent), model_(model) {
  setObjectName(QStringLiteral("windowToolbar"));
  setMovable(false);
  setFloatable(false);
  setIconSize(QSize(18, 18));
  setContextMenuPolicy(Qt::PreventContextMenu);

  addImages_ = makeButton(this, text::addImagesTitle(), QStringLiteral("plus"),
                          text::addImagesHelp(keyText(addImagesKeys())));
  addWidget(addImages_);
  // The button only sets the model state; the picker opens in response to showingImporterChanged.
  connect(addImages_, &QToolButton::clicked, this, [this] { model_.setShowingImporter(true); });

  auto* spacer = new QWidget(this);
  // The expanding spacer pushes every later control to the toolbar's right end.
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  addWidget(spacer);

  compare_ = makeSegments(
      this, text::compareTitle(),
      text::compareHelp(keyText(compareKeys(0)), keyText(compareKeys(1)), keyText(compareKeys(2))),
      allCompareModes, compareGroup_, &compareSymbol);
  addWidget(compare_);
  connect(compareGroup_, &QButtonGroup::idClicked, this,
          [this](int index) { model_.setCompareMode(allCompareModes[std::size_t(index)]); });
  addSeparator();

  background_ = makeSegments(this, text::backgroundTitle(), text::backgroundHelp(),
                             allPreviewBackgrounds, backgroundGroup_, &backgroundSymbol);
  addWidget(background_);
  connect(backgroundGroup_, &QButtonGroup::idClicked, this,
          [this](int index) { model_.setBackground(allPreviewBackgrounds[std::size_t(index)]); });
  addSeparator();

  outlines_ = makeButton(this, text::outlinesTitle(),
                         QStringLiteral("point.topleft.down.to.point.bottomright.curvepath"),
                         text::outlinesHelp(keyText(outlinesKeys())));
  outlines_->setCheckable(true);
  outlines_->setObjectName(QStringLiteral("outlines"));
  addWidget(outlines_);
  connect(outlines_, &QToolButton::clicked, this,
          [this](bool checked) { model_.setShowOutlines(checked); });

  exportAll_ = makeButton(this, text::exportAllTitle(),
                          QStringLiteral("square.and.arrow.up.on.square"), QString());
  addWidget(exportAll_);
  // This exports every item at once, and updateExportAll enables the button only while all of them
  // are traced.
  connect(exportAll_, &QToolButton::clicked, this, [this] { model_.exportItems(model_.items()); });

  inspector_ = makeButton(this, text::inspectorTitle(), QStringLiteral("sidebar.right"),
                          text::inspectorHelp(keyText(inspectorKeys())));
  addWidget(inspector_);
  connect(inspector_, &QToolButton::clicked, this,
          [this] { model_.setShowInspector(!model_.showInspector()); });

  connect(&model_, &AppModel::compareModeChanged, this, &WindowToolbar::showModel);
  connect(&model_, &AppModel::backgroundChanged, this, &WindowToolbar::showModel);
  connect(&model_, &AppModel::showOutlinesChanged, this, &WindowToolbar::showModel);
  connect(&model_, &AppModel::showInspectorChanged, this, &WindowToolbar::showModel);
  connect(&model_, &AppModel::exportFormatChanged, this, &WindowToolbar::updateExportAll);
  connect(&model_, &AppModel::itemsChanged, this, &WindowToolbar::watchResults);
  // The initial sync: the buttons show the model's current choices, existing items are watched,
  // and the style sheet matches the starting palette.
  showModel();
  watchResults();
  setStyleSheet(segmentStyle(palette()));
}

void WindowToolbar::changeEvent(QEvent* event) {
  QToolBar::changeEvent(event);
  // The sheet holds fixed colour names taken from the palette, so a switch between light and dark
  // needs a fresh sheet.
  if (event->type() == QEvent::PaletteChange) setStyleSheet(segmentStyle(palette()));
}

QAbstractButton* WindowToolbar::compareButton(CompareMode mode) const {
  for (std::size_t i = 0; i < allCompareModes.size(); ++i)
    if (allCompareModes[i] == mode) return compareGroup_->button(int(i));
  // A mode missing from allCompareModes gives null, and showModel calls through the result
  // unchecked, so every mode the model holds must be listed.
  return nullptr;
}

QAbstractButton* WindowToolbar::backgroundButton(PreviewBackground background) const {
  for (std::size_t i = 0; i < allPreviewBackgrounds.size(); ++i)
    if (allPreviewBackgrounds[i] == background) return backgroundGroup_->button(int(i));
  return nullptr;
}

void WindowToolbar::showModel() {
  // The blockers keep the group's and the button's signals quiet while their checks are set from
  // the model.
  const QSignalBlocker blockCompare(compareGroup_);
  const QSignalBlocker blockBackground(backgroundGroup_);
  const QSignalBlocker blockOutlines(outlines_);
  // Checking one button in the exclusive group unchecks the others.
  compareButton(model_.compareMode())->setChecked(true);
  backgroundButton(model_.background())->setChecked(true);
  outlines_->setChecked(model_.showOutlines());
}

void WindowToolbar::watchResults() {
  for (const auto& item : model_.items())
    connect(item.get(), &TraceItem::resultChanged, this, &WindowToolbar::updateExportAll,
            Qt::UniqueConnection);
  updateExportAll();
}

void WindowToolbar::updateExportAll() {
  const auto& items = model_.items();
  // all_of is true for an empty list, so the !items.empty() test keeps Export All disabled with no
  // images. With three items, one of them still without a result, it is disabled as well.
  const bool allTraced = std::all_of(items.begin(), items.end(),
                                     [](const auto& item) { return item->result().has_value(); });
  exportAll_->setEnabled(!items.empty() && allTraced);
  exportAll_->setToolTip(text::exportAllHelp(
      QString::fromUtf8(ExportFormat(model_.exportFormat()).shortName().data(),
                        qsizetype(ExportFormat(model_.exportFormat()).shortName().size())),
      keyText(exportAllKeys())));
}

}  // namespace sketchloom
