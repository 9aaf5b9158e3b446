// The amount conversion and the general number format, held against an independent reading.
//
// Input: the first byte picks the decimal separator, the rest is the text (UTF-8). Properties:
// - the conversion accepts exactly the texts of the accepted form whose digits and value stay below
//   the extended limit; it refuses every other text with ConversionError (nothing else is thrown),
//   whose text is the whole input and whose message holds it as data;
// - an accepted value is the extended number nearest to the text's exact value (0 when too small);
// - the general number format of a double (the converted one, and one taken from the input's
//   bytes) and of the text's exact value has its own shape, at most 15 significant digits, fixed
//   notation exactly from 0.0001 up to below 10^15, and reads back as the 15-digit value it shows.
#include "fuzzcheck.h"
#include "numberreading.h"
#include "purchase/decimal.h"
#include "purchase/failure.h"
#include "purchase/numbertext.h"

#include <QString>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>

namespace {

const QChar kSeparators[] = {QLatin1Char(','), QLatin1Char('.'), QChar(0x066B)};

// The least value that rounds to infinity as an extended number: the largest one plus half of
// its last place.
const Decimal& extendedLimit() {
    static const Decimal limit =
        Decimal::fromLongDouble(LDBL_MAX) + Decimal::fromLongDouble(std::ldexp(1.0L, 16319));
    return limit;
}

Decimal distance(const Decimal& a, const Decimal& b) {
    return a > b ? a - b : b - a;
}

Decimal absolute(const Decimal& a) {
    return a.sign() < 0 ? Decimal() - a : a;
}

Decimal powerOfTen(long n) {
    return Decimal(mpz_class(1), n);
}

// Returns the accepted value.
std::optional<long double> checkConversion(const QString& text, QChar separator,
                                           const NumberReading& reading) {
    long double value = 0;
    bool accepted = true;
    try {
        value = textToFloat(text, separator);
    } catch (const ConversionError& e) {
        accepted = false;
        fuzzCheck(e.text() == text, "a refusal carries the whole text");
        fuzzCheck(e.message() == QLatin1Char('\'') + text +
                                     QLatin1String("' is not a valid floating point value"),
                  "a refusal's message holds the text as data", e.message());
    }
    if (!reading.wellFormed) {
        fuzzCheck(!accepted, "a text not of the accepted form is refused", text);
        return std::nullopt;
    }
    if (reading.digitCount == 0) {
        fuzzCheck(accepted && value == 0, "a text without a non-zero digit is 0", text);
        return value;
    }
    // Beyond the extended limit: too many digits, or a value at or above it.
    bool beyond = reading.digitCount > 4933 || reading.magnitude > 4933;
    if (!beyond && reading.digitCount == 4933) {
        const Decimal& digits = Decimal(absolute(*reading.exact).unscaled(), 0);
        beyond = digits >= extendedLimit();
    }
    if (!beyond && reading.magnitude == 4933)
        beyond = absolute(*reading.exact) >= extendedLimit();
    fuzzCheck(accepted == !beyond,
              accepted ? "a text beyond the limit is refused"
                       : "a well-formed text within the limit is accepted",
              text);
    if (!accepted)
        return std::nullopt;
    fuzzCheck(std::isfinite(value), "an accepted value is finite");
    if (value != 0)
        fuzzCheck(std::signbit(value) == reading.negative, "the sign is the text's sign", text);

    const long double magnitude = std::fabs(value);
    if (reading.magnitude < -4951) {
        // Below half the least extended number.
        fuzzCheck(magnitude == 0, "a value too small becomes 0", text);
        return value;
    }
    // Nearest: no neighbouring extended number is closer to the exact value.
    const Decimal exact = absolute(*reading.exact);
    const Decimal error = distance(exact, Decimal::fromLongDouble(magnitude));
    const long double above = std::nextafter(magnitude, HUGE_VALL);
    if (std::isfinite(above))
        fuzzCheck(error <= distance(exact, Decimal::fromLongDouble(above)),
                  "no larger extended number is nearer", text);
    if (magnitude > 0)
        fuzzCheck(error <=
                      distance(exact, Decimal::fromLongDouble(std::nextafter(magnitude, 0.0L))),
                  "no smaller extended number is nearer", text);
    return value;
}

// The decimal exponent x of a non-zero value written as 0.d1d2... x 10^x.
long leadingExponent(const Decimal& value) {
    return static_cast<long>(mpz_class(abs(value.unscaled())).get_str().size()) + value.exponent();
}

// The shown text of an exact value: its shape, at most 15 significant digits, the nearest such
// value (a tie away from zero), the notation by size. Returns the value shown.
Decimal checkShownText(const QString& shown, const Decimal& exact, QChar separator) {
    fuzzCheck(hasGeneralShape(shown, separator), "the general format has its own shape", shown);
    // The exponent of an exact value may lie beyond what the conversion takes: read it apart.
    const qsizetype e = shown.indexOf(QLatin1Char('E'));
    const NumberReading reading = readNumber(shown.left(e), separator);
    fuzzCheck(reading.wellFormed && reading.exact.has_value(), "a shown number is a number", shown);
    fuzzCheck(reading.digitCount <= 15, "at most 15 significant digits are shown", shown);
    const Decimal value =
        e < 0 ? *reading.exact : *reading.exact * powerOfTen(shown.mid(e + 1).toLong());
    if (exact.sign() == 0) {
        fuzzCheck(shown == QStringLiteral("0"), "zero is shown as 0", shown);
        return value;
    }
    // Within half a unit of the 15th digit; on a tie, the larger in size.
    const Decimal unit = powerOfTen(leadingExponent(exact) - 15);
    const Decimal twiceError = distance(exact, value) * Decimal(2);
    fuzzCheck(twiceError <= unit, "the shown value is the nearest of 15 digits", shown);
    if (twiceError == unit)
        fuzzCheck(absolute(value) > absolute(exact), "a tie rounds away from zero", shown);
    const Decimal size = absolute(value);
    const bool fixed = value.sign() == 0 || (size >= powerOfTen(-4) && size < powerOfTen(15));
    fuzzCheck(fixed == !shown.contains(QLatin1Char('E')),
              "fixed notation exactly from 0.0001 to below 10^15", shown);
    return value;
}

void checkFormat(double value, QChar separator) {
    if (!std::isfinite(value))
        return;
    const QString shown = formatGeneral(value, separator);
    const Decimal shownAs = checkShownText(shown, Decimal::fromDouble(value), separator);
    // Money is settled from this value; it must be the one the receipt shows.
    fuzzCheck(shownValue(value) == shownAs, "shownValue is the value shown", shown);
    // Read back through the conversion: the same 15 digits.
    const long double back = textToFloat(shown, separator);
    fuzzCheck(Decimal::fromLongDouble(back).roundedToSignificant(15) == shownAs,
              "a shown number reads back as the value it came from", shown);
}

void checkFormatOfExact(const Decimal& value, QChar separator) {
    checkShownText(formatGeneral(value, separator), value, separator);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const QChar separator = kSeparators[data[0] % std::size(kSeparators)];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1),
                                           static_cast<qsizetype>(size - 1));

    const NumberReading reading = readNumber(text, separator);
    const std::optional<long double> value = checkConversion(text, separator, reading);
    if (reading.exact)
        checkFormatOfExact(*reading.exact, separator);
    // Beyond the largest double the value becomes infinite (IEEE), which is not formatted.
    if (value)
        checkFormat(static_cast<double>(*value), separator);
    if (size >= 1 + sizeof(double)) {
        double raw = 0;
        std::memcpy(&raw, data + 1, sizeof raw);
        checkFormat(raw, separator);
    }
    return 0;
}
