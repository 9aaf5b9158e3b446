#include "purchase/numbertext.h"

#include "purchase/decimal.h"
#include "purchase/failure.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr int kShownDigits = 15;
constexpr long kMaxExponent = 4999;
// The whole-number reading of the digits must stay below the largest extended value,
// about 1.19e4932: 4933 digits at most, and then compared by value.
constexpr long long kMaxSignificantDigits = 4933;

bool isDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The digits of the number with the leading zeros dropped; only as many are kept as can still be
// accepted, the rest are only counted, so a pasted text of any length takes linear time.
class Digits {
public:
    void add(char16_t c) {
        if (kept_.empty() && c == u'0')
            return;
        if (count_ < kMaxSignificantDigits + 1)
            kept_.push_back(static_cast<char>(c));
        ++count_;
    }
    long long count() const { return count_; }
    const std::string& kept() const { return kept_; }

private:
    std::string kept_;
    long long count_ = 0;
};

long double parseExtended(const std::string& text) {
    return std::strtold(text.c_str(), nullptr);
}

} // namespace

long double textToFloat(const QString& text, QChar separator) {
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && p[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (p[i] == u'+' || p[i] == u'-')) {
        negative = p[i] == u'-';
        ++i;
    }
    Digits digits;
    long long fractionDigits = 0;
    bool mantissa = false;
    for (; i < n && isDigit(p[i]); ++i) {
        digits.add(p[i].unicode());
        mantissa = true;
    }
    if (i < n && p[i] == separator) {
        mantissa = true;
        for (++i; i < n && isDigit(p[i]); ++i) {
            digits.add(p[i].unicode());
            ++fractionDigits;
        }
    }
    if (!mantissa)
        throw ConversionError(text);
    long exponent = 0;
    if (i < n && (p[i] == u'E' || p[i] == u'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (p[i] == u'+' || p[i] == u'-')) {
            negativeExponent = p[i] == u'-';
            ++i;
        }
        for (; i < n && isDigit(p[i]); ++i) {
            exponent = exponent * 10 + (p[i].unicode() - u'0');
            if (exponent > kMaxExponent)
                throw ConversionError(text);
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    while (i < n && p[i] == u' ')
        ++i;
    if (i != n)
        throw ConversionError(text);

    if (digits.count() == 0)
        return 0.0L;
    if (digits.count() > kMaxSignificantDigits ||
        (digits.count() == kMaxSignificantDigits && std::isinf(parseExtended(digits.kept()))))
        throw ConversionError(text);
    // At most 4933 digits and an exponent of a few digits: strtold rounds it correctly.
    const std::string scientific =
        digits.kept() + 'e' + std::to_string(static_cast<long long>(exponent) - fractionDigits);
    const long double value = parseExtended(scientific);
    if (std::isinf(value))
        throw ConversionError(text);
    return negative ? -value : value;
}

QString formatGeneral(const Decimal& value, QChar separator) {
    const Decimal rounded = value.roundedToSignificant(kShownDigits);
    if (rounded.sign() == 0)
        return QStringLiteral("0");
    std::string digits = mpz_class(abs(rounded.unscaled())).get_str();
    long exponent = rounded.exponent();
    while (digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    // value = 0.d1d2... * 10^x
    const auto length = static_cast<long>(digits.size());
    const long x = length + exponent;
    const QString all = QString::fromLatin1(digits.data(), static_cast<qsizetype>(digits.size()));
    QString out = rounded.sign() < 0 ? QStringLiteral("-") : QString();
    if (x >= -3 && x <= 15) {
        if (x <= 0)
            out += QLatin1Char('0') + separator + QString(-x, QLatin1Char('0')) + all;
        else if (x >= length)
            out += all + QString(x - length, QLatin1Char('0'));
        else
            out += all.left(x) + separator + all.mid(x);
    } else {
        out += all.at(0);
        if (length > 1)
            out += separator + all.mid(1);
        out += QLatin1Char('E') + QString::number(x - 1);
    }
    return out;
}

QString formatGeneral(double value, QChar separator) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    return formatGeneral(Decimal::fromDouble(value), separator);
}

Decimal shownValue(double value) {
    return Decimal::fromDouble(value).roundedToSignificant(kShownDigits);
}
