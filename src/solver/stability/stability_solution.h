#ifndef KORVANTH_SOLVER_STABILITY_STABILITY_SOLUTION_H
#define KORVANTH_SOLVER_STABILITY_STABILITY_SOLUTION_H

#include <map>

#include "math/decimal.h"
#include "math/polynomial.h"
#include "math/symbol.h"
#include "model/lf_template.h"
#include "optimization/stability_problem.h"
#include "solver/base/solver_solution.h"
#include "solver/sos/sos_solution.h"
#include "utils/shared_data.h"

namespace solver {

// The answer of the stability level: an SOS solution together with the
// Lyapunov polynomial found for each template of the problem. A
// copy-on-write value; it prints as its SOS solution.
class StabilitySolution : public SOSSolution {
public:
    typedef std::map<model::LFTemplate, Polynomial> Functions;

    // Shares the given solution's records and starts without functions.
    explicit StabilitySolution(const SOSSolution& solution);
    explicit StabilitySolution(SolverResult result);
    explicit StabilitySolution(const SolverSolution& solution);
    StabilitySolution(const StabilitySolution& other) = default;
    StabilitySolution& operator=(const StabilitySolution& other) = default;
    ~StabilitySolution() override;

    // The polynomial stored for the template; none raises std::out_of_range.
    const Polynomial& lf_function(const model::LFTemplate& lfTemplate) const;
    // Stores the polynomial for the template, replacing an earlier one.
    void lf_function(const model::LFTemplate& lfTemplate, const Polynomial& polynomial);
    const Functions& lf_functions() const { return data_->functions; }

    using SOSSolution::insertInto;
    // A new problem over the same variables with a copy of every condition,
    // in order, the replacements and then the values substituted into it.
    optimization::StabilityProblem insertInto(const optimization::StabilityProblem& problem) const;

private:
    struct Data {
        Functions functions;
    };

    utils::SharedData<Data> data_;
};

} // namespace solver

#endif
