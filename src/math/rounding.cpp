#include "math/rounding.h"

#include <gmpxx.h>

#include "math/math_exception.h"

namespace math {

namespace {

mpz_class floorOf(const mpq_class& q)
{
    mpz_class result;
    mpz_fdiv_q(result.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
    return result;
}

// The simplest rational in [low, high] for 0 < low <= high, by the
// continued fractions of both ends: they share their leading terms, and the
// first place where they part decides.
mpq_class simplestPositive(mpq_class low, mpq_class high)
{
    // The continued fraction built so far is kept as the matrix
    // (p q; r s) of the map t -> (p t + q) / (r t + s).
    mpz_class p = 1, q = 0, r = 0, s = 1;
    for (;;) {
        const mpz_class a = floorOf(low);
        mpq_class value;
        bool done = false;
        if (a == low) {
            value = a;
            done = true;
        } else if (a + 1 <= high) {
            value = a + 1;
            done = true;
        }
        if (done) {
            const mpq_class numerator = p * value + q;
            const mpq_class denominator = r * value + s;
            return mpq_class(numerator / denominator);
        }
        // Both ends lie in (a, a + 1): t = a + 1 / t' with t' in
        // [1 / (high - a), 1 / (low - a)].
        const mpq_class nextLow = 1 / mpq_class(high - a);
        const mpq_class nextHigh = 1 / mpq_class(low - a);
        const mpz_class np = p * a + q;
        const mpz_class nr = r * a + s;
        q = p;
        s = r;
        p = np;
        r = nr;
        low = nextLow;
        high = nextHigh;
    }
}

} // namespace

Decimal simplestBetween(const Decimal& low, const Decimal& high)
{
    const mpq_class lo = low.toGMPRational();
    const mpq_class hi = high.toGMPRational();
    if (lo > hi) {
        throw MathException("simplestBetween: empty interval");
    }
    if (lo <= 0 && hi >= 0) {
        return Decimal(0);
    }
    mpq_class result = hi < 0 ? mpq_class(-simplestPositive(-hi, -lo)) : simplestPositive(lo, hi);
    result.canonicalize();
    return Decimal(result);
}

} // namespace math
