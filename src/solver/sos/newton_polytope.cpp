/*
 * Finds the monomials m for which divisor * m lies in the convex hull of the exponents of given
 * polynomials, and adds them to a stored set that serves as a Gram basis. extend gathers the
 * exponents with their ranges, addCandidates lets CandidateWalk list the integer vectors within
 * the divided ranges, and a hull test decides on each. Repeated calls accumulate in the same set.
 * Oversized exponents, too many candidates and too large a basis raise SolverException, and the
 * stored set changes only at the end of a successful call.
 */
#include "solver/sos/newton_polytope.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "math/convex_hull.h"
#include "math/helpers.h"
#include "math/point.h"
#include "math/polytope.h"
#include "utils/string_join.h"
#include "solver/base/solver_exception.h"
#include "utils/exception.h"

namespace solver {

namespace {

// With a 32-bit int the largest exponent that passes is 1073741823; gatherExponents calls this for
// the check alone.
int coordinate(const math::Symbol& symbol, std::uint64_t exponent)
{
    // The hull's coordinates are ints; half their range keeps a margin.
    if (exponent > (INT_MAX - 1) / 2) {
        std::ostringstream message;
        message << "Refusing the Newton polytope: the exponent " << exponent << " of " << symbol << " is too large";
        throw SolverException(message.str());
    }
    return static_cast<int>(exponent);
}

// Walks every exponent vector within the per-variable ranges whose total
// degree lies in [lowDegree, highDegree], and hands each to `visit`.
class CandidateWalk {
public:
    CandidateWalk(std::vector<math::Symbol> variables, std::vector<std::uint64_t> low, std::vector<std::uint64_t> high,
                  std::uint64_t lowDegree, std::uint64_t highDegree)
        : variables_(std::move(variables))
        , low_(std::move(low))
        , high_(std::move(high))
        , lowDegree_(lowDegree)
        , highDegree_(highDegree)
        , exponents_(variables_.size(), 0)
    {
        // The least degree the variables after position i can still add.
        restLow_.assign(variables_.size() + 1, 0);
        // Suffix sums with a 0 at the end: low {1, 0, 2} gives {3, 2, 2, 0}. walk reads index
        // position + 1, the sum over the variables after the current one.
        for (std::size_t i = variables_.size(); i > 0; --i) {
            restLow_[i - 1] = restLow_[i] + low_[i - 1];
        }
        restHigh_.assign(variables_.size() + 1, 0);
        for (std::size_t i = variables_.size(); i > 0; --i) {
            restHigh_[i - 1] = restHigh_[i] + high_[i - 1];
        }
    }

    template<class Visit>
    void walk(Visit visit)
    {
        walk(0, 0, visit);
    }

    const std::vector<math::Symbol>& variables() const { return variables_; }
    const std::vector<std::uint64_t>& exponents() const { return exponents_; }

private:
    // Fixes one variable per level of recursion and calls visit once all are set; with no
    // variables it visits the empty vector once. A variable whose low exceeds its high leaves no
    // candidate at all.
    template<class Visit>
    void walk(std::size_t position, std::uint64_t degree, Visit& visit)
    {
        if (position == variables_.size()) {
            visit();
            return;
        }
        // Below `start` the later variables could not reach lowDegree_.
        std::uint64_t start = low_[position];
        // With lowDegree_ 4, degree 1 and at most 2 from the later variables, start becomes at
        // least 1.
        const std::uint64_t reachable = degree + restHigh_[position + 1];
        if (reachable < lowDegree_) {
            start = std::max(start, lowDegree_ - reachable);
        }
        for (std::uint64_t e = start; e <= high_[position]; ++e) {
            const std::uint64_t reached = degree + e;
            // A larger e only adds degree, so the rest of the range can be skipped.
            if (reached + restLow_[position + 1] > highDegree_) {
                break;
            }
            exponents_[position] = e;
            walk(position + 1, reached, visit);
        }
        exponents_[position] = 0;
    }

