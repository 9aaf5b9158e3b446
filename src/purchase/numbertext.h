#pragma once

#include <QChar>
#include <QString>

class Decimal;

// The text to number conversion of amounts: blanks, one sign, digits with at most one decimal
// separator, an optional exponent of at most 4999, blanks. Returns the value correctly rounded to
// an 80-bit extended number; a value too small for it becomes 0. Throws ConversionError for any
// other text, and for one whose digits (as one whole number) or value reach the extended limit.
// Linear in the text's length.
long double textToFloat(const QString& text, QChar separator);

// The general number format: at most 15 significant digits, rounded half away from zero; fixed
// notation for decimal exponents -3..15, otherwise d[.ddd]E[-]x. No thousands separator.
QString formatGeneral(const Decimal& value, QChar separator);
// A double at its exact binary value.
QString formatGeneral(double value, QChar separator);

// The value a double shows in the general number format: its exact value rounded to 15 significant
// digits. Money is computed from this, so the receipt's figures agree with what it shows.
Decimal shownValue(double value);
