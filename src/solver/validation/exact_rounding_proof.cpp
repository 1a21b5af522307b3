#include "solver/validation/exact_rounding_proof.h"

#include <set>
#include <utility>

#include "solver/validation/exact_rounding.h"

namespace solver {

namespace {

// The coarse rungs of the rounding ladder that an optimum gets.
const std::size_t OPTIMUM_RUNGS = 2;

// From this many parameters on, the central answer is rounded first. The
// optimum lands exactly on its face only where few values must fall into
// place: in the test suite and the benchmarks no optimum of more than 86
// parameters proved everything, while cubic damping with a template of
// degree 8 (197 parameters) and up spent about a sixth of each run on
// rounding an optimum that proved too little.
const std::size_t CENTRAL_FIRST_PARAMETERS = 150;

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
    // the rounding room. A large problem takes them the other way round;
    // either way both are tried before anything is given up, and the
    // optimum's rounding wins unless the central one proves more.
    const ExactRounding rounding(problem, translator, scaling, eigenvalues_);
    const auto central = [&]() -> Result {
        const std::shared_ptr<LMISolution> inner = rounding.backOff(solver, answer);
        return inner != answer ? rounding.round(inner) : Result{answer, {}};
    };
    std::set<math::Parameter> parameters;
    problem.parameters(parameters);
    if (parameters.size() >= CENTRAL_FIRST_PARAMETERS) {
        const Result inner = central();
        if (rounding.provesAll(inner)) {
            return inner;
        }
        const Result rounded = rounding.round(answer, OPTIMUM_RUNGS);
        return inner.proven.size() > rounded.proven.size() ? inner : rounded;
    }
    Result rounded = rounding.round(answer, OPTIMUM_RUNGS);
    if (!rounding.provesAll(rounded)) {
        const Result inner = central();
        if (inner.proven.size() > rounded.proven.size()) {
            rounded = inner;
        }
    }
    return rounded;
}

} // namespace solver
