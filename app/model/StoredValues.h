#pragma once

// Tolerant readers of values kept in the settings store. A value may have been
// written by this program or by hand, and from a fresh process an INI scalar
// always comes back as text ("true", "0.6"), so each reader accepts the typed
// value and its textual form and gives nothing for anything else.

#include <optional>

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>

namespace sketchloom {

// A Boolean, or the text "true"/"false" (any case) or "1"/"0".
std::optional<bool> storedBool(const QVariant& value);

// A finite number, or text that is one in the C locale.
std::optional<double> storedNumber(const QVariant& value);

// Text; a list (what INI makes of unquoted commas) is not text.
std::optional<QString> storedText(const QVariant& value);

// Bytes, or text taken as its UTF-8 bytes.
std::optional<QByteArray> storedData(const QVariant& value);

// The side key under which an unreadable stored list is kept:
// "<key>.unreadable", then "<key>.unreadable.2", ... when that holds another
// value already.
QString unreadableKey(const QString& key, int number = 1);

// Before a list is written over a stored value it could not read, the raw
// value is copied to the first side key that is free or already holds it, so
// a write never destroys what the user saved. `readable` tells whether the
// stored value decodes.
template <class Readable>
void keepUnreadable(QSettings& settings, const QString& key, Readable readable);

void keepRawValue(QSettings& settings, const QString& key);

template <class Readable>
void keepUnreadable(QSettings& settings, const QString& key, Readable readable) {
  const QVariant raw = settings.value(key);
  if (raw.isValid() && !readable(raw)) keepRawValue(settings, key);
}

}  // namespace sketchloom
