/*
 * Implements the tolerant readers and the limit clamps declared with them. Each reader checks the
 * variant's exact type id first, so a bool, a numeric type, a string or a byte array is taken only
 * by the readers that accept it. Text is then parsed by fixed rules rather than by QVariant's own
 * conversions. The side-key helpers keep an unreadable raw value under numbered `.unreadable` keys
 * and reuse one that already holds the same value.
 */
#include "model/StoredValues.h"

#include <cmath>

#include <QLocale>

namespace sketchloom {

namespace {

bool isText(const QVariant& value) { return value.metaType().id() == QMetaType::QString; }

// Only the plain numeric types count; a bool does not, so storedNumber(true) gives nothing even
// though QVariant could convert it.
bool isNumber(const QVariant& value) {
  switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<bool> storedBool(const QVariant& value) {
  if (value.metaType().id() == QMetaType::Bool) return value.toBool();
  if (isNumber(value)) {
    const double number = value.toDouble();
    // Only exactly 0 or 1 becomes a Boolean: 2 or 0.5 gives nothing rather than reading as true.
    if (number == 0 || number == 1) return number == 1;
    return std::nullopt;
  }
  if (!isText(value)) return std::nullopt;
  const QString text = value.toString().trimmed();
  // The text is trimmed first, so " TRUE " reads as true, while "yes", "01" or "2" gives nothing.
  if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
    return true;
  if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
    return false;
  return std::nullopt;
}

std::optional<double> storedNumber(const QVariant& value) {
  double number = 0;
  if (isNumber(value)) {
    number = value.toDouble();
  } else if (isText(value)) {
    bool ok = false;
    // The C locale fixes the decimal point as '.', so "0.6" reads as 0.6 whatever locale the user
    // runs.
    number = QLocale::c().toDouble(value.toString().trimmed(), &ok);
    if (!ok) return std::nullopt;
  } else {
    return std::nullopt;
  }
  // Checked after both paths, so a value that is infinite or NaN gives nothing, whether it was
  // typed or parsed.
  if (!std::isfinite(number)) return std::nullopt;
  return number;
}

std::optional<QString> storedText(const QVariant& value) {
  if (!isText(value)) return std::nullopt;
  return value.toString();
}

std::optional<QByteArray> storedData(const QVariant& value) {
  if (value.metaType().id() == QMetaType::QByteArray) return value.toByteArray();
  if (isText(value)) return value.toString().toUtf8();
  return std::nullopt;
}

TraceOptions withinLimits(TraceOptions options) {
  options.threshold = TraceOptions::thresholdRange.clamp(options.threshold);
  options.cornerAngle = TraceOptions::cornerAngleRange.clamp(options.cornerAngle);
  options.tolerance = TraceOptions::toleranceRange.clamp(options.tolerance);
  options.minArea = TraceOptions::minAreaRange.clamp(options.minArea);
  // An absent colour count stays absent; only a present one is clamped, so 1000000 becomes 8 and 0
  // becomes 1.
  if (options.colorCount) options.colorCount = colorCountRange.clamp(*options.colorCount);
  return options;
}

OutputOptions withinLimits(OutputOptions options) {
  // Each channel is clamped on its own, so (300, −5, 128) becomes (255, 0, 128).
  constexpr ClosedRange<double> channel{0, 255};
  options.customColor =
      RGB{channel.clamp(options.customColor.r), channel.clamp(options.customColor.g),
          channel.clamp(options.customColor.b)};
  options.decimals = OutputOptions::decimalsRange.clamp(options.decimals);
  options.frame.padding = FrameOptions::paddingRange.clamp(options.frame.padding);
  return options;
}

QString unreadableKey(const QString& key, int number) {
  QString side = key + QLatin1String(".unreadable");
  // Number 1 gives the bare side key; from 2 on the number is appended, so ("colors", 3) gives
  // "colors.unreadable.3".
  if (number > 1) side += QLatin1Char('.') + QString::number(number);
  return side;
}

void keepRawValue(QSettings& settings, const QString& key) {
  const QVariant raw = settings.value(key);
  // Walks the side keys from 1 and stops at the first one that is free, storing the raw value
  // there, or at one that already holds an equal value. Keeping the same unreadable value twice
  // therefore adds no second copy.
  for (int number = 1;; ++number) {
    const QString side = unreadableKey(key, number);
    if (!settings.contains(side)) {
      settings.setValue(side, raw);
      return;
    }
    if (settings.value(side) == raw) return;
  }
}

}  // namespace sketchloom
