/*
 * Turns a number text into its sign, digit count, magnitude and exact decimal value, and
 * separately tests whether a text has the general format's shape. Both paths match the whole text
 * against a regular expression built for the given separator and kept in a static map. Reading
 * then takes the captured groups apart: the exponent first, since it can still refuse the text,
 * then the digits.
 */
#include "numberreading.h"

#include <QRegularExpression>

#include <map>

namespace {

// Digits past this count are still counted but not stored, which bounds the big integer built from
// a long text.
constexpr long long kKeptDigits = 4934;

// Groups: 1 sign, 2 whole digits, 3 fraction, 4 exponent sign, 5 exponent digits. The lookahead
// refuses a bare sign or "E5", yet a lone separator passes and reads as zero.
const QRegularExpression& numberPattern(QChar separator) {
    // One pattern per separator, compiled once.
    static std::map<char16_t, QRegularExpression> patterns;
    auto found = patterns.find(separator.unicode());
    if (found == patterns.end()) {
        const QString sep = QRegularExpression::escape(QString(separator));
        // Each part's characters differ from the next part's, so the match never backtracks.
        const QString pattern = QStringLiteral("\\A *([+-]?)(?=[0-9]|%1)([0-9]*)(?:%1([0-9]*))?"
                                               "(?:[eE]([+-]?)([0-9]*))? *\\z")
                                    .arg(sep);
        found = patterns.emplace(separator.unicode(), QRegularExpression(pattern)).first;
    }
    return found->second;
}

const QRegularExpression& generalPattern(QChar separator) {
    static std::map<char16_t, QRegularExpression> patterns;
    auto found = patterns.find(separator.unicode());
    if (found == patterns.end()) {
        const QString sep = QRegularExpression::escape(QString(separator));
        // A fraction must end in a non-zero digit, and the "E" form has one non-zero digit before
        // the separator: with a comma, "1,5E15" matches, "1,50" and "15E3" do not.
        const QString pattern = QStringLiteral("\\A(?:0|-?(?:0|[1-9][0-9]*)(?:%1[0-9]*[1-9])?"
                                               "|-?[1-9](?:%1[0-9]*[1-9])?E-?[1-9][0-9]*)\\z")
                                    .arg(sep);
        found = patterns.emplace(separator.unicode(), QRegularExpression(pattern)).first;
    }
    return found->second;
}

} // namespace

NumberReading readNumber(const QString& text, QChar separator) {
    NumberReading reading;
    const QRegularExpressionMatch match = numberPattern(separator).match(text);
    if (!match.hasMatch())
        return reading;

    // Exponent: leading zeros allowed, value at most 4999.
    QStringView exponentDigits = match.capturedView(5);
    while (exponentDigits.startsWith(u'0'))
        exponentDigits = exponentDigits.mid(1);
    // The length test comes first, so toInt() sees four digits at most and cannot overflow. An "E"
    // without digits counts as exponent 0.
    if (exponentDigits.size() > 4 || (!exponentDigits.isEmpty() && exponentDigits.toInt() > 4999))
        return reading;
    long long exponent = exponentDigits.isEmpty() ? 0 : exponentDigits.toInt();
    if (match.capturedView(4) == u"-")
        exponent = -exponent;

    reading.wellFormed = true;
    reading.negative = match.capturedView(1) == u"-";
    const QStringView whole = match.capturedView(2);
    const QStringView fraction = match.capturedView(3);
    std::string kept;
    for (const QStringView part : {whole, fraction}) {
        for (const QChar c : part) {
            // Leading zeros must not reach the mpz_class constructor, which would take a leading 0
            // as octal.
            if (reading.digitCount == 0 && c == u'0')
                continue;
            if (++reading.digitCount <= kKeptDigits)
                kept.push_back(static_cast<char>(c.unicode()));
        }
    }
    // value = digits x 10^(exponent - fraction length)
    const long long scale = exponent - fraction.size();
    // With a comma, "12,50E3" gives digits 1250, scale 3 - 2 = 1 and magnitude 4 + 1 = 5, that is
    // 0.1250 x 10^5.
    reading.magnitude = reading.digitCount + scale;
    // With too many digits exact stays empty, while digitCount and magnitude still hold.
    if (reading.digitCount == 0)
        reading.exact = Decimal();
    else if (reading.digitCount <= kKeptDigits)
        reading.exact = Decimal(reading.negative ? mpz_class(-mpz_class(kept)) : mpz_class(kept),
                                static_cast<long>(scale));
    return reading;
}

bool hasGeneralShape(const QString& text, QChar separator) {
    return generalPattern(separator).match(text).hasMatch();
}
