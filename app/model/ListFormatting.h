#pragma once

// Names joined for a message the way the user's language lists them ("Icons
// and Logos", "a, b, and c").

#include <QStringList>

namespace sketchloom {

// The items as a list with the locale's conjunction "and", each item kept,
// duplicates included. The C locale, which has no list rules of its own,
// speaks US English.
QString joinedAsList(const QStringList& items);

}  // namespace sketchloom
