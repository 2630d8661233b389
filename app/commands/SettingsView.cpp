/*
 * Builds the settings window as group boxes stacked in one vertical layout, and keeps those
 * widgets in step with AppModel both ways. Each control writes the model through a signal that
 * fires only on user input. The model's change signals drive syncExport and syncFileNames, which
 * set widgets under QSignalBlocker so model-driven updates are not echoed back as edits. The
 * folders box is destroyed and rebuilt whenever the folder list changes. fitHeight pins the window
 * height to the layout's height at the fixed width; it runs after each rebuild, on show, and on
 * font or style changes.
 */
#include "commands/SettingsView.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>

#include "commands/ExportFormatOptions.h"
#include "model/AppModel.h"
#include "views/DesktopAppearance.h"
#include "views/Icons.h"
#include "views/InspectorControls.h"
#include "views/PreviewStyle.h"
#include "views/UiText.h"

namespace sketchloom {

namespace t = text::settings;

namespace {

// Used both as the fixed window width and as the width for the height computation in fitHeight, so
// the two always agree.
constexpr int windowWidth = 460;

// A path on one line, shortened in the middle so that its beginning and its
// last folder stay visible.
class MiddleElidedLabel : public QWidget {
 public:
  // The tooltip carries the full path because the painted text may be shortened.
  MiddleElidedLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    setToolTip(text);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  }

  // The preferred width is the whole text. The minimum is six ellipsis widths, so the layout can
  // shrink the label far below the full path.
  QSize sizeHint() const override {
    return {fontMetrics().horizontalAdvance(text_), fontMetrics().height()};
  }
  QSize minimumSizeHint() const override {
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 6, fontMetrics().height()};
  }

 protected:
  // Elides to the label's current width on every paint, so resizing shows more or less of the
  // middle of the path.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(text_, Qt::ElideMiddle, width()));
  }

 private:
  QString text_;
};

// Scales the point size to 85%, so a 13 pt base font gives an 11.05 pt caption.
QFont captionFont(const QFont& base) {
  QFont font = base;
  font.setPointSizeF(base.pointSizeF() * 0.85);
  return font;
}

}  // namespace

