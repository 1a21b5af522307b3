/*
 * Writes a parametric polynomial as one symmetric matrix per parameter over a basis of monomials,
 * so that multiplying the basis onto each matrix from both sides and summing gives the polynomial
 * back. The constructor finds two basis monomials for each term and addEntry stores the
 * coefficient in their cells; reverse multiplies everything out again, and reproduces checks the
 * identity without building the sum. Cells refer to the basis by position, so reverse and
 * reproduces need the basis of the constructor in the same order.
 */
#include "solver/sos/sums_of_squares.h"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <utility>

#include "math/helpers.h"
#include "math/order.h"
#include "solver/base/solver_exception.h"

namespace solver {

namespace {

typedef SumsOfSquares::Monomial Monomial;
using math::ParamMonomial;

// The fixed split of a monomial into a left and a right half: even
// exponents in halves, odd ones alternately with the larger and the smaller
// part on the left, starting with the larger.
void split(const Monomial& m, Monomial& left, Monomial& right)
{
    Monomial::Terms l;
    Monomial::Terms r;
    bool largerLeft = true;
    // Alternating the larger part keeps the degrees of the halves within one of each other. For
    // x^3*y^3*z^2, x gives 2 left and 1 right, y gives 1 and 2, z gives 1 and 1, so the halves are
    // x^2*y*z and x*y^2*z.
    for (const auto& power : m) {
        const unsigned e = power.exponent();
        unsigned a = e / 2;
        if (e % 2 != 0) {
            a = largerLeft ? e / 2 + 1 : e / 2;
            largerLeft = !largerLeft;
        }
        // A share of zero is left out of the terms: x*y splits into plain x and plain y.
        if (a > 0) {
            l.emplace_back(power.symbol(), a);
        }
        if (e - a > 0) {
            r.emplace_back(power.symbol(), e - a);
        }
    }
    // Both halves get coefficient one, as they serve only for the basis lookup; the term's own
    // coefficient goes to addEntry separately.
    left = Monomial(std::move(l), math::Decimal(1));
    right = Monomial(std::move(r), math::Decimal(1));
}

} // namespace

SumsOfSquares::SumsOfSquares(const ParamPolynomial& polynomial, const Basis& basis)
    : data_(static_cast<unsigned>(basis.size()))
{
    // Lookup by equality; the first of equal basis monomials wins.
    std::map<Monomial, unsigned, math::Order<Monomial> > index{math::Order<Monomial>(math::DEG_REVLEX)};
    for (std::size_t i = 0; i < basis.size(); ++i) {
        index.emplace(basis[i], static_cast<unsigned>(i));
    }
    for (const ParamMonomial& term : polynomial) {
        const math::Decimal c = term.coefficient();
        if (math::is_zero<math::Decimal>(c)) {
            continue;
        }
        const Monomial m(term.terms(), math::Decimal(1));
        Monomial left;
        Monomial right;
        split(m, left, right);
        const auto l = index.find(left);
        const auto r = index.find(right);
        if (l != index.end() && r != index.end()) {
            addEntry(term.parameter(), l->second, r->second, c);
            continue;
        }
        // The fixed split can miss: x^2*y^2 + x*y + 1 has the basis 1, x*y,
        // in which x*y is 1 times x*y, not x times y.
        bool placed = false;
        // Tries each basis monomial as one factor and looks up the quotient. In the example above,
        // 1 divides x*y and the quotient x*y is at position 1, so the entry goes to positions 0
        // and 1. The search stops at the first pair, or the coefficient would be entered more than
        // once.
        for (std::size_t i = 0; i < basis.size() && !placed; ++i) {
            if (basis[i].isZero() || !m.isDivisibleBy(basis[i])) {
                continue;
            }
            const auto j = index.find(m / basis[i]);
            if (j != index.end()) {
                addEntry(term.parameter(), static_cast<unsigned>(i), j->second, c);
                placed = true;
            }
        }
        // A term left out would make the matrices stand for a different polynomial, so the
        // construction fails as a whole.
        if (!placed) {
            std::ostringstream message;
            message << "No SumsOfSquares for polynomial " << polynomial << " failed monomial is " << m
                    << ". The polytope lacks the monomials " << left << " or " << right << ". The polytope is {";
            for (const Monomial& b : basis) {
                message << b << ",";
            }
            message << "}";
            throw SolverException(message.str());
        }
    }
}

void SumsOfSquares::addEntry(const math::Parameter& parameter, unsigned i, unsigned j, const math::Decimal& c)
{
    Data* data = data_.write();
    auto found = data->entries.find(parameter);
    // A matrix is made on first use, so a parameter whose terms all have coefficient zero gets
    // none.
    if (found == data->entries.end()) {
        const unsigned n = data->dimension;
        found = data->entries.emplace(parameter, Matrix(n, n, math::getZero<math::Decimal>())).first;
    }
    Matrix& matrix = found->second;
    // A diagonal cell counts once in the product, a mirrored pair twice, hence the halves below.
    // With x and y at positions 0 and 1, 6*x*y puts 3 into (0, 1) and 3 into (1, 0), which add up
    // to 6 again.
    if (i == j) {
        matrix.at(i, i) += c;
        return;
    }
    const math::Decimal half = c / math::Decimal(2);
    matrix.at(i, j) += half;
    matrix.at(j, i) += half;
}

void SumsOfSquares::reverse(const Basis& basis, ParamPolynomial& polynomial) const
{
    std::vector<ParamMonomial> terms;
    for (const auto& entry : data_->entries) {
        // Both cells of a mirrored pair yield a term of their own, and the normalisation below
        // joins them. The result is added to what polynomial already holds, so a caller who wants
        // only the matrices' sum must pass an empty one.
        entry.second.forEachNonZero([&](std::uint32_t i, std::uint32_t j, const math::Decimal& value) {
            terms.emplace_back(basis.at(i) * basis.at(j) * value, entry.first);
        });
    }
    if (!terms.empty()) {
        // One normalisation for the whole sum.
        polynomial += ParamPolynomial(terms);
    }
}

bool SumsOfSquares::reproduces(const Basis& basis, const ParamPolynomial& polynomial) const
{
    // Every product of two basis monomials gets a number, equal products
    // the same one; the sums are then kept per parameter and product.
    std::map<Monomial, std::size_t, math::Order<Monomial> > numbers{math::Order<Monomial>(math::DEG_REVLEX)};
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> productOf;
    // A known monomial keeps its number, a new one gets the next free one. With the basis 1, x,
    // x^2, the cells (0, 2) and (1, 1) both give x^2 and so share a number and a sum.
    auto number = [&](const Monomial& m) {
        return numbers.emplace(Monomial(m.terms(), math::Decimal(1)), numbers.size()).first->second;
    };
    std::map<std::pair<math::Parameter, std::size_t>, math::Decimal> sums;
    for (const auto& entry : data_->entries) {
        entry.second.forEachNonZero([&](std::uint32_t i, std::uint32_t j, const math::Decimal& value) {
            // The ordered pair lets (i, j) and (j, i) share one entry, so their product is
            // computed once while both values are still added.
            const auto key = std::make_pair(std::min(i, j), std::max(i, j));
            auto found = productOf.find(key);
            if (found == productOf.end()) {
                found = productOf.emplace(key, number(basis.at(i) * basis.at(j))).first;
            }
            sums[{entry.first, found->second}] += value;
        });
    }
    for (const ParamMonomial& term : polynomial) {
        if (math::is_zero<math::Decimal>(term.coefficient())) {
            continue;
        }
        // The polynomial is subtracted from the sums, so equality means that each sum ends at
        // zero. A term that no cell covers opens a new sum and stays behind as a difference.
        sums[{term.parameter(), number(term.monomial())}] -= term.coefficient();
    }
    for (const auto& entry : sums) {
        if (!math::is_zero<math::Decimal>(entry.second)) {
            return false;
        }
    }
    return true;
}

void SumsOfSquares::toLinMatrixExpr(LinMatExpr& expression) const
{
    for (const auto& entry : data_->entries) {
        expression += LinMatTerm(entry.first, entry.second);
    }
}

std::ostream& operator<<(std::ostream& os, const SumsOfSquares& sos)
{
    os << "SumsOfSquares: ";
    bool first = true;
    for (const auto& entry : sos) {
        if (!first) {
            os << " + ";
        }
        first = false;
        // The matrix of the default parameter is printed without a factor, as in A + p*B.
        if (entry.first != ParamMonomial::getDefaultParameter()) {
            os << entry.first << "*";
        }
        os << entry.second;
    }
    return os;
}

} // namespace solver
