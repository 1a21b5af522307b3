/*
 * Implements arithmetic, substitution and ordering for sums of terms that each carry a parameter.
 * The terms live in one summing list: additions hand it new terms, products and expanding
 * substitutions build a separate vector and hand it over whole, and operations that keep the
 * number of terms edit them in place. Edits that can change a parameter or make two terms alike
 * are followed by a normalisation. Reads go through monomials(), which gives the iteration,
 * comparison and printing code the canonical list.
 */
#ifndef KORVANTH_MATH_PARAM_POLYNOMIAL_H
#define KORVANTH_MATH_PARAM_POLYNOMIAL_H

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "math/param_monomial.h"

namespace math {

namespace polynomial_details {

// Terms of different parameters by parameter name, terms of one parameter
// by their power products (see Order<TParamMonomial>).
template<class S_, class P_, class V_>
struct SummandTraits<TParamMonomial<S_, P_, V_> > {
    static TParamMonomial<S_, P_, V_> withCoefficient(const TParamMonomial<S_, P_, V_>& t, const V_& c)
    {
        return TParamMonomial<S_, P_, V_>(SummandTraits<TMonomial<S_, V_> >::withCoefficient(t.monomial(), c),
                                          t.parameter());
    }

    // Zero means equal parameter names and power products that compare as equal. The parameter
    // comes first, so p*x and q*x^5 are ranked by p and q without looking at the exponents.
    static int compare(const TParamMonomial<S_, P_, V_>& a, const TParamMonomial<S_, P_, V_>& b)
    {
        const int byParameter = compare_names(a.parameter(), b.parameter());
        if (byParameter != 0) {
            return byParameter;
        }
        return SummandTraits<TMonomial<S_, V_> >::compare(a.monomial(), b.monomial());
    }
};

} // namespace polynomial_details

// A polynomial whose coefficients are linear in parameters, kept as a
// canonical, descending list of terms: by parameter name, then by monomial.
// Sums collect their terms and bring them into canonical form when the
// polynomial is next read.
template<class S_, class P_, class V_>
class TParamPolynomial {
public:
    using Term = TParamMonomial<S_, P_, V_>;
    using Monomial = TMonomial<S_, V_>;
    using Polynomial = TPolynomial<S_, V_>;
    using const_iterator = typename std::vector<Term>::const_iterator;

    // Starts with one default term instead of an empty list.
    TParamPolynomial() : list_({Term()}) {}

    // There is no normalize() call here, so a zero coefficient does not by itself remove the given
    // parameter.
    TParamPolynomial(const V_& coefficient, const P_& parameter) : list_({Term(coefficient, parameter)}) {}

    TParamPolynomial(const std::vector<Monomial>& monomials, const P_& parameter) : list_(terms(monomials, parameter))
    {
        // The caller's monomials may come in any order and may repeat a power product, so the list
        // has to be made canonical.
        normalize();
    }

    TParamPolynomial(const Polynomial& polynomial, const P_& parameter)
        : TParamPolynomial(polynomial.monomials(), parameter)
    {
    }

    explicit TParamPolynomial(const std::vector<Term>& terms) : list_(terms) { normalize(); }

    const std::vector<Term>& monomials() const { return list_.get(); }
    const_iterator begin() const { return monomials().begin(); }
    const_iterator end() const { return monomials().end(); }

    // Each term must have a zero coefficient and the default parameter; a term 0*p makes this
    // false.
    bool isZero() const
    {
        return std::all_of(begin(), end(), [](const Term& t) { return t.isZero(); });
    }

    unsigned degree() const
    {
        unsigned result = 0;
        for (const Term& t : monomials()) {
            result = std::max(result, t.degree());
        }
        return result;
    }

    // Adds to whatever the set already holds, so one set can gather the parameters of several
    // polynomials. The default parameter is left out because it stands for no parameter.
    std::set<P_>& parameters(std::set<P_>& out) const
    {
        for (const Term& t : monomials()) {
            if (!t.hasDefaultParameter()) {
                out.insert(t.parameter());
            }
        }
        return out;
    }

