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

#include "sketchloom/Options.h"

namespace sketchloom {

// A Boolean, or the text "true"/"false" (any case) or "1"/"0".
std::optional<bool> storedBool(const QVariant& value);

// A finite number, or text that is one in the C locale.
std::optional<double> storedNumber(const QVariant& value);

// Text; a list (what INI makes of unquoted commas) is not text.
std::optional<QString> storedText(const QVariant& value);

// Bytes, or text taken as its UTF-8 bytes.
std::optional<QByteArray> storedData(const QVariant& value);

// The colour counts the inspector and the Trace menu offer.
inline constexpr ClosedRange<int> colorCountRange{1, 8};
// The overlay's opacity, as its slider and menu steps keep it.
inline constexpr ClosedRange<double> overlayOpacityRange{0, 1};

// Options read from the store, kept within the limits the controls keep to: a
// hand-edited or damaged file may hold any number, and a speck area of −9e18
// or a colour count of a million would otherwise reach the controls and the
// tracer as they stand. A colour's channels stay within 0...255.
TraceOptions withinLimits(TraceOptions options);
OutputOptions withinLimits(OutputOptions options);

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
