#include "math/rounding.h"

#include <gmpxx.h>

#include "math/math_exception.h"

namespace math {

namespace {

// The simplest rational in [low, high] for 0 < low <= high, by the
// continued fractions of both ends: they share their leading terms, and the
// first place where they part decides. The ends are kept as numerators and
// positive denominators, so that each term costs one division with
// remainder and no reduction to lowest terms (the rounding ladder asks this
// for every value of every rung).
mpq_class simplestPositive(const mpq_class& low, const mpq_class& high)
{
    mpz_class ln = low.get_num(), ld = low.get_den();
    mpz_class hn = high.get_num(), hd = high.get_den();
    // The continued fraction built so far is kept as the matrix
    // (p q; r s) of the map t -> (p t + q) / (r t + s).
    mpz_class p = 1, q = 0, r = 0, s = 1;
    mpz_class a, rest, next, value;
    for (;;) {
        mpz_fdiv_qr(a.get_mpz_t(), rest.get_mpz_t(), ln.get_mpz_t(), ld.get_mpz_t());
        bool done = false;
        if (rest == 0) {
            value = a;
            done = true;
        } else {
            value = a + 1;
            done = value * hd <= hn;
        }
        if (done) {
            mpq_class result(p * value + q, r * value + s);
            result.canonicalize();
            return result;
        }
        // Both ends lie in (a, a + 1): t = a + 1 / t' with t' in
        // [1 / (high - a), 1 / (low - a)] = [hd / (hn - a hd), ld / rest].
        next = hn - a * hd;
        hn = ld;
        ln = hd;
        hd = rest;
        ld = next;
        next = p * a + q;
        q = p;
        p = next;
        next = r * a + s;
        s = r;
        r = next;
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