    std::set<P_> parameters() const
    {
        std::set<P_> out;
        parameters(out);
        return out;
    }

    // Unlike parameters(), this does not skip the default parameter: asking for it tells whether
    // some term has no parameter.
    bool hasParameter(const P_& parameter) const
    {
        return std::any_of(begin(), end(), [&parameter](const Term& t) { return t.parameter() == parameter; });
    }

    std::set<S_>& symbols(std::set<S_>& out) const
    {
        for (const Term& t : monomials()) {
            t.symbols(out);
        }
        return out;
    }

    void maxExponents(std::map<S_, unsigned>& exponents) const
    {
        for (const Term& t : monomials()) {
            t.maxExponents(exponents);
        }
    }

    bool noSymbol() const
    {
        return std::all_of(begin(), end(), [](const Term& t) { return t.noSymbol(); });
    }

    V_ highestCoefficent(bool absolute) const
    {
        // Starting from zero means the result is never negative. For coefficients -3 and -1 it is
        // 0 without absolute and 3 with it. Parameters play no part in the comparison.
        V_ result = getZero<V_>();
        for (const Term& t : monomials()) {
            V_ c = t.coefficient();
            if (absolute && c < getZero<V_>()) {
                c = -c;
            }
            if (result < c) {
                result = c;
            }
        }
        return result;
    }

    // The plain polynomial left when the parameters take the given values;
    // terms of parameters without a value are dropped.
    Polynomial evaluate(const std::map<P_, V_>& values) const
    {
        std::vector<Monomial> list;
        for (const Term& t : monomials()) {
            // A term without a parameter needs no value and is taken over unchanged, without a
            // lookup in the map.
            if (t.hasDefaultParameter()) {
                list.push_back(t.monomial());
                continue;
            }
            // For p*x + q + 3 and the single value p = 2, the first term gives 2*x, q is dropped
            // and 3 is kept.
            const auto found = values.find(t.parameter());
            if (found != values.end()) {
                Monomial m(t.monomial());
                m *= found->second;
                list.push_back(m);
            }
        }
        // Terms that only their parameters kept apart can now share a power product: p*x + x with
        // p = 2 leaves the entries 2*x and x.
        return Polynomial(list);
    }

    bool operator==(const TParamPolynomial& other) const { return monomials() == other.monomials(); }
    bool operator!=(const TParamPolynomial& other) const { return !(*this == other); }

    TParamPolynomial& operator+=(const Term& term)
    {
        list_.add(term);
        return *this;
    }

    TParamPolynomial& operator+=(const TParamPolynomial& other)
    {
        // Reading the other polynomial through monomials() yields its canonical terms, which are
        // contiguous and can be added as one range.
        const std::vector<Term>& added = other.monomials();
        list_.add(added.data(), added.data() + added.size());
        return *this;
    }

    TParamPolynomial& operator-=(const TParamPolynomial& other)
    {
        std::vector<Term> negated;
        negated.reserve(other.monomials().size());
        for (const Term& t : other) {
            // The loop variable is const, so this selects the copying minus and the other
            // polynomial stays unchanged.
            negated.push_back(-t);
        }
        list_.add(negated.data(), negated.data() + negated.size());
        return *this;
    }

    TParamPolynomial& operator-=(const Term& term)
    {
        list_.add(-term);
        return *this;
    }

    TParamPolynomial& operator+=(const P_& parameter)
    {
        // A bare parameter counts as the constant term 1*p.
        list_.add(Term(getOne<V_>(), parameter));
        return *this;
    }

    TParamPolynomial& operator-=(const P_& parameter)
    {
        list_.add(Term(-getOne<V_>(), parameter));
        return *this;
    }

