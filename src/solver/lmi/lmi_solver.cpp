#include "solver/lmi/lmi_solver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "solver/base/diagnostics.h"
#include "solver/base/refine.h"
#include "solver/base/settings.h"
#include "solver/base/solver_exception.h"

namespace solver {

namespace {

bool lmiSetting(const char* key)
{
    return boolSetting("LMISolver", key);
}

// What every change an optimizer reports must shrink: the parameters, the
// rows and the constraints of the problem.
std::size_t size(const optimization::LMIProblem& problem)
{
    std::set<math::Parameter> parameters;
    problem.parameters(parameters);
    std::size_t rows = 0;
    for (const optimization::LMIConstraint& constraint : problem.constraints()) {
        rows += constraint.dimension();
    }
    return parameters.size() + rows + problem.constraints().size();
}

// A finding can be resolved only on a constraint that has a parameter; the
// validators refuse the others.
bool resolvable(const LMICounterExample& finding)
{
    return !finding.constraint().expression().isConstant();
}

std::shared_ptr<LMISolution> copy(const LMISolution& solution)
{
    return std::make_shared<LMISolution>(solution);
}

// How far a checked answer is from a good one: a solved answer by its
// number of findings, any other further than every solved one.
std::size_t distance(const LMISolution& solution, const LMISolver::Findings& findings)
{
    return solution.isSolved() ? findings.size() : std::numeric_limits<std::size_t>::max();
}

// Solves in a row that may come no closer to a good answer than an earlier
// one before the refinements take everything they find at once; one more
// such solve ends the loop. An unstable system would otherwise have a few
// parameters at a time fixed for as long as any are left, each time for a
// whole solve, and refuting it would cost hundreds of solves.
const int PATIENCE = 2;

} // namespace

bool optimumRulesOutSigns(const optimization::LMIProblem& problem, const LMISolution& solution)
{
    if (!solution.isSolved() || !solution.isOptimal()) {
        return false;
    }
    const double primal = solution.primalObjective();
    const double dual = solution.dualObjective();
    // Each side of the library's pair bounds the least objective from its
    // own side, and which side is which depends on the library; the lower of
    // the two is the bound from below, whichever it is. It holds to the
    // library's accuracy: no answer has an objective below it by more than
    // the margin.
    if (!std::isfinite(primal) || !std::isfinite(dual) ||
        !(std::min(primal, dual) + solution.optimumMargin() >= 0.0)) {
        return false;
    }
    std::set<math::Parameter> parameters;
    problem.parameters(parameters);
    math::Decimal objective(0);
    bool weighted = false;
    for (const math::Parameter& parameter : parameters) {
        const double w = parameter.weight();
        if (w == 0.0) {
            continue;
        }
        if (!(w < 0.0) || !std::isfinite(w) || !parameter.isStrictlyPositive()) {
            return false;
        }
        const math::Matrix& value = solution.value(parameter);
        if (value.rows() != 1 || value.columns() != 1) {
            return false;
        }
        objective += math::Decimal(w) * value.at(0, 0);
        weighted = true;
    }
    // Every weight is negative, so a sum of zero or more has a parameter at
    // zero or below, and the bound says that no answer does better.
    return weighted && !(objective < math::Decimal(0));
}

LMISolver::LMISolver(Optimizers optimizers, Validators validators)
    : optimizers_(std::move(optimizers))
    , validators_(std::move(validators))
    , summary_(lmiSetting("Summary"))
    , maxRoundsOfRounding_(intSetting("LMISolver", "MaxRoundsOfRounding"))
    , refine_(lmiSetting("RefineProblem"))
    , useFirstGood_(lmiSetting("UseFirstGood"))
{
}

LMISolver::~LMISolver() = default;

std::shared_ptr<LMISolution> LMISolver::solve(const optimization::LMIProblem& problem, SignRule signRule) const
{
    optimization::LMIProblem work(problem);
    for (const auto& optimizer : optimizers_) {
        optimizer->reset();
        optimizer->preprocess(work);
    }
    std::shared_ptr<LMISolution> best;
    // Whether best was validated against the problem as it now stands. A
    // later refinement fixes parameters whose values postprocess then writes
    // into best, over the values its validation saw.
    bool bestIsCurrent = false;
    Findings findings;
    // The closest any solve came to a good answer, and how many solves since
    // then did not come closer (-1 before the first).
    std::size_t closest = 0;
    int stalled = -1;
    // Whether the problem as given, before any refinement, was solved to an
    // optimum that rules out the signs.
    bool givenRuledOut = false;
    for (bool refined = false;; refined = true) {
        const std::shared_ptr<LMISolution> solution = runSolver(work);
        if (!solution) {
            throw SolverException("Solver returned nullpointer");
        }
        // Judged on the library's own answer, before any value is rounded:
        // the bound holds for the problem it was solved for, and nothing
        // that only restricts that problem can do better. (The preprocessing
        // fixes only values the problem itself forces.)
        const bool ruledOut = signRule == SignRule::ON && optimumRulesOutSigns(work, *solution);
        givenRuledOut = givenRuledOut || (ruledOut && !refined);
        checkSolution(work, *solution, findings);
        const std::size_t now = distance(*solution, findings);
        if (!best || solution->isGood()) {
            best = copy(*solution);
            bestIsCurrent = true;
        }
        if (useFirstGood_ && best->isGood()) {
            break;
        }
        roundSolution(work, *solution, findings);
        if (solution->isGood()) {
            best = copy(*solution);
            bestIsCurrent = true;
        }
        if (useFirstGood_ && best->isGood()) {
            break;
        }
        if (!refine_ || !solution->refinable() || ruledOut) {
            break;
        }
        if (stalled < 0 || now < closest) {
            closest = now;
            stalled = 0;
        } else if (++stalled > PATIENCE) {
            break;
        } else if (stalled == PATIENCE) {
            for (const auto& optimizer : optimizers_) {
                optimizer->takeAllAtOnce();
            }
        }
        const std::size_t before = size(work);
        if (!refineProblem(work, *solution)) {
            break;
        }
        bestIsCurrent = false;
        checkSolution(work, *solution, findings);
        if (solution->isGood()) {
            best = copy(*solution);
            bestIsCurrent = true;
        }
        if (useFirstGood_ && best->isGood()) {
            break;
        }
        // A refinement that took nothing out of the problem would be solved
        // again unchanged, for ever.
        if (size(work) >= before) {
            break;
        }
    }
    for (const auto& optimizer : optimizers_) {
        optimizer->postprocess(*best);
    }
    if (givenRuledOut) {
        best->setSignsRuledOut();
    }
    // A good answer from before the last refinement now holds values fixed
    // after its validation: it stays good only if they pass as well.
    if (!bestIsCurrent && best->isGood()) {
        checkSolution(problem, *best, findings);
    }
    diagnostics::info(summary_) << "LMISolver Result: " << static_cast<const SolverSolution&>(*best);
    return best;
}

void LMISolver::checkSolution(const optimization::LMIProblem& problem, LMISolution& solution,
                              Findings& findings) const
{
    findings.clear();
    if (validators_.empty()) {
        return;
    }
    for (const auto& validator : validators_) {
        validator->validate(problem, solution, findings);
    }
    diagnostics::info(summary_) << "Found " << findings.size() << " issues in LMISolution.";
    if (findings.empty()) {
        solution.setValid();
    } else {
        solution.setInvalid();
    }
}

bool LMISolver::roundSolution(const optimization::LMIProblem& problem, LMISolution& solution,
                              Findings& findings) const
{
    typedef std::map<math::Parameter, math::Matrix> Replacements;
    bool improved = false;
    // The proposals since the last improvement: the solution is the same
    // for all of them, so a proposal made again starts a cycle.
    std::vector<Replacements> tried;
    for (int round = 0; maxRoundsOfRounding_ == -1 || round < maxRoundsOfRounding_; ++round) {
        LMISolution candidate(solution);
        Replacements replacements;
        for (const auto& finding : findings) {
            if (resolvable(*finding) && finding->validator()->resolve(*finding, candidate, replacements)) {
                break;
            }
        }
        if (replacements.empty() || std::find(tried.begin(), tried.end(), replacements) != tried.end()) {
            break;
        }
        tried.push_back(replacements);
        for (const auto& replacement : replacements) {
            candidate.setValue(replacement.first, replacement.second);
        }
        checkSolution(problem, candidate, findings);
        if (candidate.isGood()) {
            diagnostics::info() << "Updating best_solution (" << solution.result() << "," << solution.status()
                                << ") to (" << candidate.result() << "," << candidate.status() << ")";
            solution.update(candidate);
            improved = true;
            tried.clear();
        }
    }
    return improved;
}

bool LMISolver::refineProblem(optimization::LMIProblem& problem, LMISolution& solution) const
{
    return refineWith(optimizers_, problem, solution);
}

} // namespace solver
