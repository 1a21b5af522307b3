/*
 * Gives the algebra templates their zero, one, zero test and summability answer for double and
 * Decimal coefficients.
 */
#include "math/helpers.h"

#include "math/decimal.h"

namespace math {

template<>
const double& getZero<double>()
{
    static const double zero = 0.0;
    return zero;
}

template<>
double getOne<double>()
{
    return 1.0;
}

// The comparison is exact, without a tolerance: -0.0 counts as zero, but a rounding residue such
// as 1e-17 does not.
template<>
bool is_zero<double>(const double& value)
{
    static const double zero = getZero<double>();
    return value == zero;
}

// Two doubles always add up to one double, so terms never have to stay separate.
template<>
bool is_summable<double>(const double&, const double&)
{
    return true;
}

template<>
const Decimal& getZero<Decimal>()
{
    static const Decimal zero(0);
    return zero;
}

template<>
Decimal getOne<Decimal>()
{
    static const Decimal one(1);
    return one;
}

template<>
bool is_zero<Decimal>(const Decimal& value)
{
    static const Decimal zero = getZero<Decimal>();
    return value == zero;
}

template<>
bool is_summable<Decimal>(const Decimal& a, const Decimal& b)
{
    return a.isSummable(b);
}

} // namespace math