    TParamPolynomial& operator+=(const Polynomial& polynomial)
    {
        // A plain polynomial has no parameters, so its monomials enter with the default one and
        // can merge only with terms that have none either.
        const std::vector<Term> added = terms(polynomial.monomials(), Term::getDefaultParameter());
        list_.add(added.data(), added.data() + added.size());
        return *this;
    }

    TParamPolynomial& operator-=(const Polynomial& polynomial)
    {
        // The negated polynomial is a temporary that lives until the end of this statement;
        // terms() has copied its monomials into new terms by then.
        const std::vector<Term> subtracted = terms((-polynomial).monomials(), Term::getDefaultParameter());
        list_.add(subtracted.data(), subtracted.data() + subtracted.size());
        return *this;
    }

    TParamPolynomial& operator*=(const Monomial& monomial)
    {
        // Copied first: `monomial` may belong to one of the terms.
        const Monomial factor(monomial);
        list_.forEach([&factor](Term& t) { t *= factor; });
        // A zero factor resets every parameter to the default one, so 4*p*x + 2*q would be left
        // with two like zero terms.
        normalize();
        return *this;
    }

    // All partial products in one list, made canonical once.
    TParamPolynomial& operator*=(const Polynomial& polynomial)
    {
        // This refers to the polynomial's own list, so the products go into a separate vector and
        // the list is replaced only after the loops. For two terms times three monomials, six
        // products are collected before like ones are merged.
        const std::vector<Term>& ts = monomials();
        std::vector<Term> products;
        products.reserve(ts.size() * polynomial.size());
        for (const Monomial& m : polynomial) {
            for (const Term& t : ts) {
                products.emplace_back(t.monomial() * m, t.parameter());
            }
        }
        list_.assignSum(std::move(products));
        return *this;
    }

    TParamPolynomial& operator*=(const V_& factor)
    {
        list_.forEach([&factor](Term& t) { t *= factor; });
        normalize();
        return *this;
    }

    TParamPolynomial& operator/=(const V_& divisor)
    {
        // Tested before the first term is touched, so the polynomial is unchanged when this
        // throws.
        if (is_zero<V_>(divisor)) {
            throw DivisionByZero();
        }
        list_.forEach([&divisor](Term& t) { t /= divisor; });
        normalize();
        return *this;
    }

    // Negates in place; the order of the terms does not change.
    TParamPolynomial& operator-()
    {
        // The term is a non-const reference, so the minus changes it in place and its result can
        // be ignored. Parameters and power products stay the same, which is why no normalize()
        // follows.
        list_.forEach([](Term& t) { -t; });
        return *this;
    }

    TParamPolynomial operator-() const
    {
        // The copy is not const, so the minus below picks the in-place overload and does not call
        // this function again.
        TParamPolynomial copy(*this);
        -copy;
        return copy;
    }

    // Replaces every multiple of the pattern (same parameter, monomial
    // divisible by the pattern's) by the replacement times the quotient.
    TParamPolynomial& substitute(const Term& pattern, const TParamPolynomial& replacement)
    {
        // Callers try many patterns of which few match. A canonical list
        // that nothing matches would sum up to itself; only a lone zero term
        // is summed away, and that case takes the long way.
        const bool untouched = std::none_of(begin(), end(), [&pattern](const Term& t) {
            return is_zero<V_>(t.coefficient()) ||
                   (t.parameter() == pattern.parameter() && t.monomial().isDivisibleBy(pattern.monomial()));
        });
        if (untouched) {
            return *this;
        }
        std::vector<Term> sum;
        for (const Term& t : monomials()) {
            if (t.parameter() == pattern.parameter() && t.monomial().isDivisibleBy(pattern.monomial())) {
                // Only the monomials are divided. The pattern's parameter disappears with the
                // match, and each new term takes the parameter of its replacement term. With
                // pattern p*x and replacement q + 1, the term 6*p*x*y has quotient 6*y and becomes
                // 6*q*y + 6*y.
                const Monomial quotient = t.monomial() / pattern.monomial();
                for (const Term& r : replacement) {
                    sum.emplace_back(r.monomial() * quotient, r.parameter());
                }
            } else {
                sum.push_back(t);
            }
        }
        // The list is replaced only after the loop, so terms produced by the replacement are not
        // matched again in the same call, even if they are multiples of the pattern.
        list_.assignSum(std::move(sum));
        return *this;
    }

