/*
 * Builds the File menu: adding images, the Open Recent submenu, exporting the selection or all
 * images in the default format or a chosen one, the default-format picker, the
 * save-next-to-originals toggle and showing files in the file manager. refresh rebuilds the recent
 * rows only when their paths or titles change, then sets enabled states from CommandRules. It sets
 * the format check marks and the toggle with setChecked, which runs no action.
 */
#include "commands/FileMenu.h"

#include <optional>

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "commands/CommandRules.h"
#include "commands/ExportFormatOptions.h"
#include "model/AppModel.h"
#include "views/UiText.h"

namespace sketchloom {

namespace t = text::menu;

FileMenu::FileMenu(AppModel& model, QMenu& menu, QObject* parent)
    : CommandMenu(model, menu, parent) {
  // Only sets the model's importer flag; the importer itself is not opened from here.
  addCommand(menu, t::addImages(), [this] { model_.setShowingImporter(true); },
             {QKeySequence(Qt::CTRL | Qt::Key_O)});

  openRecent_ = menu.addMenu(t::openRecent());
  // The separator is the insertion point: recent rows go in above it, so Clear Menu always stays
  // last.
  recentDivider_ = openRecent_->addSeparator();
  clearRecent_ =
      addCommand(*openRecent_, t::clearMenu(), [this] { model_.recentImages().setEntries({}); });

  // Actions pass the images of the moment they run, in list order.
  exportSelection_ =
      addCommand(menu, t::exportSelection(), [this] { model_.exportItems(model_.selectedItems()); },
                 {QKeySequence(Qt::CTRL | Qt::Key_E)});
  exportAs_ = menu.addMenu(t::exportAs());
  for (ExportFormat format : ExportFormat::allCases) {
    const QString name = QString::fromUtf8(format.displayName());
    addCommand(*exportAs_, t::exportAsFormat(name),
               [this, format] { model_.exportItems(model_.selectedItems(), format); });
  }
  exportAll_ = addCommand(menu, t::exportAll(), [this] { model_.exportItems(model_.items()); },
                          {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)});
  exportAllAs_ = menu.addMenu(t::exportAllAs());
  for (ExportFormat format : ExportFormat::allCases) {
    const QString name = QString::fromUtf8(format.displayName());
    addCommand(*exportAllAs_, t::exportAllAsFormat(name),
               [this, format] { model_.exportItems(model_.items(), format); });
  }

  menu.addSeparator();
  QMenu* defaultFormat = menu.addMenu(t::defaultExportFormat());
  // Exclusive, so checking one format clears the check on the previous one.
  QActionGroup* formats = addChoiceGroup();
  for (const ExportFormatOption& option : exportFormatOptions()) {
    // formatChoices_ follows exportFormatOptions order, and refresh matches them by index.
    formatChoices_.push_back(
        addChoice(*defaultFormat, *formats, menuText(option.title),
                  [this, format = option.format] { model_.setExportFormat(format); }));
  }
  saveNextToOriginals_ = addToggle(menu, t::saveNextToOriginals(),
                                   [this](bool on) { model_.setSaveNextToOriginals(on); });

  menu.addSeparator();
  showInFileManager_ =
      addCommand(menu, t::showInFileManager(), [this] { model_.revealSelectedInFinder(); },
                 {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)});

  refresh();
}

void FileMenu::refresh() {
  rebuildRecentRows();
  // With no entries the whole Open Recent submenu is disabled.
  openRecent_->menuAction()->setEnabled(!model_.recentImages().entries().isEmpty());

  const bool selectionTraced = rules::selectionTraced(model_);
  exportSelection_->setEnabled(selectionTraced);
  exportAs_->menuAction()->setEnabled(selectionTraced);
  const bool allTraced = rules::allTraced(model_);
  exportAll_->setEnabled(allTraced);
  exportAllAs_->menuAction()->setEnabled(allTraced);

  // The same order as the constructor, so formatChoices_[i] is the row for options[i].
  const auto options = exportFormatOptions();
  for (std::size_t i = 0; i < options.size(); ++i)
    setChecked(formatChoices_[i], options[i].format == model_.exportFormat());
  setChecked(saveNextToOriginals_, model_.saveNextToOriginals());
  showInFileManager_->setEnabled(rules::aSelectedFile(model_));
}

void FileMenu::rebuildRecentRows() {
  const RecentImages& recent = model_.recentImages();
  QStringList key;
  for (const RecentImages::Entry& entry : recent.entries())
    key << entry.path << recent.menuTitle(entry.path);
  if (key != recentKey_) {
    recentKey_ = key;
    // removeRows deletes later, so a row whose click is being handled survives until it returns.
    removeRows(*openRecent_, recentRows_);
    for (const RecentImages::Entry& entry : recent.entries()) {
      auto* row = new QAction(menuText(recent.menuTitle(entry.path)), openRecent_);
      // The entry is looked up again when chosen: its bookmark may be newer.
      // It is copied out of the list, which opening a gone file changes.
      connect(row, &QAction::triggered, this, [this, path = entry.path] {
        std::optional<RecentImages::Entry> chosen;
        for (const RecentImages::Entry& current : model_.recentImages().entries()) {
          if (current.path != path) continue;
          chosen = current;
          break;
        }
        // When the path is no longer in the list nothing opens, but acted still brings the menus
        // up to date.
        if (chosen) model_.openRecent(chosen->path, chosen->bookmark);
        emit acted();
      });
      openRecent_->insertAction(recentDivider_, row);
      recentRows_.push_back(row);
    }
  }
  // "Clear Menu" and its divider exist only while there is something to clear.
  recentDivider_->setVisible(!recentRows_.empty());
  // Both follow the rebuilt rows, so clearing the list hides Clear Menu on the next refresh.
  clearRecent_->setVisible(!recentRows_.empty());
}

}  // namespace sketchloom
