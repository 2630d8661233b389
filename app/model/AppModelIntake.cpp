// Every road by which image files come in (drop, the image picker, files
// named on the command line, pasted file URLs, "Open Recent") ends here:
// which files count as images, how a folder is expanded, and one addition
// from the handed files to the new images in the list.

#include <algorithm>

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "export/FilePaths.h"
#include "model/AppModel.h"
#include "model/ImageDecoder.h"
#include "model/ListFormatting.h"
#include "model/StandardTraceEngine.h"
#include "model/TraceItem.h"
#include "model/TraceWorkLimiter.h"

namespace sketchloom {

namespace {

// The extension of a file name: what follows its last dot, unless that dot
// starts the name (".png" is a hidden file without an extension).
QString pathExtension(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  if (dot <= 0) return QString();
  return fileName.mid(dot + 1);
}

// The image name of a file: its name without the extension.
QString deletingPathExtension(const QString& fileName) {
  const QString extension = pathExtension(fileName);
  if (extension.isEmpty()) return fileName;
  return fileName.left(fileName.size() - extension.size() - 1);
}

const QSet<QString>& readableExtensions() {
  // Asked for every file of every folder: built once per run.
  static const QSet<QString> extensions = [] {
    const QStringList suffixes = ImageDecoder::readableSuffixes();
    return QSet<QString>(suffixes.cbegin(), suffixes.cend());
  }();
  return extensions;
}

// File-manager order: case-insensitive, digits compared as numbers
// (a2 before a10), in the user's language. The C locale (no LANG, as on
// build machines) has no collation rules and ignores numeric mode, so it
// sorts as US English does.
QCollator fileNameCollator() {
  QLocale locale;
  if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
  QCollator collator(locale);
  collator.setNumericMode(true);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  return collator;
}

QString pathOf(const QUrl& url) {
  const QString local = url.toLocalFile();
  return local.isEmpty() ? QString() : standardizedPath(local);
}

}  // namespace

std::shared_ptr<const TraceEngine> AppModel::traceEngine() const {
  return traceEngine_ ? traceEngine_ : StandardTraceEngine::shared();
}

void AppModel::setTraceEngine(std::shared_ptr<const TraceEngine> engine,
                              TraceWorkLimiter* limiter) {
  traceEngine_ = std::move(engine);
  traceLimiter_ = limiter;
}

bool AppModel::isSupportedImage(const QString& path) {
  const QString extension = pathExtension(lastPathComponent(path)).toLower();
  return !extension.isEmpty() && readableExtensions().contains(extension);
}

QList<QUrl> AppModel::imageURLs(const QUrl& url) {
  const QString path = url.toLocalFile();
  if (path.isEmpty()) return {};
  if (!QFileInfo(path).isDir()) {
    if (isSupportedImage(path)) return {url};
    return {};
  }

  // One level only, and by name alone: a subfolder called sub.png is handed
  // on as a file and reported when it cannot be read. Hidden entries are left
  // out; System lets FIFOs and broken links through, to be reported too.
  const QDir folder(path);
  QStringList names = folder.entryList(
      QDir::Dirs | QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
  names.removeIf([](const QString& name) { return !isSupportedImage(name); });

  const QCollator collator = fileNameCollator();
  std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
    const int order = collator.compare(a, b);
    // Names equal but for case: a fixed order all the same.
    return order != 0 ? order < 0 : a < b;
  });

  QList<QUrl> urls;
  urls.reserve(names.size());
  for (const QString& name : names) urls.append(QUrl::fromLocalFile(folder.filePath(name)));
  return urls;
}

AppModel::ItemPointer AppModel::loadImage(const QUrl& url) const {
  const QString path = url.toLocalFile();
  if (path.isEmpty()) return nullptr;
  // Regular files only: a FIFO or device with an image's name is never
  // opened, so it cannot hang the window.
  std::optional<DecodedImage> decoded = ImageDecoder::decodeFile(path);
  if (!decoded) return nullptr;
  return std::make_shared<TraceItem>(
      std::move(*decoded), deletingPathExtension(lastPathComponent(path)), url, traceEngine(),
      traceLimiter_ ? *traceLimiter_ : TraceWorkLimiter::shared());
}

void AppModel::addImages(const QList<QUrl>& urls) {
  QList<QUrl> candidates;
  for (const QUrl& url : urls) candidates.append(imageURLs(url));

  QSet<QString> knownPaths;
  for (const ItemPointer& item : items_)
    if (item->url()) knownPaths.insert(pathOf(*item->url()));

  ItemList newItems;
  QStringList failedNames;
  for (const QUrl& candidate : candidates) {
    // Entered before decoding, so a file handed twice is decoded once and,
    // when unreadable, reported once.
    const QString path = pathOf(candidate);
    if (knownPaths.contains(path)) continue;
    knownPaths.insert(path);
    if (ItemPointer item = loadImage(candidate))
      newItems.push_back(std::move(item));
    else
      failedNames.append(lastPathComponent(candidate.toLocalFile()));
  }

  QStringList recentFiles;
  for (const ItemPointer& item : newItems) recentFiles.append(item->url()->toLocalFile());
  const QString actionName =
      newItems.size() == 1 ? QStringLiteral("Add Image") : QStringLiteral("Add Images");
  insertItems(std::move(newItems), actionName);

  recentImages_->add(recentFiles);

  if (!failedNames.isEmpty())
    setAlertMessage(QStringLiteral("Couldn't read ") + joinedAsList(failedNames) +
                    QStringLiteral("."));
}

void AppModel::openRecent(const QString& path, const QByteArray& bookmark) {
  for (const ItemPointer& item : items_) {
    if (item->url() && pathOf(*item->url()) == path) {
      setSelection({item->id()});
      return;
    }
  }
  const std::optional<QString> resolved = recentImages_->resolve(path, bookmark);
  if (!resolved) {
    setAlertMessage(QStringLiteral("\u201c") + lastPathComponent(path) +
                    QStringLiteral("\u201d can't be found. It may have been moved or deleted."));
    return;
  }
  addImages({QUrl::fromLocalFile(*resolved)});
}

}  // namespace sketchloom
