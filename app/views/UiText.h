/*
 * Collects the window's visible texts as inline functions in a header-only library, each returning
 * a fresh QString with no shared state, so callers may use them in any order. The nested
 * namespaces inspector, menu and settings let the same name serve different areas, such as
 * tracing, showInFileManager, copyAs and preset, without a clash. Fixed texts are QStringLiteral
 * values built at compile time. Texts that take a value fill it in with QString::arg or join it
 * with +. Where a noun follows a count, the singular is chosen only when the count equals exactly
 * 1.
 */
#pragma once

// Every text the window and its menus show, in one place, verbatim. Texts
// that take a number or a name are functions; grammar agreement lives here
// too, so a view never assembles a sentence of its own.
//
// One section per area of the window; each area keeps to its own section.

#include <QString>

namespace sketchloom::text {

// ===== Window: entry, main window, toolbar, panels and alerts, drop zone =====

// The window's title and the name its settings live under.
inline QString appName() { return QStringLiteral("Sketchloom"); }

// Toolbar: titles and help texts. `keys` are the menu commands' key
// combinations as the platform prints them.
inline QString addImagesTitle() { return QStringLiteral("Add Images"); }
// `keys` replaces the single %1 marker, so "Ctrl+O" gives "Add images or folders (Ctrl+O)".
inline QString addImagesHelp(const QString& keys) {
  return QStringLiteral("Add images or folders (%1)").arg(keys);
}
inline QString compareTitle() { return QStringLiteral("Compare"); }
// The three key texts go in through one multi-argument arg call, which fills %1, %2 and %3 in a
// single pass, so a key text that itself holds a percent marker is not filled again; the argument
// order must follow side by side, overlaid, difference.
inline QString compareHelp(const QString& keys1, const QString& keys2, const QString& keys3) {
  return QStringLiteral("Compare side by side, overlaid, or as a difference map (%1, %2, %3)")
      .arg(keys1, keys2, keys3);
}
inline QString backgroundTitle() { return QStringLiteral("Background"); }
inline QString backgroundHelp() { return QStringLiteral("Preview background"); }
inline QString outlinesTitle() { return QStringLiteral("Outlines"); }
inline QString outlinesHelp(const QString& keys) {
  return QStringLiteral("Show traced path outlines and nodes (%1)").arg(keys);
}
inline QString exportAllTitle() { return QStringLiteral("Export All"); }
// `formatName`: the default format's short name ("SVG", "Image Set").
inline QString exportAllHelp(const QString& formatName, const QString& keys) {
  // The arg call binds to the second literal alone, before + joins the pieces, so `formatName` is
  // never scanned for markers; "SVG" with "Ctrl+Shift+E" reads "Export every image as SVG into a
  // folder (Ctrl+Shift+E)".
  return QStringLiteral("Export every image as ") + formatName +
         QStringLiteral(" into a folder (%1)").arg(keys);
}
inline QString inspectorTitle() { return QStringLiteral("Inspector"); }
inline QString inspectorHelp(const QString& keys) {
  return QStringLiteral("Show or hide tracing settings (%1)").arg(keys);
}

// Panels and alerts.
inline QString addImagesDialogTitle() { return QStringLiteral("Add Images"); }
// `patterns` fills the parentheses in the name-then-patterns form that Qt file dialog filters use,
// so "*.png *.jpg" gives "Images and Folders (*.png *.jpg)".
inline QString imageFilesFilter(const QString& patterns) {
  return QStringLiteral("Images and Folders (%1)").arg(patterns);
}
// The lone * pattern matches any file name; it is a second filter beside imageFilesFilter.
inline QString allFilesFilter() { return QStringLiteral("All Files (*)"); }
inline QString exportFolderDialogTitle() { return QStringLiteral("Choose a Folder"); }
inline QString saveDialogTitle() { return QStringLiteral("Export"); }
inline QString savePresetTitle() { return QStringLiteral("Save Preset"); }
inline QString savePresetNameField() { return QStringLiteral("Name"); }
inline QString savePresetSave() { return QStringLiteral("Save"); }
inline QString savePresetCancel() { return QStringLiteral("Cancel"); }
// The two adjacent literals are joined by the compiler into one string before QStringLiteral
// builds it, so the sentence has a single space at the seam.
inline QString savePresetMessage() {
  return QStringLiteral(
      "Saves the current tracing and output settings. Using an existing name updates that "
      "preset.");
}
inline QString alertTitle() { return QStringLiteral("Something went wrong"); }
inline QString alertOK() { return QStringLiteral("OK"); }

// Drop zone. `pasteKeys`: the paste command's key combination.
inline QString dropZoneTitle() { return QStringLiteral("Drop images to vectorize"); }
// `pasteKeys` lands in the closing parentheses, so "Ctrl+V" ends the text with "paste images
// (Ctrl+V).".
inline QString dropZoneMessage(const QString& pasteKeys) {
  return QStringLiteral(
             "Flat icons and logos work best. You can also drop folders or paste images (%1).")
      .arg(pasteKeys);
}
inline QString dropZoneChoose() { return QStringLiteral("Choose Images…"); }

// Launch from a terminal.
inline QString commandLineUsage() { return QStringLiteral("Usage: sketchloom [IMAGE...]"); }

// ===== end of Window =====

// ===== Preview: drawing, panes, accuracy badge, zoom controls, size strip =====

// The fit button's caption at zoom 1, and at any other zoom the factor
// ("2", "2.5") followed by the multiplication sign.
inline QString zoomFit() { return QStringLiteral("Fit"); }
// `number` arrives already formatted, and U+00D7 is appended with no space, so "2.5" gives "2.5×".
inline QString zoomFactor(const QString& number) { return number + QChar(0x00D7); }
inline QString zoomOut() { return QStringLiteral("Zoom Out"); }
inline QString zoomIn() { return QStringLiteral("Zoom In"); }
inline QString zoomToFitHelp() { return QStringLiteral("Zoom to fit (double-click a preview)"); }
// The zoom controls' help; the keys as the desktop prints them ("Ctrl++").
inline QString zoomControlsHelp(const QString& zoomInKey, const QString& zoomOutKey) {
  // Both key texts are filled in one pass; "Ctrl++" and "Ctrl+-" give "Pinch, Ctrl-scroll or use
  // Ctrl++ and Ctrl+- to zoom; drag or scroll to pan".
  return QStringLiteral("Pinch, Ctrl-scroll or use %1 and %2 to zoom; drag or scroll to pan")
      .arg(zoomInKey, zoomOutKey);
}
// The range 16 to 64 is fixed inside the text, so it must be edited here whenever the sizes the
// strip draws are changed.
inline QString sizeStripAccessibleName() {
  return QStringLiteral("The trace at 16 to 64 points");
}
// arg prints `points` as plain digits, so 32 gives "32 pt".
inline QString sizeStripCaption(int points) { return QStringLiteral("%1 pt").arg(points); }

// ===== end of Preview =====

// ===== Image list, rows, selection grid, output menus, drag chip =====

// The sidebar: its placeholder, footer and context menu.
inline QString noImagesTitle() { return QStringLiteral("No Images"); }
inline QString noImagesDescription() {
  return QStringLiteral("Drop images anywhere in the window, or paste one.");
}
// The footer's count agrees with its number: "1 image", "2 images", "0 images".
inline QString imageCount(qsizetype count) {
  // Any count other than 1 takes the plural branch, 0 included; arg prints the qsizetype without
  // digit grouping, so 1200 gives "1200 images".
  return count == 1 ? QStringLiteral("1 image") : QStringLiteral("%1 images").arg(count);
}
inline QString clearImages() { return QStringLiteral("Clear"); }
inline QString showInFileManager() { return QStringLiteral("Show in File Manager"); }
// One clicked image: "Remove"; any other number keeps the plural noun.
inline QString removeImages(qsizetype count) {
  // Only a count of exactly 1 drops the number, so 0 gives "Remove 0 Images" and 4 gives "Remove 4
  // Images".
  return count == 1 ? QStringLiteral("Remove") : QStringLiteral("Remove %1 Images").arg(count);
}

// A row of the sidebar.
inline QString tracing() { return QStringLiteral("Tracing…"); }
// The pixel size, plain digits without grouping: "4000 × 3000".
inline QString pixelSize(int width, int height) {
  // Two chained arg calls: the first fills %1 with the width, which leaves %2 as the lowest marker
  // for the height; 4000 and 3000 give "4000 × 3000".
  return QStringLiteral("%1 × %2").arg(width).arg(height);
}
inline QString traceNeedsAttention(const QString& matchText, const QString& helpText) {
  // Joined with + instead of arg, so neither part is scanned for markers; "96% match" and "Try a
  // lower threshold." give "Trace needs attention, 96% match. Try a lower threshold.".
  return QStringLiteral("Trace needs attention, ") + matchText + QStringLiteral(". ") + helpText;
}
inline QString usesItsOwnSettings() { return QStringLiteral("Uses its own settings"); }
inline QString customSettings() { return QStringLiteral("Custom settings"); }
inline QString traceFailed(const QString& reason) {
  // `reason` is appended after the colon and space through concatenation, so percent signs in it
  // are kept as written.
  return QStringLiteral("Trace failed: ") + reason;
}

// The selection grid.
inline QString selectedImagesTitle(qsizetype count) {
  // arg prints the count in plain digits, so 3 gives "3 Images".
  return QStringLiteral("%1 Images").arg(count);
}
// `name` follows "Show " unchanged, so "logo.png" gives "Show logo.png".
inline QString showImage(const QString& name) { return QStringLiteral("Show ") + name; }
inline QString removeSelected() { return QStringLiteral("Remove"); }

// Copy, export and drag, named by the default format's names.
inline QString copyLabel(const QString& clipboardName) {
  // Concatenation keeps `clipboardName` verbatim, so "SVG" gives "Copy SVG".
  return QStringLiteral("Copy ") + clipboardName;
}
inline QString copyAs(const QString& displayName) {
  return QStringLiteral("Copy as ") + displayName;
}
inline QString copyAsDataURI() { return QStringLiteral("Copy as Data URI"); }
inline QString copyHelp() {
  return QStringLiteral("Copy in the default format, or pick another from the menu");
}
// One image: "Export SVG…"; any other number: "Export 3 Files…".
inline QString exportLabel(qsizetype count, const QString& shortName) {
  // With one image the format's short name and an ellipsis are used and the count is not shown;
  // with any other count `shortName` is ignored, so (1, "SVG") gives "Export SVG…" and (3, "SVG")
  // gives "Export 3 Files…".
  if (count == 1) return QStringLiteral("Export ") + shortName + QStringLiteral("…");
  return QStringLiteral("Export %1 Files…").arg(count);
}
inline QString exportAs(const QString& displayName) {
  // `displayName` sits between the prefix and the ellipsis, so "PDF" gives "Export as PDF…".
  return QStringLiteral("Export as ") + displayName + QStringLiteral("…");
}
// An image set is always written into a folder, never offered in the save dialog.
inline QString exportAsImageSetInto() { return QStringLiteral("Export as Xcode Image Set into…"); }
inline QString exportHelp() {
  return QStringLiteral("Export in the default format, or pick another from the menu");
}
inline QString dragLabel(const QString& shortName) { return QStringLiteral("Drag ") + shortName; }
inline QString dragHelp(const QString& displayName) {
  // `displayName` sits between two literals, so "SVG" makes the sentence end in "to drop the SVG
  // file".
  return QStringLiteral("Drag into File Manager, Figma or Xcode to drop the ") + displayName +
         QStringLiteral(" file");
}
inline QString dragAccessibleName(const QString& displayName) {
  // A spoken name for the drag control; "SVG" gives "Drag out as SVG".
  return QStringLiteral("Drag out as ") + displayName;
}

// ===== end of Image list =====

// ===== Detail view, displayed SVG text, code view =====

// The window's title while one image is shown: its name, then its file name.
inline QString detailWindowTitle(const QString& name, const QString& fileName) {
  // U+2014 is an em dash with a space on each side, so ("Logo", "logo.png") gives "Logo —
  // logo.png".
  return name + QStringLiteral(" \u2014 ") + fileName;
}
inline QString pastedImageSubtitle() { return QStringLiteral("Pasted image"); }

// Pane titles and captions.
inline QString originalPaneTitle() { return QStringLiteral("Original"); }
inline QString tracedPaneTitle() { return QStringLiteral("Traced"); }
inline QString overlayPaneTitle() { return QStringLiteral("Overlay"); }
inline QString overlayPaneSubtitle() { return QStringLiteral("SVG over original"); }
inline QString differencePaneTitle() { return QStringLiteral("Difference"); }
inline QString differencePaneSubtitle() {
  return QStringLiteral("Red marks pixels the SVG misses or adds");
}
// "PNG · 512×256"; `format` is the upper-cased extension.
inline QString originalPaneSubtitle(const QString& format, int width, int height) {
  // QString::number prints without digit grouping. The middle dot has a space on each side and the
  // multiplication sign has none, so ("JPG", 4000, 3000) traces to "JPG · 4000×3000".
  return format + QStringLiteral(" \u00B7 ") + QString::number(width) + QStringLiteral("\u00D7") +
         QString::number(height);
}
// Stands in for the format of a pasted image or a file without extension.
inline QString bitmapFormatName() { return QStringLiteral("Bitmap"); }
// Two overloads share this name: this one, with no argument, is the bare format name, and the one
// below adds a size after a middle dot.
inline QString svgSubtitle() { return QStringLiteral("SVG"); }
// "SVG · 12.4 KB".
inline QString svgSubtitle(const QString& byteSize) {
  return QStringLiteral("SVG \u00B7 ") + byteSize;
}

// Sizes and counts of the displayed SVG text; counts in plain digits.
inline QString bytesText(qint64 count) { return QString::number(count) + QStringLiteral(" B"); }
inline QString kilobytesText(const QString& number) { return number + QStringLiteral(" KB"); }
// QString::number gives plain digits, so 5 gives "5 colors".
inline QString colorsPart(qsizetype count) {
  return QString::number(count) + QStringLiteral(" colors");
}
inline QString shapesPart(qsizetype count) {
  // Singular only for exactly 1: 1 gives "1 shape" and 0 gives "0 shapes".
  return QString::number(count) + (count == 1 ? QStringLiteral(" shape") : QStringLiteral(" shapes"));
}
inline QString nodesPart(qsizetype count) {
  // Same rule as shapesPart: 1 gives "1 node" and 240 gives "240 nodes".
  return QString::number(count) + (count == 1 ? QStringLiteral(" node") : QStringLiteral(" nodes"));
}
// Placed between parts, so "5 colors", this separator and "12 shapes" read "5 colors · 12 shapes".
inline QString detailPartSeparator() { return QStringLiteral(" \u00B7 "); }

// Bottom bar.
inline QString tracingInProgress() { return QStringLiteral("Tracing\u2026"); }
inline QString overlayOpacityLabel() { return QStringLiteral("SVG opacity"); }
inline QString overlayOpacityMinimumHelp() { return QStringLiteral("Original"); }
inline QString overlayOpacityMaximumHelp() { return QStringLiteral("SVG"); }
// `percent` is printed with QString::number and followed directly by the percent sign, so 60 gives
// "SVG opacity: 60%".
inline QString overlayOpacityHelp(int percent) {
  return QStringLiteral("SVG opacity: ") + QString::number(percent) + QStringLiteral("%");
}
inline QString viewCodeTitle() { return QStringLiteral("View Code"); }
// `keys`: the View menu command's key combination as the platform prints it.
inline QString viewCodeHelp(const QString& keys) {
  // `keys` fills the one marker, so "Ctrl+U" gives "View the SVG code (Ctrl+U)".
  return QStringLiteral("View the SVG code (%1)").arg(keys);
}

// A trace that gave no result, in place of the trace.
inline QString traceFailedTitle() { return QStringLiteral("This image could not be traced"); }

// ===== end of Detail view =====

// ===== Inspector: settings scope, presets, setting controls, layers =====

namespace inspector {

// The scope header and its two actions (the action names name undo steps).
inline QString customSettingsLabel() { return QStringLiteral("Custom settings for this image"); }
inline QString revertToGlobal() { return QStringLiteral("Revert to Global"); }
inline QString onlyImageUsesTheseSettings(const QString& name) {
  // `name` is the single customized image, so "logo.png" gives "Only logo.png uses these
  // settings.".
  return QStringLiteral("Only ") + name + QStringLiteral(" uses these settings.");
}
inline QString globalSettingsLabel() { return QStringLiteral("Settings for all images"); }
// "1 image ..." and "2 images ...": the noun agrees with the plain-digit count.
inline QString imagesWithCustomSettings(qsizetype count) {
  // Plain digits from QString::number, with the singular only at exactly 1: 0 gives "0 images with
  // custom settings not affected" and 2 gives "2 images with custom settings not affected".
  return QString::number(count) +
         (count == 1 ? QStringLiteral(" image") : QStringLiteral(" images")) +
         QStringLiteral(" with custom settings not affected");
}
inline QString customizeThisImage() { return QStringLiteral("Customize This Image"); }
inline QString giveImageItsOwnSettings(const QString& name) {
  // "logo.png" gives "Give logo.png its own settings, starting from these.".
  return QStringLiteral("Give ") + name + QStringLiteral(" its own settings, starting from these.");
}
// These two name undo steps and differ from the button texts customizeThisImage and
// revertToGlobal, so a change to one wording leaves the other as it is.
inline QString customizeImageAction() { return QStringLiteral("Customize Image"); }
inline QString revertToGlobalAction() { return QStringLiteral("Revert to Global Settings"); }

// The preset row and the reset section.
inline QString preset() { return QStringLiteral("Preset"); }
inline QString customPreset() { return QStringLiteral("Custom"); }
inline QString presetActions() { return QStringLiteral("Preset Actions"); }
inline QString presetActionsHelp() { return QStringLiteral("Save or delete presets"); }
inline QString saveCurrentSettingsAsPreset() {
  return QStringLiteral("Save Current Settings as Preset\u2026");
}
inline QString deletePreset(const QString& name) {
  // The name is wrapped in the curly quotes U+201C and U+201D, so "Icons" gives "Delete “Icons”".
  return QStringLiteral("Delete \u201C") + name + QStringLiteral("\u201D");
}
inline QString resetToDefaults() { return QStringLiteral("Reset to Defaults"); }

// Section titles.
inline QString tracing() { return QStringLiteral("Tracing"); }
inline QString output() { return QStringLiteral("Output"); }
inline QString canvas() { return QStringLiteral("Canvas"); }
inline QString layers() { return QStringLiteral("Layers"); }

// Tracing.
inline QString style() { return QStringLiteral("Style"); }
inline QString smooth() { return QStringLiteral("Smooth"); }
inline QString pixelExact() { return QStringLiteral("Pixel exact"); }
inline QString styleHelp() {
  return QStringLiteral("Pixel exact follows the pixel grid with square corners, for pixel art.");
}
inline QString pixelExactCaption() {
  return QStringLiteral(
      "Pixel exact follows pixel edges. Auto may reduce colors in detailed or large images.");
}
inline QString threshold() { return QStringLiteral("Threshold"); }
inline QString thresholdHelp() {
  return QStringLiteral(
      "Where an edge falls in the soft, anti-aliased pixels. Lower makes shapes bolder.");
}
inline QString corners() { return QStringLiteral("Corners"); }
inline QString cornersHelp() {
  return QStringLiteral(
      "Turns sharper than this stay pointed. Everything else is drawn as a smooth curve.");
}
inline QString precision() { return QStringLiteral("Precision"); }
inline QString precisionHelp() {
  return QStringLiteral(
      "How far curves may stray from the outline. Higher gives fewer nodes and smaller files.");
}
inline QString removeSpecks() { return QStringLiteral("Remove specks"); }
inline QString removeSpecksHelp() {
  return QStringLiteral("Drops tiny shapes and holes smaller than this area.");
}
inline QString colors() { return QStringLiteral("Colors"); }
inline QString colorsHelp() {
  return QStringLiteral("How many flat colors to separate into layers.");
}
inline QString autoColors() { return QStringLiteral("Auto"); }

// Value texts; numbers come in already formatted for the locale.
inline QString off() { return QStringLiteral("Off"); }
// `degrees` is a whole number printed in plain digits, with "> " before it and a degree sign
// after, so 60 gives "> 60°".
inline QString cornerAngleValue(long long degrees) {
  return QStringLiteral("> ") + QString::number(degrees) + QStringLiteral("\u00B0");
}
// `number` is used as given, so "0.5" gives "0.5 px".
inline QString pixels(const QString& number) { return number + QStringLiteral(" px"); }
inline QString squarePixelsBelow(long long area) {
  // Plain digits after "< " with a superscript two on the unit, so 4 gives "< 4 px²".
  return QStringLiteral("< ") + QString::number(area) + QStringLiteral(" px\u00B2");
}
inline QString noPadding() { return QStringLiteral("None"); }
// `inGridUnits` picks the unit: ("2", true) gives "2 units" and ("2", false) gives "2 px".
inline QString paddingValue(const QString& number, bool inGridUnits) {
  return number + (inGridUnits ? QStringLiteral(" units") : QStringLiteral(" px"));
}

// Output.
inline QString fill() { return QStringLiteral("Fill"); }
inline QString fillHelp() { return QStringLiteral("currentColor lets CSS set the icon's color."); }
inline QString originalColors() { return QStringLiteral("Original colors"); }
// Keeps the CSS keyword currentColor in the mixed case CSS spells it with.
inline QString currentColorFill() { return QStringLiteral("currentColor"); }
inline QString customFill() { return QStringLiteral("Custom"); }
inline QString color() { return QStringLiteral("Color"); }
inline QString responsiveSize() { return QStringLiteral("Responsive size"); }
inline QString responsiveSizeHelp() {
  return QStringLiteral("Omit width and height so the SVG scales to its container.");
}
inline QString decimals() { return QStringLiteral("Decimals"); }
inline QString decimalsHelp() {
  return QStringLiteral(
      "Decimal places for coordinates. Fewer makes smaller files; 1 is plenty for most icons.");
}
inline QString optimizePaths() { return QStringLiteral("Optimize paths"); }
inline QString optimizePathsHelp() {
  return QStringLiteral(
      "Relative commands and the shortest numbers: the same shapes in a smaller file.");
}

// Canvas.
inline QString trimToContent() { return QStringLiteral("Trim to content"); }
inline QString trimToContentHelp() {
  return QStringLiteral("Shrink the viewBox to the shapes, dropping empty margins.");
}
inline QString padding() { return QStringLiteral("Padding"); }
inline QString paddingHelp() {
  return QStringLiteral(
      "Space around the content, in source pixels (or grid units when a size is set).");
}
inline QString square() { return QStringLiteral("Square"); }
inline QString squareHelp() {
  return QStringLiteral("Make the viewBox square, centering the content.");
}
inline QString size() { return QStringLiteral("Size"); }
inline QString sizeHelp() {
  return QStringLiteral("Scale the content into a square icon grid, e.g. 24 \u00D7 24.");
}
inline QString originalSize() { return QStringLiteral("Original"); }

// Layers.
inline QString layerColorsFooter() {
  return QStringLiteral("Layer colors apply when Fill is set to Original colors.");
}
// "Restore 1 Deleted Layer", "Restore 3 Deleted Layers".
inline QString restoreDeletedLayers(qsizetype count) {
  // The singular is used only at exactly 1, so 0 gives "Restore 0 Deleted Layers".
  return QStringLiteral("Restore ") + QString::number(count) +
         (count == 1 ? QStringLiteral(" Deleted Layer") : QStringLiteral(" Deleted Layers"));
}
inline QString hideLayerHelp() {
  return QStringLiteral("Hide this layer from the preview and export");
}
inline QString showLayerHelp() { return QStringLiteral("Show this layer"); }
inline QString hideLayerLabel() { return QStringLiteral("Hide layer"); }
inline QString showLayerLabel() { return QStringLiteral("Show layer"); }
inline QString layerColorLabel() { return QStringLiteral("Layer color"); }
inline QString layerNameLabel() { return QStringLiteral("Layer name"); }
inline QString layerNameHelp() { return QStringLiteral("Written to the SVG as this path's id"); }
inline QString deleteLayerHelp() {
  return QStringLiteral("Delete this layer from the preview and export");
}
inline QString deleteLayerLabel() { return QStringLiteral("Delete layer"); }
inline QString resetColor() { return QStringLiteral("Reset Color"); }
inline QString resetName() { return QStringLiteral("Reset Name"); }
// Undo step names of layer edits.
inline QString hideLayerAction() { return QStringLiteral("Hide Layer"); }
inline QString showLayerAction() { return QStringLiteral("Show Layer"); }
inline QString changeLayerColorAction() { return QStringLiteral("Change Layer Color"); }
inline QString renameLayerAction() { return QStringLiteral("Rename Layer"); }
inline QString resetLayerColorAction() { return QStringLiteral("Reset Layer Color"); }
inline QString deleteLayerAction() { return QStringLiteral("Delete Layer"); }

}  // namespace inspector

// ===== end of Inspector =====

// ===== Menu bar and steppers =====

namespace menu {

// Menu titles; "&" marks the key that opens the menu with Alt.
inline QString file() { return QStringLiteral("&File"); }
inline QString edit() { return QStringLiteral("&Edit"); }
inline QString view() { return QStringLiteral("&View"); }
inline QString image() { return QStringLiteral("&Image"); }
inline QString trace() { return QStringLiteral("&Trace"); }
inline QString help() { return QStringLiteral("&Help"); }

// File
inline QString addImages() { return QStringLiteral("Add Images…"); }
inline QString openRecent() { return QStringLiteral("Open Recent"); }
inline QString clearMenu() { return QStringLiteral("Clear Menu"); }
inline QString exportSelection() { return QStringLiteral("Export…"); }
inline QString exportAs() { return QStringLiteral("Export As"); }
inline QString exportAll() { return QStringLiteral("Export All…"); }
inline QString exportAllAs() { return QStringLiteral("Export All As"); }
// `format` fills %1 before the ellipsis, so "PDF" gives "Export as PDF…".
inline QString exportAsFormat(const QString& format) {
  return QStringLiteral("Export as %1…").arg(format);
}
inline QString exportAllAsFormat(const QString& format) {
  // Same form for the whole list: "PNG" gives "Export All as PNG…".
  return QStringLiteral("Export All as %1…").arg(format);
}
inline QString defaultExportFormat() { return QStringLiteral("Default Export Format"); }
inline QString saveNextToOriginals() { return QStringLiteral("Save Next to Originals"); }
inline QString showInFileManager() { return QStringLiteral("Show in File Manager"); }
inline QString closeWindow() { return QStringLiteral("Close Window"); }
// The application name is written into this literal and not taken from appName, so both must
// change together.
inline QString quit() { return QStringLiteral("Quit Sketchloom"); }

// Edit
inline QString undo() { return QStringLiteral("Undo"); }
// `step` is an undo step name such as "Hide Layer", which gives "Undo Hide Layer".
inline QString undoStep(const QString& step) { return QStringLiteral("Undo %1").arg(step); }
inline QString redo() { return QStringLiteral("Redo"); }
// Same form as undoStep: "Rename Layer" gives "Redo Rename Layer".
inline QString redoStep(const QString& step) { return QStringLiteral("Redo %1").arg(step); }
inline QString cut() { return QStringLiteral("Cut"); }
inline QString copy() { return QStringLiteral("Copy"); }
inline QString paste() { return QStringLiteral("Paste"); }
inline QString deleteSelection() { return QStringLiteral("Delete"); }
inline QString selectAll() { return QStringLiteral("Select All"); }
inline QString deselectAll() { return QStringLiteral("Deselect All"); }
inline QString copyOutput() { return QStringLiteral("Copy Output"); }
inline QString copyAs() { return QStringLiteral("Copy As"); }
// "SVG" gives "Copy as SVG"; the bare copyAs above titles the submenu that holds these.
inline QString copyAsFormat(const QString& format) {
  return QStringLiteral("Copy as %1").arg(format);
}
inline QString copyAsDataURI() { return QStringLiteral("Copy as Data URI"); }
inline QString settings() { return QStringLiteral("Settings…"); }

// View
inline QString overlayOpacity() { return QStringLiteral("Overlay Opacity"); }
inline QString increaseOverlayOpacity() { return QStringLiteral("Increase Overlay Opacity"); }
inline QString decreaseOverlayOpacity() { return QStringLiteral("Decrease Overlay Opacity"); }
inline QString resetOverlayOpacity() { return QStringLiteral("Reset Overlay Opacity"); }
inline QString previewBackground() { return QStringLiteral("Preview Background"); }
inline QString pathOutlines() { return QStringLiteral("Path Outlines"); }
inline QString smallSizes() { return QStringLiteral("Small Sizes"); }
inline QString viewSVGCode() { return QStringLiteral("View SVG Code"); }
inline QString zoomIn() { return QStringLiteral("Zoom In"); }
inline QString zoomOut() { return QStringLiteral("Zoom Out"); }
inline QString zoomToFit() { return QStringLiteral("Zoom to Fit"); }
inline QString inspector() { return QStringLiteral("Inspector"); }

// Image
inline QString previousImage() { return QStringLiteral("Previous Image"); }
inline QString nextImage() { return QStringLiteral("Next Image"); }
inline QString customizeThisImage() { return QStringLiteral("Customize This Image"); }
inline QString customizeImageStep() { return QStringLiteral("Customize Image"); }
inline QString revertToGlobalSettings() { return QStringLiteral("Revert to Global Settings"); }
inline QString layers() { return QStringLiteral("Layers"); }
inline QString showLayerStep() { return QStringLiteral("Show Layer"); }
inline QString hideLayerStep() { return QStringLiteral("Hide Layer"); }
inline QString showAllLayers() { return QStringLiteral("Show All Layers"); }
inline QString restoreDeletedLayers() { return QStringLiteral("Restore Deleted Layers"); }
inline QString resetLayerEdits() { return QStringLiteral("Reset Layer Edits"); }
inline QString removeSelectedImages() { return QStringLiteral("Remove Selected Images"); }
inline QString clearAllImages() { return QStringLiteral("Clear All Images"); }

// Trace
inline QString preset() { return QStringLiteral("Preset"); }
inline QString savePreset() { return QStringLiteral("Save Current Settings as Preset…"); }
inline QString deleteCurrentPreset() { return QStringLiteral("Delete Current Preset"); }
inline QString style() { return QStringLiteral("Style"); }
inline QString smooth() { return QStringLiteral("Smooth"); }
inline QString pixelExact() { return QStringLiteral("Pixel Exact"); }
inline QString colors() { return QStringLiteral("Colors"); }
inline QString automaticColors() { return QStringLiteral("Auto"); }
// 1 gives "1 Color" and any other n the plural, so 8 gives "8 Colors"; arg prints n in plain
// digits.
inline QString colorCount(int n) {
  return n == 1 ? QStringLiteral("1 Color") : QStringLiteral("%1 Colors").arg(n);
}
inline QString fill() { return QStringLiteral("Fill"); }
inline QString responsiveSize() { return QStringLiteral("Responsive Size"); }
inline QString decimals() { return QStringLiteral("Decimals"); }
// Singular only at exactly 1, so 0 gives "0 Decimals" and 2 gives "2 Decimals".
inline QString decimalCount(int n) {
  return n == 1 ? QStringLiteral("1 Decimal") : QStringLiteral("%1 Decimals").arg(n);
}
inline QString optimizePaths() { return QStringLiteral("Optimize Paths"); }
inline QString canvas() { return QStringLiteral("Canvas"); }
inline QString trimToContent() { return QStringLiteral("Trim to Content"); }
inline QString squareCanvas() { return QStringLiteral("Square Canvas"); }
inline QString canvasSize() { return QStringLiteral("Canvas Size"); }
inline QString originalSize() { return QStringLiteral("Original Size"); }
inline QString resetSettingsToDefaults() { return QStringLiteral("Reset Settings to Defaults"); }
// Fill rows name values and are shown as they are.
inline QString fillOriginalColors() { return QStringLiteral("Original Colors"); }
// Unlike the title-cased rows around it, this keeps the lower-case CSS keyword.
inline QString fillCurrentColor() { return QStringLiteral("currentColor"); }
inline QString fillCustomColor() { return QStringLiteral("Custom Color"); }

// Setting steppers
inline QString threshold() { return QStringLiteral("Threshold"); }
inline QString increaseThreshold() { return QStringLiteral("Increase Threshold"); }
inline QString decreaseThreshold() { return QStringLiteral("Decrease Threshold"); }
inline QString resetThreshold() { return QStringLiteral("Reset Threshold"); }
inline QString corners() { return QStringLiteral("Corners"); }
inline QString increaseCornerAngle() { return QStringLiteral("Increase Corner Angle"); }
inline QString decreaseCornerAngle() { return QStringLiteral("Decrease Corner Angle"); }
inline QString disableCorners() { return QStringLiteral("Disable Corners"); }
inline QString resetCornerAngle() { return QStringLiteral("Reset Corner Angle"); }
inline QString precision() { return QStringLiteral("Precision"); }
inline QString morePrecise() { return QStringLiteral("More Precise"); }
inline QString fewerNodes() { return QStringLiteral("Fewer Nodes"); }
inline QString resetPrecision() { return QStringLiteral("Reset Precision"); }
inline QString removeSpecks() { return QStringLiteral("Remove Specks"); }
inline QString increaseSpeckRemoval() { return QStringLiteral("Increase Speck Removal"); }
inline QString decreaseSpeckRemoval() { return QStringLiteral("Decrease Speck Removal"); }
inline QString turnOffSpeckRemoval() { return QStringLiteral("Turn Off Speck Removal"); }
inline QString resetSpeckRemoval() { return QStringLiteral("Reset Speck Removal"); }
inline QString padding() { return QStringLiteral("Padding"); }
inline QString increasePadding() { return QStringLiteral("Increase Padding"); }
inline QString decreasePadding() { return QStringLiteral("Decrease Padding"); }
inline QString removePadding() { return QStringLiteral("Remove Padding"); }

// Help: the window-less conversion is the command-line tool here.
inline QString convertFromCommandLine() {
  // The converter's name is written into the literal. It is separate from the program path that
  // settings::convertCommand receives.
  return QStringLiteral("Convert Images with sketchloom-convert…");
}

}  // namespace menu

// ===== end of Menu bar =====

// ===== Settings window =====

namespace settings {

// Repeats the application name inside the literal, like menu::quit, so it is not tied to appName.
inline QString windowTitle() { return QStringLiteral("Sketchloom Settings"); }

inline QString exportSection() { return QStringLiteral("Export"); }
inline QString defaultFormat() { return QStringLiteral("Default format"); }
// `copyOutputKey` is the Copy Output shortcut as the keyboard shows it.
inline QString exportCaption(const QString& copyOutputKey) {
  // The three adjacent literals are joined by the compiler before arg runs, so the single %1 in
  // the first sentence is found and filled with `copyOutputKey`, such as "Ctrl+Shift+C".
  return QStringLiteral(
             "Used by Copy, Export and %1. Their menus can still pick any format for a single use. "
             "Image sets are exported into a folder you choose, such as your Assets.xcassets, and "
             "copy as PDF.")
      .arg(copyOutputKey);
}

inline QString savingSection() { return QStringLiteral("Saving"); }
inline QString saveNextToOriginals() { return QStringLiteral("Save next to the originals"); }
inline QString savingCaption() {
  return QStringLiteral(
      "When off, Sketchloom asks where to save. When on, it asks once for permission to write in "
      "each folder. Pasted images, which have no original, always ask where to save.");
}

inline QString fileNamesSection() { return QStringLiteral("File Names"); }
inline QString prefix() { return QStringLiteral("Prefix"); }
inline QString suffix() { return QStringLiteral("Suffix"); }
inline QString none() { return QStringLiteral("None"); }
inline QString example() { return QStringLiteral("Example"); }

// The file manager action that runs the command-line tool stands in for a
// system-wide conversion action.
inline QString fileManagerSection() { return QStringLiteral("File Manager Action"); }
inline QString fileManagerIntro() {
  return QStringLiteral("Convert images right from your file manager's right-click menu:");
}
inline QString fileManagerSteps() {
  // Three numbered steps joined into one string, each but the last ending in a newline so they
  // show on separate lines; the option and format names are literal text and are not checked
  // against the converter here.
  return QStringLiteral(
      "1. Installed from its package, Sketchloom adds “Convert Images to SVG” to the menu of "
      "file managers that read service menus, such as Dolphin.\n"
      "2. In another file manager, add a custom action for image files named “Convert Images "
      "to SVG” that runs the command below with the selected files in place of IMAGE….\n"
      "3. Add --format pdf, swiftUI, vectorDrawable or react for another format, or --preset "
      "with a name from --list-presets; --output-dir FOLDER collects the files in one folder.");
}
inline QString fileManagerOutro() {
  return QStringLiteral(
      "Then select images in your file manager and choose “Convert Images to SVG”: each file is "
      "written next to its image, with these settings, prefix and suffix.");
}
// `program` is the converter's path; IMAGE is for the user to fill in.
inline QString convertCommand(const QString& program) {
  // `program` fills %1 verbatim and IMAGE… stays literal, so "/usr/bin/sketchloom-convert" gives
  // "/usr/bin/sketchloom-convert --next-to-originals IMAGE…".
  return QStringLiteral("%1 --next-to-originals IMAGE…").arg(program);
}
inline QString copyCommand() { return QStringLiteral("Copy Command"); }

// The application name is again part of the literal here.
inline QString foldersSection() { return QStringLiteral("Folders Sketchloom Can Save In"); }
inline QString forget() { return QStringLiteral("Forget"); }

}  // namespace settings

// ===== end of Settings window =====

}  // namespace sketchloom::text
