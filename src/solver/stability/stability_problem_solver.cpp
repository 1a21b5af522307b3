/*
 * Passes a private copy of a stability problem through the optimizers, translates it to an SOS
 * system, solves that and translates the answer back, repeating while an optimizer reports a
 * change. The copy carries the optimizers' rewrites from pass to pass. The optimizers outlive a
 * solve and may keep records, so each is reset before it preprocesses and completes the result
 * only after the last pass. The direction search runs this whole path again under changed weights
 * and extra bounds.
 */
#include "solver/stability/stability_problem_solver.h"

#include <cmath>
#include <iostream>
#include <limits>

#include "config/config.h"
#include "math/relation_type.h"
#include "optimization/constraint_system.h"
#include "solver/stability/resolve_implicit_equalities.h"
#include "solver/sos/sos_solver.h"
#include "solver/stability/stability_sos_translator.h"
#include "utils/exception.h"

namespace solver {

namespace {

using math::ParamPolynomial;

template<class T>
T setting(const std::string& section, const std::string& key)
{
    return utils::Singleton<config::Config>::instance().value<T>(section, key);
}

// A [MultiSolver] real; NaN, the mark of "not set", also for infinities,
// which have no exact value to bound or weigh with.
double optionalSetting(const std::string& key)
{
    const double value = setting<double>("MultiSolver", key);
    return std::isfinite(value) ? value : std::numeric_limits<double>::quiet_NaN();
}

bool isSet(double value)
{
    return !std::isnan(value);
}

// The nonessential condition sign * p + bound >= 0.
optimization::PolynomialConstraint bound(const math::Parameter& p, int sign, double bound)
{
    ParamPolynomial expression(math::Decimal(sign), p);
    // The sign of the configured bound is dropped, so -5 acts like 5: sign -1 then gives -p + 5 >=
    // 0, that is p <= 5, and sign 1 gives p >= -5.
    expression += math::ParamMonomial(math::Decimal(std::fabs(bound)));
    return optimization::PolynomialConstraint(expression, math::RelationType::GE,
                                              optimization::ConstraintNecessity::NONE);
}

const char* const SECTION = "StabilityProblemSolver";

StabilityProblemSolver::Optimizers configuredOptimizers()
{
    StabilityProblemSolver::Optimizers result;
    if (setting<bool>(SECTION, "OptimizeProblem") && setting<bool>(SECTION, "EnableEqualityResolver")) {
        result.push_back(std::make_shared<ResolveImplicitEqualities>());
    }
    return result;
}

} // namespace

StabilityProblemSolver::StabilityProblemSolver(ChainBuilder chain)
    : StabilityProblemSolver(std::move(chain), configuredOptimizers())
{
}

StabilityProblemSolver::StabilityProblemSolver(ChainBuilder chain, Optimizers optimizers)
    : chain_(std::move(chain)),
      optimizers_(std::move(optimizers)),
      refineProblem_(setting<bool>(SECTION, "RefineProblem")),
      useFirstGood_(setting<bool>(SECTION, "UseFirstGood")),
      summary_(setting<bool>(SECTION, "Summary")),
      overwriteAlphaWeight_(optionalSetting("OverwriteAlphaWeight")),
      overwriteBetaWeight_(optionalSetting("OverwriteBetaWeight")),
      overwriteGammaWeight_(optionalSetting("OverwriteGammaWeight")),
      directionWeight_(optionalSetting("DirectionWeight")),
      betaBound_(optionalSetting("BetaBound")),
      directionBound_(optionalSetting("DirectionBound")),
      maxSolutions_(setting<int>("MultiSolver", "MaxSolutions"))
{
}

StabilityProblemSolver::~StabilityProblemSolver() = default;

StabilityProblemSolver::SolutionPtr StabilityProblemSolver::solve(const optimization::StabilityProblem& problem) const
{
    optimization::StabilityProblem work(problem);
    for (const auto& optimizer : optimizers_) {
        optimizer->reset();
        optimizer->preprocess(work);
    }
    // Built once and reused by all passes of this solve.
    const std::shared_ptr<SOSSolver> sos = chain_();
    if (!sos) {
        throw utils::NullPointerException("No SOSSolver to solve with");
    }
    SolutionPtr result;
    for (unsigned pass = 0; pass < MAX_PASSES; ++pass) {
        // One translator must serve both directions of a pass, because it remembers whether it
        // fixed beta to 1 and then reports that value. A new one per pass also restarts the
        // numbering of fresh parameters.
        StabilitySOSTranslator translator;
        optimization::ConstraintSystem<> system;
        translator.stability2sos(work, system);
        const std::shared_ptr<SOSSolution> answer = sos->solve(system);
        if (!answer) {
            throw utils::NullPointerException("SOSSolver did not return a solution");
        }
        result = translator.sos2stability(work, SOSSolution(*answer));
        if (!result) {
            throw utils::NullPointerException("Translator did not return a solution");
        }
        // Checked before refining, so with UseFirstGood a good answer ends the loop even if an
        // optimizer could still change the problem.
        if (useFirstGood_ && result->isGood()) {
            break;
        }
        bool changed = false;
        if (refineProblem_) {
            for (const auto& optimizer : optimizers_) {
                // The call stands left of the || so that each optimizer refines; the other way
                // round, the first change would skip the rest.
                changed = optimizer->refine(work, *result) || changed;
            }
        }
        if (!changed) {
            break;
        }
    }
    for (const auto& optimizer : optimizers_) {
        optimizer->postprocess(*result);
    }
    if (summary_) {
        std::cerr << "[ II ] StabilityProblemSolver Result: " << static_cast<const SolverSolution&>(*result) << "\n";
    }
    return result;
}

void StabilityProblemSolver::solveInto(const optimization::StabilityProblem& problem, Solutions& out,
                                       unsigned& good) const
{
    optimization::Objective objective;
    // Taken from the problem as passed in, not from the copy the optimizers rewrite during the
    // solve.
    problem.objective(objective);
    const SolutionPtr result = solve(problem);
    if (!result) {
        throw utils::NullPointerException("NullPointer");
    }
    if (result->isGood()) {
        ++good;
    }
    out.emplace_back(result, objective);
}

void StabilityProblemSolver::multiSolve(const optimization::StabilityProblem& problem,
                                        const std::set<math::Parameter>& directions, Solutions& out) const
{
    unsigned good = 0;
    solveInto(problem, out, good);

    optimization::StabilityProblem base(problem);
    if (isSet(overwriteAlphaWeight_)) {
        base.alpha().weight(overwriteAlphaWeight_);
    }
    if (isSet(overwriteBetaWeight_)) {
        base.beta().weight(overwriteBetaWeight_);
    }
    if (isSet(overwriteGammaWeight_)) {
        base.gamma().weight(overwriteGammaWeight_);
    }
    if (isSet(betaBound_)) {
        // With a bound of 10 this demands beta <= 10. A simple condition on beta also keeps the
        // translator from fixing beta to 1.
        base.addConstraint(bound(base.beta(), -1, betaBound_));
    }
    // Without a weight a direction has nothing to minimise or maximise.
    if (!isSet(directionWeight_)) {
        return;
    }
    const double weight = std::fabs(directionWeight_);
    for (const math::Parameter& p : directions) {
        // Starting from base each time keeps one direction's bounds out of the next.
        optimization::StabilityProblem work(base);
        if (isSet(directionBound_)) {
            work.addConstraint(bound(p, -1, directionBound_));
            work.addConstraint(bound(p, 1, directionBound_));
        }
        {
            const math::WeightRestorer restorer({p});
            // The problem was copied before this change, so the solve relies on copies of a
            // parameter sharing its weight.
            p.weight(-weight);
            solveInto(work, out, good);
            p.weight(weight);
            solveInto(work, out, good);
        }
        // Tested only after both solves of a direction, so the limit can be passed: with
        // MaxSolutions 3 and two good so far, two more give four. A negative value means no limit.
        if (maxSolutions_ >= 0 && good >= static_cast<unsigned>(maxSolutions_)) {
            break;
        }
    }
}

} // namespace solver
