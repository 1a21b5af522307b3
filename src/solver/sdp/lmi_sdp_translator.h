#ifndef KORVANTH_SOLVER_SDP_LMI_SDP_TRANSLATOR_H
#define KORVANTH_SOLVER_SDP_LMI_SDP_TRANSLATOR_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "math/decimal.h"
#include "optimization/lmi_problem.h"
#include "optimization/sdpa_data.h"
#include "utils/position.h"
#include "utils/shared_data.h"

namespace solver {

// Turns an LMI problem into SDP data: one SDP variable per scalar parameter
// and per entry of a matrix parameter, one block per constraint (holding
// expression + gap), one 1 x 1 block per variable of a positive or strictly
// positive parameter, and the parameters' weights as the objective. Block l
// of F_1 x_1 + ... + F_m x_m - F_0 is then constraint l. Coefficients are
// gathered per variable and constraint only where the variable occurs, so
// the memory grows with the problem's entries, not with variables times
// constraints. A translator is used for one problem.
class LMISDPTranslator {
public:
    typedef optimization::LMIConstraint::Term Term;
    typedef optimization::LMIConstraint::Expression Expression;
    typedef std::map<utils::Position, math::Decimal> Entries; // upper triangle, 0-based
    typedef std::map<std::size_t, Entries> Coefficients;       // by variable index

    struct Data {
        optimization::SDPAData sdp;
        std::map<std::string, std::size_t> variables; // name to index in sdp.variables()
        unsigned positive = 0;
        bool finiteWeights = true;
    };

    // SDP variables beyond which a problem is refused: the SDP libraries
    // keep a dense matrix of their number squared (3.2 GB at the limit) and
    // factor it on every step.
    static constexpr std::size_t maxVariables = 20000;

    // Reads [Solver] SmallPositiveValue, the margin of strictly positive
    // parameters.
    LMISDPTranslator();

    // Raises SolverException "Refusing an SDP of <n> variables (limit
    // 20000)" when the problem has more variables, before the data is built.
    optimization::SDPAData lmi2sdp(const optimization::LMIProblem& problem);

    // Step 1: the variables, in order of first occurrence.
    void collectVariables(const optimization::LMIProblem& problem);
    void collectVariables(const optimization::LMIConstraint& constraint);
    void collectVariables(const Expression& expression);
    void collectVariables(const Term& term);

    // Step 2: the coefficients of one constraint, added into the variables'
    // entries and the (negated) constant entries.
    void createMatrix(const optimization::LMIProblem& problem);
    void createMatrix(const optimization::LMIConstraint& constraint, Coefficients& variables, Entries& constant) const;
    void createMatrix(const Expression& expression, Coefficients& variables, Entries& constant) const;
    void createMatrix(const Term& term, Coefficients& variables, Entries& constant) const;

    // False when a parameter's weight is not a finite number: the SDP data
    // then lacks that weight and must not be solved.
    bool finiteWeights() const { return data_->finiteWeights; }

private:
    void addVariable(const optimization::VarInfo& variable);
    std::size_t index(const math::Parameter& parameter, unsigned row, unsigned column) const;

    utils::SharedData<Data> data_;
    double smallPositive_;
};

} // namespace solver

#endif
