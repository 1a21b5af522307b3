#ifndef KORVANTH_SOLVER_VALIDATION_EXACT_ROUNDING_PROOF_H
#define KORVANTH_SOLVER_VALIDATION_EXACT_ROUNDING_PROOF_H

#include <memory>

#include "solver/sos/exact_proof.h"

namespace solver {

class EigenvalueSolver;

// The exact proof of the chain, by ExactRounding: the optimum is rounded on
// the ladder's coarse rungs, and where that does not prove every provable
// constraint, a central answer on the whole ladder; the one that proves
// more wins.
class ExactRoundingProof : public ExactProof {
public:
    // The eigenvalues (which may be null) only let values that clearly fail
    // skip their exact decomposition.
    explicit ExactRoundingProof(std::shared_ptr<const EigenvalueSolver> eigenvalues);
    ~ExactRoundingProof() override;

    Result prove(const optimization::LMIProblem& problem, const SOSLMITranslator& translator,
                 const LMIScaling& scaling, const LMISolver& solver,
                 const std::shared_ptr<LMISolution>& answer) const override;

private:
    std::shared_ptr<const EigenvalueSolver> eigenvalues_;
};

} // namespace solver

#endif