    TParamPolynomial& substituteParam(const std::map<P_, V_>& values)
    {
        // Terms whose parameter has no value keep it, whereas evaluate() drops them.
        list_.forEach([&values](Term& t) { t.substituteParam(values); });
        // Terms can become alike once their parameters are gone: p*x + q*x with p = 2 and q = 3
        // turns into 2*x and 3*x, which belong together as 5*x.
        normalize();
        return *this;
    }

    TParamPolynomial& substituteSymbol(const std::map<S_, Polynomial>& values)
    {
        // Rebuilding would sum away a lone zero term with a parameter.
        if (values.empty()) {
            return *this;
        }
        std::vector<Term> sum;
        for (const Term& t : monomials()) {
            // One term can expand into several, and each of them keeps the original parameter. For
            // p*x^2 with x = y + 1 the results are p*y^2, 2*p*y and p.
            for (const Monomial& m : t.monomial().evaluate(values)) {
                sum.emplace_back(m, t.parameter());
            }
        }
        list_.assignSum(std::move(sum));
        return *this;
    }

    TParamPolynomial& substituteSymbol(const std::map<S_, V_>& values)
    {
        list_.forEach([&values](Term& t) { t.substituteSymbol(values); });
        // Replacing symbols by numbers can make terms alike: p*x + p*y with x = 2 and y = 3
        // becomes 2*p and 3*p.
        normalize();
        return *this;
    }

    TParamPolynomial derivative(const S_& symbol) const
    {
        std::vector<Term> derivatives;
        derivatives.reserve(monomials().size());
        for (const Term& t : monomials()) {
            derivatives.push_back(t.derivative(symbol));
        }
        // Each derivative keeps its term's parameter, even where the monomial becomes zero. The
        // constructor normalises the collected terms, so the vector may hold zero or like terms at
        // this point.
        return TParamPolynomial(derivatives);
    }

    void normalize() { list_.normalize(); }

private:
    // Static, so the constructor can call it to initialise list_ before that member exists. It
    // only attaches the parameter, keeping order and duplicates; making the result canonical is
    // left to the list.
    static std::vector<Term> terms(const std::vector<Monomial>& monomials, const P_& parameter)
    {
        std::vector<Term> result;
        result.reserve(monomials.size());
        for (const Monomial& m : monomials) {
            result.emplace_back(m, parameter);
        }
        return result;
    }

