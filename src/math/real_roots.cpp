#include "math/real_roots.h"

#include <gmpxx.h>

namespace math {

namespace {

// Coefficients by power, without trailing zeros.
typedef std::vector<mpz_class> IntegerPolynomial;

// The work left: each product or exact division is charged the sizes of
// its operands multiplied, which is what it costs at the sizes reached
// here (far below those where faster multiplication pays).
class Budget {
public:
    explicit Budget(std::uint64_t work) : left_(work) {}

    bool charge(const mpz_class& a, const mpz_class& b)
    {
        const std::uint64_t cost = (mpz_size(a.get_mpz_t()) + 1) * (mpz_size(b.get_mpz_t()) + 1);
        if (cost > left_) {
            left_ = 0;
            return false;
        }
        left_ -= cost;
        return true;
    }

private:
    std::uint64_t left_;
};

void trim(IntegerPolynomial& p)
{
    while (!p.empty() && sgn(p.back()) == 0) {
        p.pop_back();
    }
}

// Divides p by the gcd of its coefficients, which is positive, so that no
// sign changes.
bool makePrimitive(IntegerPolynomial& p, Budget& budget)
{
    mpz_class content;
    for (const mpz_class& c : p) {
        if (!budget.charge(content, c)) {
            return false;
        }
        mpz_gcd(content.get_mpz_t(), content.get_mpz_t(), c.get_mpz_t());
        if (content == 1) {
            return true;
        }
    }
    if (content > 1) {
        for (mpz_class& c : p) {
            if (!budget.charge(c, content)) {
                return false;
            }
            mpz_divexact(c.get_mpz_t(), c.get_mpz_t(), content.get_mpz_t());
        }
    }
    return true;
}

// Replaces a by a remainder of a divided by b (b of degree 1 or more): a
// times a positive number and times `sign` is a's remainder by b over the
// rationals. Each step scales a by the part of b's leading coefficient
// that its own leading coefficient does not share.
bool remainder(IntegerPolynomial& a, const IntegerPolynomial& b, int& sign, Budget& budget)
{
    sign = 1;
    const mpz_class& lead = b.back();
    mpz_class common;
    mpz_class scale;
    mpz_class factor;
    while (a.size() >= b.size()) {
        mpz_gcd(common.get_mpz_t(), lead.get_mpz_t(), a.back().get_mpz_t());
        if (!budget.charge(lead, common) || !budget.charge(a.back(), common)) {
            return false;
        }
        mpz_divexact(scale.get_mpz_t(), lead.get_mpz_t(), common.get_mpz_t());
        mpz_divexact(factor.get_mpz_t(), a.back().get_mpz_t(), common.get_mpz_t());
        if (sgn(scale) < 0) {
            sign = -sign;
        }
        const std::size_t shift = a.size() - b.size();
        for (std::size_t k = 0; k + 1 < a.size(); ++k) {
            if (scale != 1) {
                if (!budget.charge(a[k], scale)) {
                    return false;
                }
                a[k] *= scale;
            }
            if (k >= shift) {
                if (!budget.charge(factor, b[k - shift])) {
                    return false;
                }
                a[k] -= factor * b[k - shift];
            }
        }
        a.pop_back();
        trim(a);
    }
    return true;
}

int leadingSign(const IntegerPolynomial& p, bool minusInfinity)
{
    const int sign = sgn(p.back());
    return minusInfinity && (p.size() - 1) % 2 != 0 ? -sign : sign;
}

} // namespace

std::optional<std::size_t> countRealRoots(const std::vector<Decimal>& coefficients, std::uint64_t work)
{
    if (coefficients.empty() || coefficients.back() == Decimal(0)) {
        return std::nullopt;
    }
    Budget budget(work);
    // In integers: times the least common multiple of the denominators.
    std::vector<mpq_class> rationals;
    rationals.reserve(coefficients.size());
    mpz_class denominator = 1;
    for (const Decimal& c : coefficients) {
        if (!c.isExact()) {
            return std::nullopt;
        }
        rationals.push_back(c.toGMPRational());
        mpz_lcm(denominator.get_mpz_t(), denominator.get_mpz_t(), rationals.back().get_den_mpz_t());
    }
    IntegerPolynomial p;
    p.reserve(rationals.size());
    for (const mpq_class& c : rationals) {
        if (!budget.charge(c.get_num(), denominator)) {
            return std::nullopt;
        }
        p.push_back(c.get_num() * (denominator / c.get_den()));
    }
    if (!makePrimitive(p, budget)) {
        return std::nullopt;
    }

    // p, p', then the negated remainders, each up to a positive factor:
    // the signs at either end are those of a Sturm sequence.
    std::vector<IntegerPolynomial> sequence{p};
    IntegerPolynomial next;
    for (std::size_t k = 1; k < p.size(); ++k) {
        next.push_back(p[k] * static_cast<unsigned long>(k));
    }
    while (!next.empty()) {
        if (!makePrimitive(next, budget)) {
            return std::nullopt;
        }
        sequence.push_back(next);
        if (next.size() == 1) {
            break;
        }
        IntegerPolynomial rest = sequence[sequence.size() - 2];
        int sign = 1;
        if (!remainder(rest, next, sign, budget)) {
            return std::nullopt;
        }
        if (sign > 0) {
            for (mpz_class& c : rest) {
                c = -c;
            }
        }
        next.swap(rest);
    }
    const auto changes = [&sequence](bool minusInfinity) {
        std::size_t count = 0;
        int last = 0;
        for (const IntegerPolynomial& q : sequence) {
            const int sign = leadingSign(q, minusInfinity);
            count += last != 0 && sign != last ? 1 : 0;
            last = sign;
        }
        return count;
    };
    return changes(true) - changes(false);
}

} // namespace math