    std::vector<math::Symbol> variables_;
    std::vector<std::uint64_t> low_;
    std::vector<std::uint64_t> high_;
    std::uint64_t lowDegree_;
    std::uint64_t highDegree_;
    std::vector<std::uint64_t> restLow_;
    std::vector<std::uint64_t> restHigh_;
    std::vector<std::uint64_t> exponents_;
};

std::string sizes(std::uint64_t degree, std::size_t variables)
{
    std::ostringstream out;
    out << " (polynomial of degree " << degree << " in " << variables << (variables == 1 ? " variable)" : " variables)");
    return out.str();
}

} // namespace

NewtonPolytope::Data::Data()
    : polytope(math::Order<Monomial>(math::DEG_REVLEX))
{
}

NewtonPolytope::NewtonPolytope() = default;

void NewtonPolytope::checkBasisSize(std::size_t monomials, const std::string& detail)
{
    // A basis of exactly maxBasisSize monomials still passes.
    if (monomials > maxBasisSize) {
        std::ostringstream message;
        message << "Refusing a Gram basis of " << monomials << " monomials (limit " << maxBasisSize << ")" << detail;
        throw SolverException(message.str());
    }
}

void NewtonPolytope::extend(const ParamPolynomial& polynomial, unsigned divisor)
{
    extend(std::vector<ParamPolynomial>{polynomial}, divisor);
}

void NewtonPolytope::extend(const std::vector<ParamPolynomial>& polynomials, unsigned divisor)
{
    if (divisor == 0) {
        throw utils::WrongUsage("The exponents of a Newton polytope can not be divided by 0");
    }
    const Exponents exponents = gatherExponents(polynomials);
    // A copy of the monomials found so far, so the basis grows over calls. It is swapped in at the
    // end, and a refusal on the way leaves the stored set unchanged.
    Monomials result(data_->polytope);
    if (exponents.points.empty()) {
        // Nothing to represent: the constant monomial stands for the zero
        // polynomial, as a zero gap of a constraint has always brought it in.
        result.insert(Monomial(math::Decimal(1)));
    } else {
        addCandidates(exponents, divisor, result);
    }
    data_.write()->polytope.swap(result);
}

NewtonPolytope::Exponents NewtonPolytope::gatherExponents(const std::vector<ParamPolynomial>& polynomials)
{
    // Exponents per variable and degrees over all monomials of all the
    // polynomials (parameters play no part); a variable absent from a
    // monomial has exponent 0 there.
    Exponents result;
    for (const ParamPolynomial& polynomial : polynomials) {
        polynomial.symbols(result.symbols);
    }
    std::map<math::Symbol, std::size_t> axis;
    for (const math::Symbol& s : result.symbols) {
        // Numbers the symbols in their iteration order, which addCandidates also uses for its
        // variables, so index i means the same variable in both.
        axis.emplace(s, axis.size());
    }
    const std::size_t n = result.symbols.size();
    // The minimums start at the largest value so that the first point replaces them. Without a
    // non-zero term they stay there and mean nothing, which is why extend calls addCandidates only
    // when there are points.
    result.lowest.assign(n, UINT64_MAX);
    result.highest.assign(n, 0);
    result.lowestDegree = UINT64_MAX;
    std::vector<std::uint64_t> point(n);
    for (const ParamPolynomial& polynomial : polynomials) {
        for (const auto& term : polynomial) {
            if (math::is_zero<math::Decimal>(term.coefficient())) {
                // A lone zero term stands for the zero polynomial.
                continue;
            }
            std::fill(point.begin(), point.end(), 0);
            std::uint64_t degree = 0;
            for (const auto& power : term.monomial()) {
                coordinate(power.symbol(), power.exponent());
                point[axis.at(power.symbol())] += power.exponent();
                degree += power.exponent();
            }
            for (std::size_t i = 0; i < n; ++i) {
                result.lowest[i] = std::min(result.lowest[i], point[i]);
                result.highest[i] = std::max(result.highest[i], point[i]);
            }
            result.lowestDegree = std::min(result.lowestDegree, degree);
            result.highestDegree = std::max(result.highestDegree, degree);
            result.points.insert(point);
        }
    }
    return result;
}

void NewtonPolytope::addCandidates(const Exponents& exponents, unsigned divisor, Monomials& result)
{
    // A monomial m of a square's root has divisor * m in the hull of the
    // exponents, so each of its exponents and its degree lie in the ranges
    // of the exponents divided by the divisor: no candidate outside those
    // ranges is generated.
    auto up = [divisor](std::uint64_t value) { return (value + divisor - 1) / divisor; };
    const std::vector<math::Symbol> variables(exponents.symbols.begin(), exponents.symbols.end());
    std::vector<std::uint64_t> low;
    std::vector<std::uint64_t> high;
    for (std::size_t i = 0; i < variables.size(); ++i) {
        // Lower bounds round up and upper bounds down: exponents 3 to 7 with divisor 2 leave 2 to
        // 3. The polynomial x alone gives 1 to 0, hence no candidate.
        low.push_back(up(exponents.lowest[i]));
        high.push_back(exponents.highest[i] / divisor);
    }
    const std::uint64_t lowDegree = up(exponents.lowestDegree);
    const std::uint64_t highDegree = exponents.highestDegree / divisor;

    // Built on the first candidate that is not itself an exponent point.
    std::unique_ptr<math::ConvexHull> hull;
    auto latticePoint = [&](const std::vector<std::uint64_t>& e) {
        math::Point point(exponents.symbols);
        for (std::size_t i = 0; i < e.size(); ++i) {
            point.setPostion(variables[i], coordinate(variables[i], e[i]));
        }
        return point;
    };
    // For x^4 + y^2 and divisor 2, the candidates y, x, x*y and x^2 scale to (0,2), (2,0), (2,2)
    // and (4,0). The first and last are exponent points and need no hull; the others lie off the
    // segment between them, so y and x^2 remain.
    auto inHull = [&](const std::vector<std::uint64_t>& scaled) {
        if (exponents.points.count(scaled) > 0) {
            return true;
        }
        if (!hull) {
            math::Polytope polytope;
            for (const std::vector<std::uint64_t>& e : exponents.points) {
                polytope.addPoint(latticePoint(e));
            }
            hull.reset(new math::ConvexHull(polytope));
        }
        return hull->contains(latticePoint(scaled), false);
    };

    std::size_t examined = 0;
    // Starts from the monomials already in the set, because the limit holds for the whole basis.
    std::size_t members = result.size();
    CandidateWalk candidates(variables, low, high, lowDegree, highDegree);
    candidates.walk([&]() {
        // Counted before the hull test, so rejected candidates use up this limit too.
        if (++examined > maxCandidates) {
            std::ostringstream message;
            // If the basis is already over its limit, that is the reason reported; the walk stops
            // early here, so the count is only a lower bound.
            if (members > maxBasisSize) {
                message << "Refusing a Gram basis of more than " << members << " monomials (limit " << maxBasisSize
                        << ")";
            } else {
                message << "Refusing the Newton polytope: more than " << maxCandidates << " candidate monomials (limit "
                        << maxCandidates << ")";
            }
            message << sizes(exponents.highestDegree, variables.size());
            throw SolverException(message.str());
        }
        const std::vector<std::uint64_t>& e = candidates.exponents();
        std::vector<std::uint64_t> scaled(e.size());
        for (std::size_t i = 0; i < e.size(); ++i) {
            // Can not exceed highest[i], as the walk keeps e[i] at or below highest[i] / divisor.
            scaled[i] = divisor * e[i];
        }
        if (!inHull(scaled)) {
            return;
        }
        Monomial::Terms terms;
        for (std::size_t i = 0; i < e.size(); ++i) {
            // Exponents of 0 are left out, so the all-zero vector becomes the constant monomial.
            if (e[i] > 0) {
                terms.emplace_back(variables[i], static_cast<unsigned>(e[i]));
            }
        }
        Monomial monomial(std::move(terms), math::Decimal(1));
        // From the limit on, new monomials are counted but no longer stored: the set stops
        // growing, yet the check after the walk can name the full count. The walk yields each
        // vector once, so none is counted twice.
        if (members < maxBasisSize) {
            members += result.insert(monomial).second ? 1 : 0;
        } else if (result.find(monomial) == result.end()) {
            ++members;
        }
    });
    checkBasisSize(members, sizes(exponents.highestDegree, variables.size()));
}

std::ostream& operator<<(std::ostream& os, const NewtonPolytope& polytope)
{
    os << "NewtonPolytope{ ";
    return utils::writeJoined(os, polytope, ", ") << "}";
}

} // namespace solver
