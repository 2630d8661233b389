#include "views/Icons.h"

namespace sketchloom {

QIcon symbolIcon(const QString& symbolName) { return QIcon::fromTheme(symbolName); }

}  // namespace sketchloom