SettingsView::SettingsView(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setWindowTitle(t::windowTitle());
  setFixedWidth(windowWidth);
  // The layout becomes this widget's own layout. fitHeight reaches it again through layout(), and
  // rebuildFolders inserts into it.
  sections_ = new QVBoxLayout(this);

  // Export
  {
    QGroupBox* section = addSection(t::exportSection());
    auto* layout = new QVBoxLayout(section);
    auto* form = new QFormLayout;
    // As in the inspector: a wheel passing over it changes nothing unless it
    // has the keyboard focus.
    format_ = new FocusWheelComboBox(section);
    // Each item's data is the format's enum value as an int. The handler at 278 and syncExport
    // both look items up by that data, not by row index.
    for (const ExportFormatOption& option : exportFormatOptions())
      format_->addItem(option.title, int(ExportFormat::Value(option.format)));
    form->addRow(t::defaultFormat(), format_);
    layout->addLayout(form);
    // The shortcut is spelled in the platform's native form for the caption.
    const QString copyOutputKey =
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C).toString(QKeySequence::NativeText);
    addCaption(*layout, t::exportCaption(copyOutputKey));
    // activated fires only on a user choice, not on setCurrentIndex, so the sync from the model
    // never writes the model back.
    connect(format_, &QComboBox::activated, this, [this](int index) {
      model_.setExportFormat(ExportFormat(ExportFormat::Value(format_->itemData(index).toInt())));
    });
  }

  // Saving
  {
    QGroupBox* section = addSection(t::savingSection());
    auto* layout = new QVBoxLayout(section);
    saveNextToOriginals_ = new QCheckBox(t::saveNextToOriginals(), section);
    layout->addWidget(saveNextToOriginals_);
    addCaption(*layout, t::savingCaption());
    // clicked, unlike toggled, is not emitted by setChecked, so only the user's click writes the
    // model.
    connect(saveNextToOriginals_, &QCheckBox::clicked, this,
            [this](bool on) { model_.setSaveNextToOriginals(on); });
  }

  // File names
  {
    QGroupBox* section = addSection(t::fileNamesSection());
    auto* form = new QFormLayout(section);
    prefix_ = new QLineEdit(section);
    prefix_->setPlaceholderText(t::none());
    suffix_ = new QLineEdit(section);
    suffix_->setPlaceholderText(t::none());
    example_ = new QLabel(section);
    example_->setTextFormat(Qt::PlainText);
    example_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    useSecondaryText(*example_);
    form->addRow(t::prefix(), prefix_);
    form->addRow(t::suffix(), suffix_);
    form->addRow(t::example(), example_);
    // textEdited fires only for typing, not for setText in syncFileNames, so model edits do not
    // loop back.
    connect(prefix_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.setFilenamePrefix(text); });
    connect(suffix_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.setFilenameSuffix(text); });
  }

  // The file manager action
  {
    QGroupBox* section = addSection(t::fileManagerSection());
    auto* layout = new QVBoxLayout(section);
    layout->setSpacing(6);
    auto addText = [&](const QString& text, bool secondary) {
      auto* label = new QLabel(text, section);
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true);
      if (secondary) useSecondaryText(*label);
      layout->addWidget(label);
    };
    addText(t::fileManagerIntro(), false);
    addText(t::fileManagerSteps(), true);
    // The command is built around the resolved converter path. The cursor is moved to 0 so the
    // start of the command is visible rather than its end.
    command_ = new QLineEdit(t::convertCommand(converterProgram()), section);
    command_->setReadOnly(true);
    command_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    command_->setCursorPosition(0);
    layout->addWidget(command_);
    addText(t::fileManagerOutro(), false);
    auto* copy = new QPushButton(t::copyCommand(), section);
    layout->addWidget(copy, 0, Qt::AlignLeft);
    connect(copy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(command_->text()); });
  }

  // This trailing stretch must stay the last item, because rebuildFolders inserts the folders box
  // at count() - 1 to place it just before it.
  sections_->addStretch(0);

  connect(&model_, &AppModel::exportFormatChanged, this, &SettingsView::syncExport);
  connect(&model_, &AppModel::saveNextToOriginalsChanged, this, &SettingsView::syncExport);
  // The example file name also depends on the export format, so a format change refreshes it too.
  connect(&model_, &AppModel::exportFormatChanged, this, &SettingsView::syncFileNames);
  connect(&model_, &AppModel::filenamePrefixChanged, this, &SettingsView::syncFileNames);
  connect(&model_, &AppModel::filenameSuffixChanged, this, &SettingsView::syncFileNames);
  connect(&model_.folderAccess(), &FolderAccess::foldersChanged, this,
          &SettingsView::rebuildFolders);
  // Called after every widget exists and every connection is made, so the window opens showing the
  // model's current values.
  syncExport();
  syncFileNames();
  rebuildFolders();
}

QString SettingsView::exampleFileName(const QString& prefix, const QString& suffix,
                                      ExportFormat format) {
  // With prefix "draft-" and no suffix, the base sanitised and then named is "draft-acorn".
  const std::string base =
      ExportFormat::sanitizedBaseName((prefix + QStringLiteral("acorn") + suffix).toStdString());
  return QString::fromStdString(format.fileName(base));
}

QString SettingsView::abbreviatedPath(const QString& path, const QString& home) {
  // An empty home, or a home of "/", would turn every absolute path into a "~" form, so the path
  // is returned whole in those cases.
  if (home.isEmpty() || home == QStringLiteral("/")) return path;
  if (path == home) return QStringLiteral("~");
  // The trailing slash in the test keeps sibling folders intact. With home "/home/u",
  // "/home/u/Art" becomes "~/Art", but "/home/user2" is returned whole.
  if (path.startsWith(home + QLatin1Char('/'))) return QStringLiteral("~") + path.mid(home.size());
  return path;
}

QString SettingsView::converterProgram() {
  const QString name = QStringLiteral("sketchloom-convert");
  const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
  // A copy beside the executable wins over one found on PATH.
  if (QFileInfo(beside).isExecutable()) return beside;
  const QString onPath = QStandardPaths::findExecutable(name);
  return onPath.isEmpty() ? name : onPath;
}

void SettingsView::showConverterHelp() {
  // Focusing and selecting the whole command makes it stand out and leaves it ready to copy.
  command_->setFocus(Qt::OtherFocusReason);
  command_->selectAll();
}

