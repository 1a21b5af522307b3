#include "solver/lmi/lmi_scaling.h"

#include <gmpxx.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <set>

#include "solver/lmi/lmi_solver.h"
#include "utils/exception.h"

namespace solver {

namespace {

typedef optimization::LMIConstraint::Expression Expression;

// The binary logarithm of |value| for a value that is not zero, also where
// it lies beyond the range of a double.
double log2Magnitude(const math::Decimal& value)
{
    const double d = std::fabs(value.toDouble());
    if (d >= DBL_MIN && d <= DBL_MAX) {
        return std::log2(d);
    }
    const mpq_class q = value.toGMPRational();
    long numeratorExponent = 0;
    long denominatorExponent = 0;
    const double numerator = std::fabs(mpz_get_d_2exp(&numeratorExponent, q.get_num_mpz_t()));
    const double denominator = mpz_get_d_2exp(&denominatorExponent, q.get_den_mpz_t());
    return static_cast<double>(numeratorExponent - denominatorExponent) + std::log2(numerator / denominator);
}

double largestMagnitude(const math::LinMatTerm& term)
{
    // In the range of a double the largest entry is found by its double
    // alone; only entries beyond it need their logarithm each.
    double largest = 0.0;
    double beyond = -HUGE_VAL;
    term.matrix().forEachNonZero([&](std::uint32_t, std::uint32_t, const math::Decimal& v) {
        const double d = std::fabs(v.toDouble());
        if (d >= DBL_MIN && d <= DBL_MAX) {
            largest = std::max(largest, d);
        } else {
            beyond = std::max(beyond, log2Magnitude(v));
        }
    });
    return largest > 0.0 ? std::max(std::log2(largest), beyond) : beyond;
}

// Calls f(parameter, log2 of its largest coefficient) for every parameter
// of the constraint with a coefficient that is not zero. A parameter of the
// gap adds its gap's share to its coefficient, which is of the size of the
// larger of the two.
template<class F>
void forEachMagnitude(const optimization::LMIConstraint& constraint, F f)
{
    std::map<math::Parameter, double> gap;
    for (const math::LinMatTerm& term : constraint.gap()) {
        if (term.isTypeScalar() && !term.isZero()) {
            gap.emplace(term.parameter(), largestMagnitude(term));
        }
    }
    for (const math::LinMatTerm& term : constraint.expression()) {
        if (!term.isTypeScalar() || term.isZero()) {
            continue;
        }
        double largest = largestMagnitude(term);
        if (!gap.empty()) {
            const auto found = gap.find(term.parameter());
            if (found != gap.end()) {
                largest = std::max(largest, found->second);
                gap.erase(found);
            }
        }
        if (largest > -HUGE_VAL) {
            f(term.parameter(), largest);
        }
    }
    for (const auto& [parameter, largest] : gap) {
        if (largest > -HUGE_VAL) {
            f(parameter, largest);
        }
    }
}

bool hasProductTerm(const optimization::LMIProblem& problem)
{
    for (const optimization::LMIConstraint& constraint : problem.constraints()) {
        for (const Expression* expression : {&constraint.expression(), &constraint.gap()}) {
            for (const math::LinMatTerm& term : *expression) {
                if (term.isTypeProduct()) {
                    return true;
                }
            }
        }
    }
    return false;
}

// The integer nearest to the value, 0 within the dead zone, and never beyond
// the largest exponent.
int exponentOf(double value)
{
    if (!(std::fabs(value) > LMIScaling::DEAD_ZONE)) {
        return 0;
    }
    const double bound = LMIScaling::LARGEST_EXPONENT;
    return static_cast<int>(std::lround(std::max(-bound, std::min(bound, value))));
}

// One coefficient's place in the fit: row, column and log2 magnitude.
struct Coefficient {
    std::size_t row;
    std::size_t column;
    double magnitude;
};

// The least-squares fit of row and column exponents: minimise
// sum (magnitude + row + column)^2 over the coefficients, by conjugate
// gradients on the normal equations (CGLS), started at 0. Only the
// exponents to within a fraction of 1 matter, and data of order 1 have
// magnitudes near 0 from the start, so few iterations do.
std::vector<double> fit(const std::vector<Coefficient>& coefficients, std::size_t rows, std::size_t columns)
{
    const std::size_t n = rows + columns;
    std::vector<double> x(n, 0.0);
    std::vector<double> r(coefficients.size());
    for (std::size_t k = 0; k < coefficients.size(); ++k) {
        r[k] = -coefficients[k].magnitude;
    }
    const auto transposed = [&](const std::vector<double>& v, std::vector<double>& out) {
        out.assign(n, 0.0);
        for (std::size_t k = 0; k < coefficients.size(); ++k) {
            out[coefficients[k].row] += v[k];
            out[rows + coefficients[k].column] += v[k];
        }
    };
    std::vector<double> s;
    transposed(r, s);
    std::vector<double> p(s);
    double gamma = std::inner_product(s.begin(), s.end(), s.begin(), 0.0);
    const double tolerance = 1e-8 * gamma;
    std::vector<double> q(coefficients.size());
    const int maxIterations = 200;
    for (int iteration = 0; iteration < maxIterations && gamma > tolerance && gamma > 1e-20; ++iteration) {
        for (std::size_t k = 0; k < coefficients.size(); ++k) {
            q[k] = p[coefficients[k].row] + p[rows + coefficients[k].column];
        }
        const double qq = std::inner_product(q.begin(), q.end(), q.begin(), 0.0);
        if (!(qq > 0.0)) {
            break;
        }
        const double alpha = gamma / qq;
        for (std::size_t i = 0; i < n; ++i) {
            x[i] += alpha * p[i];
        }
        for (std::size_t k = 0; k < coefficients.size(); ++k) {
            r[k] -= alpha * q[k];
        }
        transposed(r, s);
        const double next = std::inner_product(s.begin(), s.end(), s.begin(), 0.0);
        const double beta = next / gamma;
        gamma = next;
        for (std::size_t i = 0; i < n; ++i) {
            p[i] = s[i] + beta * p[i];
        }
    }
    return x;
}

std::size_t findRoot(std::vector<std::size_t>& parent, std::size_t i)
{
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// The fit leaves one degree of freedom per connected part of the problem:
// all its row exponents up by t and its column exponents down by t. The t
// that leaves the most exponents at 0 (the median) keeps as much of the
// problem as it is as the data allow.
void centre(std::vector<double>& x, const std::vector<Coefficient>& coefficients, std::size_t rows)
{
    std::vector<std::size_t> parent(x.size());
    std::iota(parent.begin(), parent.end(), 0);
    for (const Coefficient& c : coefficients) {
        const std::size_t a = findRoot(parent, c.row);
        const std::size_t b = findRoot(parent, rows + c.column);
        if (a != b) {
            parent[std::max(a, b)] = std::min(a, b);
        }
    }
    std::vector<std::vector<std::size_t>> members(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        members[findRoot(parent, i)].push_back(i);
    }
    for (const std::vector<std::size_t>& part : members) {
        if (part.empty()) {
            continue;
        }
        // Columns as they are, rows negated: t is their median.
        std::vector<double> values;
        values.reserve(part.size());
        for (std::size_t i : part) {
            values.push_back(i < rows ? -x[i] : x[i]);
        }
        const auto middle = values.begin() + values.size() / 2;
        std::nth_element(values.begin(), middle, values.end());
        const double t = *middle;
        for (std::size_t i : part) {
            x[i] += i < rows ? t : -t;
        }
    }
}

// A row's exponent from the sum of its coefficients' magnitudes, each with
// its column's exponent: at the fit's optimum it is minus their mean.
int rowExponentOf(double sum, std::size_t count)
{
    return count == 0 ? 0 : exponentOf(-sum / static_cast<double>(count));
}

} // namespace

math::Decimal LMIScaling::powerOfTwo(int e)
{
    mpz_class power(1);
    mpz_mul_2exp(power.get_mpz_t(), power.get_mpz_t(), static_cast<mp_bitcnt_t>(std::abs(e)));
    return math::Decimal(e < 0 ? mpq_class(mpz_class(1), power) : mpq_class(power));
}

LMIScaling::LMIScaling(const optimization::LMIProblem& problem)
{
    if (hasProductTerm(problem)) {
        return;
    }
    scalable_ = true;
    std::map<math::Parameter, std::size_t> index;
    std::vector<math::Parameter> parameters;
    std::vector<Coefficient> coefficients;
    const std::size_t rows = problem.constraints().size();
    for (std::size_t i = 0; i < rows; ++i) {
        forEachMagnitude(problem.constraints()[i], [&](const math::Parameter& p, double magnitude) {
            const auto found = index.emplace(p, parameters.size());
            if (found.second) {
                parameters.push_back(p);
            }
            coefficients.push_back(Coefficient{i, found.first->second, magnitude});
        });
    }
    if (coefficients.empty()) {
        return;
    }
    std::vector<double> x = fit(coefficients, rows, parameters.size());
    centre(x, coefficients, rows);
    for (std::size_t j = 0; j < parameters.size(); ++j) {
        const int e = exponentOf(x[rows + j]);
        if (e != 0) {
            columns_[parameters[j]] = e;
        }
    }

    double largestWeight = -HUGE_VAL;
    for (const math::Parameter& p : parameters) {
        const double w = p.weight();
        if (w != 0.0 && std::isfinite(w)) {
            largestWeight = std::max(largestWeight, std::log2(std::fabs(w)) + exponent(p));
        }
    }
    if (largestWeight > -HUGE_VAL) {
        objective_ = exponentOf(-largestWeight);
    }

    identity_ = columns_.empty() && objective_ == 0;
    if (identity_) {
        std::vector<double> sums(rows, 0.0);
        std::vector<std::size_t> counts(rows, 0);
        for (const Coefficient& c : coefficients) {
            sums[c.row] += c.magnitude;
            ++counts[c.row];
        }
        for (std::size_t i = 0; i < rows && identity_; ++i) {
            identity_ = counts[i] == 0 || rowExponentOf(sums[i], counts[i]) == 0;
        }
    }
}

LMIScaling LMIScaling::withValuesOf(const LMISolution& answer) const
{
    LMIScaling result(*this);
    if (!scalable_) {
        return result;
    }
    for (const auto& [parameter, value] : answer.values()) {
        if (!value.isScalar() || math::is_zero(value.at(0, 0))) {
            continue;
        }
        const int own = exponent(parameter);
        // Only upwards: a value far below its scale is noise, which the
        // rounding is to take for 0.
        const int more = exponentOf(log2Magnitude(value.at(0, 0)) - own);
        if (more > 0) {
            result.columns_[parameter] = std::max(-LARGEST_EXPONENT, std::min(LARGEST_EXPONENT, own + more));
            result.identity_ = false;
        }
    }
    return result;
}

int LMIScaling::exponent(const math::Parameter& parameter) const
{
    const auto found = columns_.find(parameter);
    return found == columns_.end() ? 0 : found->second;
}

math::Decimal LMIScaling::factor(const math::Parameter& parameter) const
{
    return powerOfTwo(exponent(parameter));
}

int LMIScaling::rowExponent(const optimization::LMIConstraint& constraint) const
{
    double sum = 0.0;
    std::size_t count = 0;
    forEachMagnitude(constraint, [&](const math::Parameter& p, double magnitude) {
        sum += magnitude + exponent(p);
        ++count;
    });
    return rowExponentOf(sum, count);
}

optimization::LMIProblem LMIScaling::apply(const optimization::LMIProblem& problem) const
{
    if (identity_) {
        return problem;
    }
    optimization::LMIProblem result;
    for (const optimization::LMIConstraint& constraint : problem.constraints()) {
        const int row = rowExponent(constraint);
        const auto scaled = [&](const Expression& expression) {
            Expression::Terms terms;
            terms.reserve(expression.terms().size());
            for (const math::LinMatTerm& term : expression) {
                if (term.isTypeConstant()) {
                    terms.emplace_back(term.matrix() * powerOfTwo(row));
                } else if (term.isTypeScalar()) {
                    terms.emplace_back(term.parameter(),
                                       term.matrix() * powerOfTwo(row + exponent(term.parameter())));
                } else if (term.isTypeProduct()) {
                    throw utils::InternalError("a matrix parameter cannot be scaled");
                }
            }
            return Expression(terms);
        };
        optimization::LMIConstraint copy(constraint.dimension(), constraint.necessity());
        copy.expression(scaled(constraint.expression()));
        copy.gap(scaled(constraint.gap()));
        result.addConstraint(copy);
    }
    return result;
}

std::shared_ptr<LMISolution> LMIScaling::undo(const std::shared_ptr<LMISolution>& scaled) const
{
    if (identity_ || !scaled) {
        return scaled;
    }
    auto result = std::make_shared<LMISolution>(scaled->result(), std::ldexp(scaled->primalObjective(), -objective_),
                                                std::ldexp(scaled->dualObjective(), -objective_));
    for (const auto& [parameter, value] : scaled->values()) {
        const int e = exponent(parameter);
        if (e != 0 && value.isScalar()) {
            result->setValue(parameter, LMISolution::Matrix(1, 1, value.at(0, 0) * powerOfTwo(e)));
        } else {
            result->setValue(parameter, value);
        }
    }
    result->SolverSolution::update(*scaled);
    if (scaled->isOptimal()) {
        result->setOptimal(std::ldexp(scaled->optimumMargin(), -objective_));
    }
    if (scaled->signsRuledOut()) {
        result->setSignsRuledOut();
    }
    return result;
}

std::shared_ptr<LMISolution> LMIScaling::solve(const Solve& solve, const optimization::LMIProblem& problem) const
{
    if (identity_) {
        return solve(problem);
    }
    const optimization::LMIProblem scaled = apply(problem);
    std::set<math::Parameter> parameters;
    problem.parameters(parameters);
    std::vector<math::Parameter> weighted;
    for (const math::Parameter& p : parameters) {
        if (p.weight() != 0.0 && std::isfinite(p.weight())) {
            weighted.push_back(p);
        }
    }
    const math::WeightRestorer restorer(weighted);
    for (const math::Parameter& p : weighted) {
        p.weight(std::ldexp(p.weight(), exponent(p) + objective_));
    }
    return undo(solve(scaled));
}

std::shared_ptr<LMISolution> LMIScaling::solve(const LMISolver& solver, const optimization::LMIProblem& problem) const
{
    return solve([&solver](const optimization::LMIProblem& p) { return solver.solve(p); }, problem);
}

} // namespace solver
