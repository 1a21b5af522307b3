/*
 * Collects the monomials of a Gram basis for the polynomials handed to extend, which adds to the
 * set that earlier calls left. A call first reads the exponents of the polynomial into ranges per
 * variable, degree limits and a set of points. CandidateWalk then enumerates the exponent vectors
 * within those limits and calls back into extend, which above degree 2 tests them against the
 * convex hull and gathers the survivors in a local copy. Oversized exponents, too many candidates
 * and too large a basis end in SolverException before the stored set is touched.
 */
#include "solver/newton_polytope.h"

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
#include "math/point.h"
#include "math/polytope.h"
#include "utils/string_join.h"
#include "solver/solver_exception.h"
#include "utils/exception.h"

namespace solver {

namespace {

typedef NewtonPolytope::Monomial Monomial;

// What the exponents of a polynomial say about its Newton polytope.
struct ExponentRange {
    std::uint64_t bound = 0;   // the candidate bound (e + 1) / divisor
    std::uint64_t highest = 0; // largest exponent over all monomials
    std::uint64_t lowest = 0;  // smallest exponent over all monomials
};

// The largest exponent let through is (INT_MAX - 1) / 2 = 1073741823, for which 2e + 1 is exactly
// INT_MAX.
int coordinate(const math::Symbol& symbol, std::uint64_t exponent)
{
    // 2e + 1 must fit as well.
    if (exponent > (INT_MAX - 1) / 2) {
        std::ostringstream message;
        message << "Refusing the Newton polytope: the exponent " << exponent << " of " << symbol << " is too large";
        throw SolverException(message.str());
    }
    return static_cast<int>(exponent);
}

// Half of the value, rounded up, with negative values giving 0: 3 gives 2, 4 gives 2, -1 gives 0.
// The signed argument lets callers subtract below zero first.
std::uint64_t ceilHalf(std::int64_t value)
{
    return value <= 0 ? 0 : static_cast<std::uint64_t>((value + 1) / 2);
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
        // Runs backwards so that restLow_[i] is the sum of low_ from position i on. The extra last
        // entry stays 0, which lets walk read position + 1 at the last variable.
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
    // Fixes one variable per level, with `degree` the sum of those already chosen. For two
    // variables with range 0 to 2 and both degree limits 2, the first takes 0, 1 and 2, `start`
    // lifts the second to 2, 1 and 0, and the visits are (0,2), (1,1) and (2,0).
    template<class Visit>
    void walk(std::size_t position, std::uint64_t degree, Visit& visit)
    {
        // Without variables this holds at once, so visit still runs one time, for the constant
        // monomial.
        if (position == variables_.size()) {
            visit();
            return;
        }
        // Below `start` the later variables could not reach lowDegree_.
        std::uint64_t start = low_[position];
        const std::uint64_t reachable = degree + restHigh_[position + 1];
        if (reachable < lowDegree_) {
            start = std::max(start, lowDegree_ - reachable);
        }
        for (std::uint64_t e = start; e <= high_[position]; ++e) {
            const std::uint64_t reached = degree + e;
            // The later variables add at least restLow_. The total grows with e, so once it passes
            // highDegree_ the larger exponents fail too.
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

// A basis of exactly maxBasisSize monomials still passes.
void NewtonPolytope::checkBasisSize(std::size_t monomials, const std::string& detail)
{
    if (monomials > maxBasisSize) {
        std::ostringstream message;
        message << "Refusing a Gram basis of " << monomials << " monomials (limit " << maxBasisSize << ")" << detail;
        throw SolverException(message.str());
    }
}

void NewtonPolytope::extend(const ParamPolynomial& polynomial, unsigned divisor)
{
    if (divisor == 0) {
        throw utils::WrongUsage("The exponents of a Newton polytope can not be divided by 0");
    }
    std::set<math::Symbol> symbols;
    polynomial.symbols(symbols);

    // Exponents per variable and degrees over all monomials (parameters
    // play no part). A variable absent from a monomial has exponent 0 there.
    std::map<math::Symbol, ExponentRange> ranges;
    for (const math::Symbol& s : symbols) {
        ranges[s];
    }
    std::uint64_t highestDegree = 0;
    std::uint64_t lowestDegree = UINT64_MAX;
    bool first = true;
    math::Polytope points;
    for (const auto& term : polynomial) {
        const Monomial& monomial = term.monomial();
        math::Point point(symbols);
        std::uint64_t degree = 0;
        std::map<math::Symbol, std::uint64_t> exponents;
        for (const auto& power : monomial) {
            point.setPostion(power.symbol(), coordinate(power.symbol(), power.exponent()));
            exponents[power.symbol()] += power.exponent();
            degree += power.exponent();
        }
        for (auto& entry : ranges) {
            const auto found = exponents.find(entry.first);
            const std::uint64_t e = found == exponents.end() ? 0 : found->second;
            ExponentRange& range = entry.second;
            if (e > 0) {
                // With divisor 2 this is half the exponent rounded up, 3 giving 2; with divisor 1
                // it is e + 1. An exponent of 0 is skipped because (0 + 1) / 1 would count as 1.
                range.bound = std::max<std::uint64_t>(range.bound, (e + 1) / divisor);
            }
            range.highest = std::max(range.highest, e);
            // The default of 0 would win every minimum, so the first monomial sets the value
            // outright.
            range.lowest = first ? e : std::min(range.lowest, e);
        }
        highestDegree = std::max(highestDegree, degree);
        lowestDegree = std::min(lowestDegree, degree);
        first = false;
        points.addPoint(point);
    }
    if (first) {
        lowestDegree = 0;
    }

    // Candidates: products of the variables with each exponent within its
    // bound and total degree at most the polynomial's. Above degree 2 a
    // candidate e stays only when 2e or 2e + (1, ..., 1) lies in the hull of
    // the exponents; both lie within the hull's coordinate and degree
    // ranges, so candidates outside those ranges are never generated.
    const bool useHull = highestDegree > 2;
    std::vector<math::Symbol> variables;
    std::vector<std::uint64_t> low;
    std::vector<std::uint64_t> high;
    for (const auto& entry : ranges) {
        const ExponentRange& range = entry.second;
        variables.push_back(entry.first);
        // 2e must not exceed the highest exponent, and 2e + 1 must reach the lowest. For x^4 + x^2
        // with divisor 2, low is ceilHalf(1) = 1 and high is min(2, 2) = 2, which leaves x and
        // x^2.
        if (useHull) {
            low.push_back(ceilHalf(static_cast<std::int64_t>(range.lowest) - 1));
            high.push_back(std::min(range.bound, range.highest / 2));
        } else {
            low.push_back(0);
            high.push_back(range.bound);
        }
    }
    // Up to degree 2 the bounds decide alone and the degree is not halved: x^2 + y with divisor 2
    // has bound 1 for both variables and gives 1, x, y and xy. Above that, 2e + (1, ..., 1) adds
    // one degree per variable, hence the symbol count taken off: a lowest degree of 4 in two
    // variables gives ceilHalf(2) = 1.
    const std::uint64_t highDegree = useHull ? highestDegree / 2 : highestDegree;
    const std::uint64_t lowDegree =
        useHull ? ceilHalf(static_cast<std::int64_t>(lowestDegree) - static_cast<std::int64_t>(symbols.size())) : 0;

    // Built on the first candidate that is not itself an exponent point.
    std::unique_ptr<math::ConvexHull> hull;
    const math::Polytope::PointSet exponentPoints = points.pointSet();
    auto inHull = [&](const math::Point& point) {
        if (exponentPoints.count(point) > 0) {
            return true;
        }
        if (!hull) {
            hull.reset(new math::ConvexHull(points));
        }
        return hull->contains(point, false);
    };

    // A copy, so that an exception further down leaves the stored set as it was before the call.
    Monomials result(data_->polytope);
    std::size_t examined = 0;
    std::size_t members = result.size();
    CandidateWalk candidates(variables, low, high, lowDegree, highDegree);
    candidates.walk([&]() {
        // Counts the vectors the hull rejects as well, which bounds the work and not just the
        // result. If the basis limit is already passed too, the message names that one, with "more
        // than" because the walk stops early.
        if (++examined > maxCandidates) {
            std::ostringstream message;
            if (members > maxBasisSize) {
                message << "Refusing a Gram basis of more than " << members << " monomials (limit " << maxBasisSize
                        << ")";
            } else {
                message << "Refusing the Newton polytope: more than " << maxCandidates << " candidate monomials (limit "
                        << maxCandidates << ")";
            }
            message << sizes(highestDegree, symbols.size());
            throw SolverException(message.str());
        }
        const std::vector<std::uint64_t>& e = candidates.exponents();
        if (useHull) {
            math::Point doubled(symbols);
            math::Point shifted(symbols);
            for (std::size_t i = 0; i < e.size(); ++i) {
                doubled.setPostion(variables[i], static_cast<int>(2 * e[i]));
                shifted.setPostion(variables[i], static_cast<int>(2 * e[i] + 1));
            }
            if (!inHull(doubled) && !inHull(shifted)) {
                return;
            }
        }
        // The all-zero vector leaves the terms empty and so gives the constant monomial.
        Monomial::Terms terms;
        for (std::size_t i = 0; i < e.size(); ++i) {
            if (e[i] > 0) {
                terms.emplace_back(variables[i], static_cast<unsigned>(e[i]));
            }
        }
        Monomial monomial(std::move(terms), math::Decimal(1));
        // At the limit the set stops growing, but new monomials are still counted so that the
        // refusal can name their full number: with a limit of 3 and 5 distinct monomials, result
        // holds 3 and members ends at 5. The walk yields each vector once, so none is counted
        // twice.
        if (members < maxBasisSize) {
            members += result.insert(monomial).second ? 1 : 0;
        } else if (result.find(monomial) == result.end()) {
            ++members;
        }
    });
    // Must precede the swap: past the limit, result lacks the monomials that were only counted.
    checkBasisSize(members, sizes(highestDegree, symbols.size()));
    data_.prepareWrite();
    data_->polytope.swap(result);
}

std::ostream& operator<<(std::ostream& os, const NewtonPolytope& polytope)
{
    os << "NewtonPolytope{ ";
    return utils::writeJoined(os, polytope, ", ") << "}";
}

} // namespace solver
