#ifndef KORVANTH_SOLVER_LMI_LMI_SOLUTION_H
#define KORVANTH_SOLVER_LMI_LMI_SOLUTION_H

#include <cmath>
#include <iosfwd>
#include <limits>
#include <map>

#include "math/decimal.h"
#include "math/matrix.h"
#include "math/parameter.h"
#include "optimization/lmi_problem.h"
#include "solver/base/solver_solution.h"
#include "utils/shared_data.h"

namespace solver {

// The answer of the LMI level: the backend's two objectives and a value
// matrix for each parameter (1 x 1 for a scalar one). A copy-on-write value.
class LMISolution : public SolverSolution {
public:
    typedef math::Matrix Matrix;
    typedef std::map<math::Parameter, Matrix> Values;

    struct Data {
        Data(double primalObjective, double dualObjective)
            : primalObjective(primalObjective), dualObjective(dualObjective)
        {
        }

        double primalObjective;
        double dualObjective;
        Values values;
        bool refinable = true;
        double optimumMargin = std::numeric_limits<double>::quiet_NaN();
        bool signsRuledOut = false;
    };

    LMISolution(SolverResult result, double primalObjective, double dualObjective);
    ~LMISolution() override;

    const Values& values() const { return data_->values; }
    // The stored matrix, or one shared empty matrix (no rows, no columns).
    const Matrix& value(const math::Parameter& parameter) const;
    double primalObjective() const { return data_->primalObjective; }
    double dualObjective() const { return data_->dualObjective; }

    void setValue(const math::Parameter& parameter, const Matrix& value);

    // Whether a refined problem may be worth a solve: not after an unsolved
    // answer that only a form of the same cost could improve on (see
    // SDPSolver::solve).
    bool refinable() const { return data_->refinable; }
    void setNotRefinable() { data_.write()->refinable = false; }

    // Whether the SDP library reported the answer optimal for the problem it
    // was solved for. Its two objectives then enclose that problem's least
    // objective up to optimumMargin(): the one from the library's dual side
    // bounds it from below (any answer's objective is at least that bound),
    // the other is reached by the answer. The margin is the accuracy the
    // library reports the optimum with (looser for CSDP's partial success);
    // an answer the library does not report optimal (SDPA's feasible
    // phases) bounds nothing.
    bool isOptimal() const { return !std::isnan(data_->optimumMargin); }
    // The library's accuracy in the objectives' units; NaN unless optimal.
    double optimumMargin() const { return data_->optimumMargin; }
    void setOptimal(double margin) { data_.write()->optimumMargin = margin; }

    // Whether the optimum of the problem as it was handed to the LMI loop,
    // before any refinement fixed a parameter, shows that no answer of that
    // problem has its parameters' signs (see optimumRulesOutSigns).
    bool signsRuledOut() const { return data_->signsRuledOut; }
    void setSignsRuledOut() { data_.write()->signsRuledOut = true; }

    // Takes over every value of other (values it lacks stay), both of its
    // objectives with their margin, and its result and status.
    void update(const LMISolution& other);

private:
    utils::SharedData<Data> data_;
};

// Adds the value of the expression under the solution to the matrix: every
// parameter gets its value, the empty matrix when it has none, so that a
// missing value fails loudly instead of leaving a parameter in the matrix.
// Only the non-zero entries of a term are touched: the terms of a sums-of-
// squares constraint are thousands of dependency matrices with two to four
// of them each.
void addValueOf(const optimization::LMIConstraint::Expression& expression, const LMISolution& solution,
                math::Matrix& sum);
// The same with the scalar values of parameters, where a parameter without
// one counts as 0: a thousand 1x1 matrices of an LMISolution, made for
// every set of values tried, cost more than the sums.
void addValueOf(const optimization::LMIConstraint::Expression& expression,
                const std::map<math::Parameter, math::Decimal>& values, math::Matrix& sum);

// "LMISolution( ", the result and status, "; {", the values as
// parameter ":=" matrix joined by ", ", "}" and ")".
std::ostream& operator<<(std::ostream& os, const LMISolution& solution);

} // namespace solver

#endif
