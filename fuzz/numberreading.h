#pragma once

#include "purchase/decimal.h"

#include <QChar>
#include <QString>

#include <optional>

// A second, independent reading of a number text, by regular expressions rather than by the
// conversion's own scanner: whether the text has the accepted form, and the exact decimal value it
// stands for. The fuzz targets hold the conversion and the general number format against it.
struct NumberReading {
    bool wellFormed = false; // blanks, sign, digits, separator, exponent of at most 4999, blanks
    bool negative = false;
    long long digitCount = 0; // the digits as one whole number, leading zeros dropped
    // The decimal exponent x of the value written as 0.d1d2... x 10^x (when digitCount > 0).
    long long magnitude = 0;
    // The exact value with its sign, kept while the digits stay few enough to compare (at most
    // 4934).
    std::optional<Decimal> exact;
};

NumberReading readNumber(const QString& text, QChar separator);

// Whether the text is in the general number format's own shape: no blanks or "+", no leading or
// trailing zeros, no "-0", and an exponent only as "E" with a non-zero value.
bool hasGeneralShape(const QString& text, QChar separator);
