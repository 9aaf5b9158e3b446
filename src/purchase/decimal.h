#pragma once

#include <gmpxx.h>

#include <string>

// An exact decimal number: an integer scaled by a power of ten. Products and differences are
// exact; the only roundings are the ones asked for by name.
class Decimal {
public:
    Decimal() = default;
    explicit Decimal(long whole);
    Decimal(mpz_class unscaled, long exponent);

    // The exact value of a finite double (every double is a finite decimal fraction).
    static Decimal fromDouble(double value);
    static Decimal fromLongDouble(long double value);

    // Value = unscaled() * 10^exponent().
    const mpz_class& unscaled() const { return unscaled_; }
    long exponent() const { return exponent_; }
    int sign() const { return sgn(unscaled_); }

    Decimal operator*(const Decimal& other) const;
    Decimal operator-(const Decimal& other) const;
    Decimal operator+(const Decimal& other) const;
    // The greatest whole number not above this / divisor; the divisor is not zero.
    Decimal floorDiv(const Decimal& divisor) const;
    // Rounded down (towards minus infinity) to the given number of decimal places.
    Decimal floorToPlaces(long places) const;
    // At most `digits` significant digits, a remainder of one half or more rounded away from zero.
    Decimal roundedToSignificant(int digits) const;

    // Comparison of values, whatever their scale.
    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
    friend auto operator<=>(const Decimal& a, const Decimal& b) { return compare(a, b) <=> 0; }

    // Plain digits with "." and no exponent, for tests and diagnostics ("-12.5", "0.001", "100").
    std::string toPlainString() const;

private:
    static int compare(const Decimal& a, const Decimal& b);
    // Brings both to the smaller exponent.
    static void align(const Decimal& a, const Decimal& b, mpz_class& ua, mpz_class& ub, long& exp);

    mpz_class unscaled_ = 0;
    long exponent_ = 0;
};
