#ifndef KORVANTH_MATH_ORDER_H
#define KORVANTH_MATH_ORDER_H

#include <string>

namespace math {

// The three monomial orders. Every order object the system builds uses
// DEG_REVLEX; the other two exist for completeness.
enum MonomialOrder : int {
    LEX = 0,
    DEG_LEX = 1,
    DEG_REVLEX = 2
};

// The less-than functor of sorted containers and normal forms; each value
// type provides its own specialisation next to its definition.
template<class T>
class Order;

template<>
class Order<std::string> {
public:
    bool operator()(const std::string& a, const std::string& b) const { return a < b; }
};

template<>
class Order<double> {
public:
    bool operator()(double a, double b) const { return a < b; }
};

} // namespace math

#endif
