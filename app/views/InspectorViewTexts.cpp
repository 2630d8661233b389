// The value texts of the slider rows. Numbers are written for the user's
// locale by ICU, which also knows where a locale puts its percent sign and
// rounds halves to even as the platform's formatters do.

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include <QLocale>

#include "views/InspectorView.h"
#include "views/UiText.h"

namespace sketchloom {

namespace ui = sketchloom::text::inspector;

namespace {

enum class Style { decimal, percent };

// The locale of the window; the C locale, which has no number rules of its
// own, reads as US English.
icu::Locale currentLocale() {
  QLocale locale;
  if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
  return icu::Locale(locale.name().toStdString().c_str());
}

QString formatted(double value, Style style, int minFraction, int maxFraction) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = currentLocale();
  std::unique_ptr<icu::NumberFormat> format(
      style == Style::percent ? icu::NumberFormat::createPercentInstance(locale, status)
                              : icu::NumberFormat::createInstance(locale, status));
  if (U_FAILURE(status) || !format) {
    const double shown = style == Style::percent ? value * 100 : value;
    QString number = QString::number(shown, 'f', maxFraction);
    return style == Style::percent ? number + QLatin1Char('%') : number;
  }
  format->setMinimumFractionDigits(minFraction);
  format->setMaximumFractionDigits(maxFraction);
  format->setGroupingUsed(false);
  icu::UnicodeString result;
  format->format(value, result);
  return QString(reinterpret_cast<const QChar*>(result.getBuffer()), result.length());
}

// The integer part toward zero; a value beyond any integer text shows as
// the nearest one that has a text.
long long integerPart(double value) {
  if (std::isnan(value)) return 0;
  constexpr double limit = 9.0e18;
  return static_cast<long long>(std::trunc(std::clamp(value, -limit, limit)));
}

}  // namespace

QString InspectorView::thresholdText(double value) {
  return formatted(value, Style::percent, 0, 0);
}

QString InspectorView::cornerAngleText(double value) {
  if (value >= 180) return ui::off();
  return ui::cornerAngleValue(integerPart(value));
}

QString InspectorView::toleranceText(double value) {
  return ui::pixels(formatted(value, Style::decimal, 2, 2));
}

QString InspectorView::minAreaText(double value) {
  if (value == 0) return ui::off();
  return ui::squarePixelsBelow(integerPart(value));
}

QString InspectorView::paddingText(double value, bool inGridUnits) {
  if (value == 0) return ui::noPadding();
  return ui::paddingValue(formatted(value, Style::decimal, 0, 1), inGridUnits);
}

}  // namespace sketchloom
