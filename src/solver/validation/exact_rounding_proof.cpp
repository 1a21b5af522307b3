#include "solver/validation/exact_rounding_proof.h"

#include <utility>

#include "solver/validation/exact_rounding.h"

namespace solver {

namespace {

// The coarse rungs of the rounding ladder that an optimum gets.
const std::size_t OPTIMUM_RUNGS = 2;

} // namespace

ExactRoundingProof::ExactRoundingProof(std::shared_ptr<const EigenvalueSolver> eigenvalues)
    : eigenvalues_(std::move(eigenvalues))
{
}

ExactRoundingProof::~ExactRoundingProof() = default;

ExactProof::Result ExactRoundingProof::prove(const optimization::LMIProblem& problem,
                                             const SOSLMITranslator& translator, const LMIScaling& scaling,
                                             const LMISolver& solver,
                                             const std::shared_ptr<LMISolution>& answer) const
{
    // The optimum itself first: rounded to short values it may land exactly
    // on the face of the cone it lies on (finer values of a point on the
    // boundary hardly ever do). Where it does not, a central point leaves
    // the rounding room.
    const ExactRounding rounding(problem, translator, scaling, eigenvalues_);
    Result rounded = rounding.round(answer, OPTIMUM_RUNGS);
    if (!rounding.provesAll(rounded)) {
        const std::shared_ptr<LMISolution> central = rounding.backOff(solver, answer);
        if (central != answer) {
            Result inner = rounding.round(central);
            if (inner.proven.size() > rounded.proven.size()) {
                rounded = inner;
            }
        }
    }
    return rounded;
}

} // namespace solver
