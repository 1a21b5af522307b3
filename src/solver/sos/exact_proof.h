#ifndef KORVANTH_SOLVER_SOS_EXACT_PROOF_H
#define KORVANTH_SOLVER_SOS_EXACT_PROOF_H

#include <cstddef>
#include <memory>
#include <set>

#include "optimization/lmi_problem.h"
#include "solver/lmi/lmi_scaling.h"
#include "solver/lmi/lmi_solution.h"
#include "solver/lmi/lmi_solver.h"

namespace solver {

class SOSLMITranslator;

// The exact path of the SOS level over LMIs: from the floating-point answer
// of a translation's LMIs to exact values and the constraints those values
// prove. The SOS solver receives it from whoever assembles the chain and
// never builds one: the proof is made of checks that sit above this level.
class ExactProof {
public:
    struct Result {
        // The answer with the exact values (or the answer itself when no
        // exact values proved more than it).
        std::shared_ptr<LMISolution> solution;
        // Positions in the system of the constraints the values prove.
        std::set<std::size_t> proven;
    };

    virtual ~ExactProof();

    // `answer` is the solver's answer to the problem, solved in `scaling`
    // and mapped back; the solver may be asked again for a better placed
    // answer. The translator is the one that made the problem.
    virtual Result prove(const optimization::LMIProblem& problem, const SOSLMITranslator& translator,
                         const LMIScaling& scaling, const LMISolver& solver,
                         const std::shared_ptr<LMISolution>& answer) const = 0;
};

} // namespace solver

#endif
