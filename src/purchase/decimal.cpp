#include "purchase/decimal.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

mpz_class powerOfTen(unsigned long n) {
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, n);
    return p;
}

// Floor division of integers (GMP's fdiv rounds towards minus infinity).
mpz_class floorDivide(const mpz_class& a, const mpz_class& b) {
    mpz_class q;
    mpz_fdiv_q(q.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    return q;
}

} // namespace

Decimal::Decimal(long whole) : unscaled_(whole) {}

Decimal::Decimal(mpz_class unscaled, long exponent)
    : unscaled_(std::move(unscaled)), exponent_(exponent) {}

Decimal Decimal::fromDouble(double value) {
    return fromLongDouble(value);
}

Decimal Decimal::fromLongDouble(long double value) {
    // value = m * 2^e exactly, with m a 64-bit integer (the extended format's whole mantissa).
    int e2 = 0;
    const long double fraction = std::frexp(value, &e2);
    const auto magnitude = static_cast<unsigned long long>(std::ldexp(std::fabs(fraction), 64));
    mpz_class m;
    mpz_import(m.get_mpz_t(), 1, 1, sizeof magnitude, 0, 0, &magnitude);
    if (fraction < 0)
        m = -m;
    e2 -= 64;
    if (e2 >= 0) {
        m <<= static_cast<mp_bitcnt_t>(e2);
        return Decimal(m, 0);
    }
    // m / 2^k = m * 5^k / 10^k
    const auto k = static_cast<unsigned long>(-e2);
    mpz_class five;
    mpz_ui_pow_ui(five.get_mpz_t(), 5, k);
    return Decimal(m * five, -static_cast<long>(k));
}

void Decimal::align(const Decimal& a, const Decimal& b, mpz_class& ua, mpz_class& ub, long& exp) {
    exp = std::min(a.exponent_, b.exponent_);
    ua = a.exponent_ == exp
             ? a.unscaled_
             : a.unscaled_ * powerOfTen(static_cast<unsigned long>(a.exponent_ - exp));
    ub = b.exponent_ == exp
             ? b.unscaled_
             : b.unscaled_ * powerOfTen(static_cast<unsigned long>(b.exponent_ - exp));
}

int Decimal::compare(const Decimal& a, const Decimal& b) {
    if (a.sign() != b.sign())
        return a.sign() < b.sign() ? -1 : 1;
    mpz_class ua, ub;
    long exp = 0;
    align(a, b, ua, ub, exp);
    return cmp(ua, ub);
}

Decimal Decimal::operator*(const Decimal& other) const {
    return Decimal(unscaled_ * other.unscaled_, exponent_ + other.exponent_);
}

Decimal Decimal::operator-(const Decimal& other) const {
    mpz_class ua, ub;
    long exp = 0;
    align(*this, other, ua, ub, exp);
    return Decimal(ua - ub, exp);
}

Decimal Decimal::operator+(const Decimal& other) const {
    mpz_class ua, ub;
    long exp = 0;
    align(*this, other, ua, ub, exp);
    return Decimal(ua + ub, exp);
}

Decimal Decimal::floorDiv(const Decimal& divisor) const {
    mpz_class ua, ub;
    long exp = 0;
    align(*this, divisor, ua, ub, exp);
    return Decimal(floorDivide(ua, ub), 0);
}

Decimal Decimal::floorToPlaces(long places) const {
    if (exponent_ >= -places)
        return *this;
    const auto drop = static_cast<unsigned long>(-places - exponent_);
    return Decimal(floorDivide(unscaled_, powerOfTen(drop)), -places);
}

Decimal Decimal::roundedToSignificant(int digits) const {
    if (unscaled_ == 0)
        return Decimal();
    mpz_class magnitude = abs(unscaled_);
    // sizeinbase may be one too large; the exact count decides.
    auto count = static_cast<long>(mpz_sizeinbase(magnitude.get_mpz_t(), 10));
    if (magnitude < powerOfTen(static_cast<unsigned long>(count - 1)))
        --count;
    if (count <= digits)
        return *this;
    const auto drop = static_cast<unsigned long>(count - digits);
    const mpz_class divisor = powerOfTen(drop);
    mpz_class quotient, remainder;
    mpz_tdiv_qr(quotient.get_mpz_t(), remainder.get_mpz_t(), magnitude.get_mpz_t(),
                divisor.get_mpz_t());
    if (2 * remainder >= divisor)
        ++quotient;
    if (sgn(unscaled_) < 0)
        quotient = -quotient;
    return Decimal(quotient, exponent_ + static_cast<long>(drop));
}

std::string Decimal::toPlainString() const {
    std::string digits = mpz_class(abs(unscaled_)).get_str();
    std::string out = sgn(unscaled_) < 0 ? "-" : "";
    if (exponent_ >= 0) {
        if (unscaled_ != 0)
            digits.append(static_cast<std::size_t>(exponent_), '0');
        return out + digits;
    }
    const auto places = static_cast<std::size_t>(-exponent_);
    if (digits.size() <= places)
        digits.insert(0, places - digits.size() + 1, '0');
    std::string whole = digits.substr(0, digits.size() - places);
    std::string fraction = digits.substr(digits.size() - places);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    return out + whole + (fraction.empty() ? "" : "." + fraction);
}