    // The polynomial's only state. Code that edits terms through forEach() must call normalize()
    // afterwards unless parameters and power products are sure to stay as they were, as in
    // negation.
    polynomial_details::SumList<V_, Term> list_;
};

// Defined here and not in the class because the returned polynomial type has to be complete. The
// term's parameter is attached to each monomial of the evaluated result.
template<class S_, class P_, class V_>
TParamPolynomial<S_, P_, V_> TParamMonomial<S_, P_, V_>::evaluate(const std::map<S_, Polynomial>& values) const
{
    return TParamPolynomial<S_, P_, V_>(monomial_.evaluate(values), parameter_);
}

// This and the following binary operators work on a copy of the left operand, so both operands
// keep their values.
template<class S_, class P_, class V_>
TParamPolynomial<S_, P_, V_> operator+(const TParamPolynomial<S_, P_, V_>& p, const TParamPolynomial<S_, P_, V_>& q)
{
    TParamPolynomial<S_, P_, V_> result(p);
    result += q;
    return result;
}

template<class S_, class P_, class V_>
TParamPolynomial<S_, P_, V_> operator-(const TParamPolynomial<S_, P_, V_>& p, const TParamPolynomial<S_, P_, V_>& q)
{
    TParamPolynomial<S_, P_, V_> result(p);
    result -= q;
    return result;
}

template<class S_, class P_, class V_>
TParamPolynomial<S_, P_, V_> operator*(const TParamPolynomial<S_, P_, V_>& p, const TMonomial<S_, V_>& m)
{
    TParamPolynomial<S_, P_, V_> result(p);
    result *= m;
    return result;
}

template<class S_, class P_, class V_>
TParamPolynomial<S_, P_, V_> operator*(const TParamPolynomial<S_, P_, V_>& p, const TPolynomial<S_, V_>& q)
{
    TParamPolynomial<S_, P_, V_> result(p);
    result *= q;
    return result;
}

// Attaches p to each monomial, so x + 2 becomes p*x + 2*p. The plain polynomial has no parameters
// yet, which keeps the result linear in them.
template<class S_, class V_>
TParamPolynomial<S_, Parameter, V_> operator*(const TPolynomial<S_, V_>& q, const Parameter& p)
{
    return TParamPolynomial<S_, Parameter, V_>(q.monomials(), p);
}

template<class S_, class P_, class V_>
std::ostream& operator<<(std::ostream& stream, const TParamPolynomial<S_, P_, V_>& polynomial)
{
    for (const auto& t : polynomial) {
        // Each term prints its own sign, so no separator is needed and a positive first term shows
        // a leading plus.
        stream << t;
    }
    return stream;
}

// Smaller degree first, then the first pair of terms that differ decides.
template<class S_, class P_, class V_>
class Order<TParamPolynomial<S_, P_, V_>> {
public:
    explicit Order(MonomialOrder mode) : termOrder_(mode) {}

    bool operator()(const TParamPolynomial<S_, P_, V_>& p, const TParamPolynomial<S_, P_, V_>& q) const
    {
        const unsigned dp = p.degree();
        const unsigned dq = q.degree();
        // The degree is the largest over all terms, not that of the first term: the list is sorted
        // by parameter first, so a term of higher degree may stand further back.
        if (dp != dq) {
            return dp < dq;
        }
        auto a = p.begin();
        auto b = q.begin();
        for (; a != p.end() && b != q.end(); ++a, ++b) {
            if (termOrder_(*a, *b)) {
                return true;
            }
            // Reached when the left term is not smaller. Equal terms let the loop go on; a
            // difference settles the answer as false.
            if (!(*a == *b)) {
                return false;
            }
        }
        // One list is exhausted and all compared terms were equal. The shorter list is the
        // smaller, and two equal polynomials give false, as a strict order requires.
        return a == p.end() && b != q.end();
    }

private:
    Order<TParamMonomial<S_, P_, V_>> termOrder_;
};

// Files that include this header use the instantiations from param_polynomial.cpp instead of
// generating their own. The two lists must name the same instantiations, or linking can fail.
extern template class TParamMonomial<Symbol, Parameter, Decimal>;
extern template class TParamPolynomial<Symbol, Parameter, Decimal>;
extern template std::ostream& operator<<(std::ostream&, const TParamMonomial<Symbol, Parameter, Decimal>&);
extern template std::ostream& operator<<(std::ostream&, const TParamPolynomial<Symbol, Parameter, Decimal>&);

// Specialisations must be declared before a use that would instantiate the general template, so
// these declarations belong in the header although the bodies are in the .cpp file.
template<>
const TParamPolynomial<Symbol, Parameter, Decimal>& getZero<TParamPolynomial<Symbol, Parameter, Decimal>>();

template<>
bool is_zero<TParamPolynomial<Symbol, Parameter, Decimal>>(const TParamPolynomial<Symbol, Parameter, Decimal>& value);

} // namespace math

#endif
