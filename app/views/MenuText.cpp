#include "views/MenuText.h"

#include <QApplication>
#include <QFontMetrics>

namespace sketchloom {

namespace {

// About forty characters of the menu font: room for any name chosen by hand.
constexpr int widestNameInCharacters = 40;

}  // namespace

QString elidedName(const QString& name) {
  const QFontMetrics metrics(QApplication::font("QMenu"));
  return metrics.elidedText(name, Qt::ElideMiddle,
                            metrics.averageCharWidth() * widestNameInCharacters);
}

QString menuText(const QString& name) {
  // Shortened first: cutting after doubling could split a doubled "&".
  return elidedName(name).replace(QLatin1Char('&'), QLatin1String("&&"));
}

}  // namespace sketchloom
