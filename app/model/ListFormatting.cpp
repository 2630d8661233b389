/*
 * Joins names with the default locale's list rules, falling back to US English when that locale is
 * C.
 */
#include "model/ListFormatting.h"

#include <QLocale>

namespace sketchloom {

QString joinedAsList(const QStringList& items) {
  QLocale locale;
  if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
  return locale.createSeparatedList(items);
}

}  // namespace sketchloom
