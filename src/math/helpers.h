#ifndef KORVANTH_MATH_HELPERS_H
#define KORVANTH_MATH_HELPERS_H

namespace math {

// Value helpers that the algebraic class templates ask of their coefficient
// and term types. Every type provides its own specialisations next to its
// definition; the constants live in function-local statics made on first use.

template<class T>
const T& getZero();

template<class T>
T getOne();

template<class T>
bool is_zero(const T& value);

template<class T>
bool is_summable(const T& a, const T& b);

class Decimal;

template<>
const double& getZero<double>();
template<>
double getOne<double>();
template<>
bool is_zero<double>(const double& value);
template<>
bool is_summable<double>(const double& a, const double& b);

template<>
const Decimal& getZero<Decimal>();
template<>
Decimal getOne<Decimal>();
template<>
bool is_zero<Decimal>(const Decimal& value);
template<>
bool is_summable<Decimal>(const Decimal& a, const Decimal& b);

} // namespace math

#endif
