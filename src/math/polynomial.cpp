/*
 * Instantiates the polynomial templates for Symbol and Decimal, and turns polynomial equalities
 * into a substitution for their variables. Single equalities are solved either strictly, giving a
 * value free of the symbol, or loosely, giving a value that may still mention it. The system
 * solver repeats the strict way, feeding each solution into the equalities still open and into the
 * earlier solutions. Only when that stops making progress does it try the loose way on the rest.
 */
#include "math/polynomial.h"

namespace math {

// The powers and monomials are instantiated here, beside the polynomials,
// since some of their operations give polynomials.
template class TBaseTerm<Symbol, Decimal>;
template class TMonomial<Symbol, Decimal>;
template class TPolynomial<Symbol, Decimal>;

template<>
const TPolynomial<Symbol, Decimal>& getZero<TPolynomial<Symbol, Decimal> >()
{
    static const TPolynomial<Symbol, Decimal> zero(getZero<Decimal>());
    return zero;
}

template<>
bool is_zero<TPolynomial<Symbol, Decimal> >(const TPolynomial<Symbol, Decimal>& value)
{
    static const TPolynomial<Symbol, Decimal> zero = getZero<TPolynomial<Symbol, Decimal> >();
    // One comparison is enough because canonical form leaves a single way to write zero.
    return value == zero;
}

bool solveForLinearSymbol(const TPolynomial<Symbol, Decimal>& p, Symbol& symbol, TPolynomial<Symbol, Decimal>& value)
{
    std::map<Symbol, unsigned> exponents;
    p.maxExponents(exponents);
    const auto linear = std::find_if(exponents.begin(), exponents.end(),
                                     [](const std::pair<const Symbol, unsigned>& e) { return e.second == 1; });
    if (linear == exponents.end()) {
        return false;
    }
    // For p = xy + x this takes the coefficient 1 of xy, and the value becomes -xy. It still
    // mentions x, yet equals x wherever p is 0.
    const Decimal c = p.coefficient(linear->first);
    value = p - TPolynomial<Symbol, Decimal>(linear->first, 1, c);
    value /= -c;
    symbol = linear->first;
    return true;
}

namespace {

typedef TPolynomial<Symbol, Decimal> Polynomial;

bool holds(const TMonomial<Symbol, Decimal>& m, const Symbol& symbol)
{
    return std::any_of(m.begin(), m.end(),
                       [&symbol](const TBaseTerm<Symbol, Decimal>& t) { return t.symbol() == symbol; });
}

// p == 0 as symbol == value, for the first symbol by name that p holds in
// one monomial only, alone and to the power 1: p = c*symbol + r with r free
// of the symbol. Every such symbol is offered to `accept` in turn.
template<class Accept>
bool solveAffine(const Polynomial& p, Accept accept)
{
    std::map<Symbol, unsigned> exponents;
    p.maxExponents(exponents);
    for (const auto& [symbol, exponent] : exponents) {
        if (exponent != 1) {
            continue;
        }
        const TMonomial<Symbol, Decimal>* lone = nullptr;
        bool affine = true;
        for (const TMonomial<Symbol, Decimal>& m : p) {
            if (holds(m, symbol)) {
                // The largest exponent is 1, so a monomial with a single power is exactly
                // c*symbol. In 2x + yz, x qualifies; in xy + x it does not, because xy holds a
                // second power.
                affine = affine && m.terms().size() == 1;
                lone = &m;
            }
        }
        if (!affine || lone == nullptr) {
            continue;
        }
        const Decimal c = lone->coefficient();
        Polynomial value = p - Polynomial(symbol, 1, c);
        // For 2x + y - 4 this gives x = -0.5y + 2.
        value /= -c;
        if (accept(symbol, value)) {
            return true;
        }
    }
    return false;
}

unsigned largestDegree(const std::map<Symbol, Polynomial>& substitution)
{
    unsigned result = 0;
    for (const auto& entry : substitution) {
        result = std::max(result, entry.second.degree());
    }
    return result;
}

} // namespace

EqualitySolution solveEqualities(const std::vector<Polynomial>& equalities)
{
    // Starts at 1 so that linear solutions are always allowed.
    unsigned bound = 1;
    for (const Polynomial& q : equalities) {
        bound = std::max(bound, q.degree());
    }
    EqualitySolution result;
    std::map<Symbol, Polynomial>& solved = result.substitution;
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < equalities.size(); ++i) {
        open.push_back(i);
    }
    // A later solution can open up an earlier equality. With xy - 1 and y - 2, the first pass
    // solves only y = 2; the second sees 2x - 1 and gives x = 0.5. Each further pass needs a
    // solved equality, so the loop ends.
    for (bool progress = true; progress;) {
        progress = false;
        std::vector<std::size_t> left;
        for (const std::size_t i : open) {
            Polynomial q = equalities[i];
            // Solved values mention no solved symbol, so after this step q holds none either and
            // any symbol found in it is new.
            q.substituteSymbol(solved);
            if (q.isZero()) {
                continue;
            }
            const bool taken = solveAffine(q, [&](const Symbol& symbol, const Polynomial& value) {
                if (value.degree() > bound) {
                    return false;
                }
                // Composed on a copy, so that rejecting this symbol leaves the accepted solutions
                // as they were and the next candidate can be tried.
                std::map<Symbol, Polynomial> composed(solved);
                const std::map<Symbol, Polynomial> step{{symbol, value}};
                for (auto& entry : composed) {
                    entry.second.substituteSymbol(step);
                }
                // Checked again after composing, since a value within the bound can still raise
                // the degree of an earlier one: x = y^2 with y = z^2 becomes z^4.
                if (largestDegree(composed) > bound) {
                    return false;
                }
                composed.emplace(symbol, value);
                solved = std::move(composed);
                return true;
            });
            if (taken) {
                progress = true;
            } else {
                left.push_back(i);
            }
        }
        open = std::move(left);
    }

    // Symbols solved for without substitution into the others: each stays
    // the identity where its equality holds.
    std::map<Symbol, Polynomial> projections;
    for (const std::size_t i : open) {
        Polynomial q = equalities[i];
        q.substituteSymbol(solved);
        Symbol symbol;
        Polynomial value;
        if (q.isZero()) {
            continue;
        }
        // Where the solved equalities hold, the substitution changes
        // nothing, so this one would be c == 0 there.
        result.contradictory = result.contradictory || q.isConstant();
        // A symbol gets at most one projection; a second equality that picks the same symbol is
        // listed as unused. A constant has no symbol to solve for and ends up there too.
        if (solveForLinearSymbol(q, symbol, value) && projections.count(symbol) == 0) {
            projections.emplace(symbol, value);
        } else {
            result.unused.push_back(i);
        }
    }
    if (!projections.empty()) {
        // Replaces projected symbols inside the solved values, because the substitution is applied
        // to all symbols at once and not repeatedly.
        for (auto& entry : solved) {
            entry.second.substituteSymbol(projections);
        }
        // No key can collide, since the projected symbols come from equalities already rid of
        // solved symbols.
        solved.insert(projections.begin(), projections.end());
    }
    return result;
}

} // namespace math