QGroupBox* SettingsView::addSection(const QString& title) {
  auto* section = new QGroupBox(title, this);
  sections_->addWidget(section);
  return section;
}

QLabel* SettingsView::addCaption(QVBoxLayout& layout, const QString& text) {
  // Created without a parent. Adding it to a layout installed on a section gives it that section
  // as its parent.
  auto* caption = new QLabel(text);
  caption->setTextFormat(Qt::PlainText);
  caption->setWordWrap(true);
  caption->setFont(captionFont(font()));
  useSecondaryText(*caption);
  layout.addWidget(caption);
  return caption;
}

void SettingsView::syncExport() {
  // Each blocker stays active until the function returns, so neither the setCurrentIndex nor the
  // setChecked call emits signals.
  const QSignalBlocker formatBlocker(format_);
  format_->setCurrentIndex(format_->findData(int(ExportFormat::Value(model_.exportFormat()))));
  const QSignalBlocker saveBlocker(saveNextToOriginals_);
  saveNextToOriginals_->setChecked(model_.saveNextToOriginals());
}

void SettingsView::syncFileNames() {
  // Only a differing text is put back, so typing keeps its cursor.
  if (prefix_->text() != model_.filenamePrefix()) {
    const QSignalBlocker blocker(prefix_);
    prefix_->setText(model_.filenamePrefix());
  }
  if (suffix_->text() != model_.filenameSuffix()) {
    const QSignalBlocker blocker(suffix_);
    suffix_->setText(model_.filenameSuffix());
  }
  // The example is rewritten on every call, because a format change alone also alters it.
  example_->setText(
      exampleFileName(model_.filenamePrefix(), model_.filenameSuffix(), model_.exportFormat()));
}

void SettingsView::rebuildFolders() {
  if (folders_ != nullptr) {
    // A Forget button of this box may be the one being clicked: the box goes
    // at once from the window and is deleted once the click is over.
    folders_->hide();
    // Removing the box from the layout and clearing its parent takes it out of the window at once.
    // deleteLater then defers destruction until control returns to the event loop.
    sections_->removeWidget(folders_);
    folders_->setParent(nullptr);
    folders_->deleteLater();
    folders_ = nullptr;
  }
  const QStringList& folders = model_.folderAccess().folders();
  // With no folders, no box is made, and the section disappears entirely.
  if (!folders.isEmpty()) {
    folders_ = new QGroupBox(text::settings::foldersSection(), this);
    auto* rows = new QVBoxLayout(folders_);
    const QString home = QDir::homePath();
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    for (const QString& path : folders) {
      // The path takes the room the button leaves.
      auto* row = new QHBoxLayout;
      auto* icon = new QLabel(folders_);
      // The pixmap is set in a callback that captures the label and the pixel size by value.
      followPalette(*icon, [icon, iconSize] {
        icon->setPixmap(symbolIcon(QStringLiteral("folder")).pixmap(iconSize, iconSize));
      });
      row->addWidget(icon);
      row->addWidget(new MiddleElidedLabel(abbreviatedPath(path, home), folders_), 1);
      auto* forget = new QPushButton(t::forget(), folders_);
      forget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
      // Each button captures its own path by value, so it removes that folder even after the list
      // is rebuilt.
      connect(forget, &QPushButton::clicked, this,
              [this, path] { model_.folderAccess().removeFolder(path); });
      row->addWidget(forget);
      rows->addLayout(row);
    }
    // Before the closing stretch.
    sections_->insertWidget(sections_->count() - 1, folders_);
    // Shown now rather than by the layout later, so the height counts it.
    folders_->show();
  }
  fitHeight();
}

void SettingsView::showEvent(QShowEvent* event) {
  // The style and fonts are final only now.
  fitHeight();
  QWidget::showEvent(event);
}

void SettingsView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A font or style change alters the heights of the wrapped labels, so the fixed height is
  // computed again.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fitHeight();
}

void SettingsView::fitHeight() {
  QLayout* layout = this->layout();
  // activate() applies pending layout changes before measuring. The height-for-width branch counts
  // word-wrapped captions at the window's fixed width.
  layout->activate();
  const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(windowWidth)
                                                 : layout->totalSizeHint().height();
  setFixedHeight(height);
}

}  // namespace sketchloom
