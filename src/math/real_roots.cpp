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

// a := lc(b)^(deg a - deg b + 1) * a - q * b, of lower degree than b (b of
// degree 1 or more): the pseudo-remainder, whose exact power of the leading
// coefficient the divisions of the subresultant sequence rely on.
bool pseudoRemainder(IntegerPolynomial& a, const IntegerPolynomial& b, Budget& budget)
{
    const mpz_class& lead = b.back();
    std::size_t steps = a.size() - b.size() + 1;
    mpz_class factor;
    while (steps > 0) {
        --steps;
        if (a.size() < b.size()) {
            // The remainder is reached early: the factors still owed.
            for (mpz_class& c : a) {
                for (std::size_t k = 0; k <= steps; ++k) {
                    if (!budget.charge(c, lead)) {
                        return false;
                    }
                    c *= lead;
                }
            }
            return true;
        }
        factor = a.back();
        const std::size_t shift = a.size() - b.size();
        for (std::size_t k = 0; k + 1 < a.size(); ++k) {
            if (!budget.charge(a[k], lead)) {
                return false;
            }
            a[k] *= lead;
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

bool divideExactly(IntegerPolynomial& p, const mpz_class& d, Budget& budget)
{
    for (mpz_class& c : p) {
        if (!budget.charge(c, d)) {
            return false;
        }
        mpz_divexact(c.get_mpz_t(), c.get_mpz_t(), d.get_mpz_t());
    }
    return true;
}

bool power(mpz_class& result, const mpz_class& base, std::size_t exponent, Budget& budget)
{
    result = 1;
    for (std::size_t k = 0; k < exponent; ++k) {
        if (!budget.charge(result, base)) {
            return false;
        }
        result *= base;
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
        if (!budget.charge(denominator, rationals.back().get_den())) {
            return std::nullopt;
        }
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

    // The subresultant remainder sequence of p and p': each member is a
    // remainder of the two before it divided by a factor known in advance,
    // so that no gcd need be taken, and its numbers grow no more than the
    // subresultants' own. The members of a Sturm sequence are the same up
    // to positive factors and the signs kept here.
    std::vector<IntegerPolynomial> sequence{p};
    std::vector<int> signs{1, 1};
    IntegerPolynomial derivative;
    for (std::size_t k = 1; k < p.size(); ++k) {
        derivative.push_back(p[k] * static_cast<unsigned long>(k));
    }
    if (!derivative.empty()) {
        sequence.push_back(derivative);
    }
    mpz_class g = 1;
    mpz_class h = 1;
    mpz_class divisor;
    mpz_class scale;
    while (sequence.size() >= 2 && sequence.back().size() > 1) {
        const IntegerPolynomial& b = sequence.back();
        IntegerPolynomial r = sequence[sequence.size() - 2];
        const std::size_t delta = r.size() - b.size();
        if (!pseudoRemainder(r, b, budget)) {
            return std::nullopt;
        }
        if (r.empty()) {
            break;
        }
        // r = prem / (g h^delta), exactly.
        if (!power(divisor, h, delta, budget) || !budget.charge(divisor, g)) {
            return std::nullopt;
        }
        divisor *= g;
        if (!divideExactly(r, divisor, budget)) {
            return std::nullopt;
        }
        // -rem(a, b) is r times divisor / lc(b)^(delta + 1) and the sign of
        // the member before b.
        const int leadSign = (delta + 1) % 2 == 0 ? 1 : sgn(b.back());
        signs.push_back(-signs[signs.size() - 2] * sgn(divisor) * leadSign);
        g = b.back();
        // h = g^delta / h^(delta - 1), exactly.
        if (delta == 0) {
            // h stays.
        } else {
            if (!power(scale, g, delta, budget) || !power(divisor, h, delta - 1, budget)) {
                return std::nullopt;
            }
            if (!budget.charge(scale, divisor)) {
                return std::nullopt;
            }
            mpz_divexact(h.get_mpz_t(), scale.get_mpz_t(), divisor.get_mpz_t());
        }
        sequence.push_back(std::move(r));
    }
    const auto changes = [&sequence, &signs](bool minusInfinity) {
        std::size_t count = 0;
        int last = 0;
        for (std::size_t k = 0; k < sequence.size(); ++k) {
            const int sign = signs[k] * leadingSign(sequence[k], minusInfinity);
            count += last != 0 && sign != last ? 1 : 0;
            last = sign;
        }
        return count;
    };
    return changes(true) - changes(false);
}

} // namespace math
