#ifndef KORVANTH_SOLVER_STABILITY_RESOLVE_IMPLICIT_EQUALITIES_H
#define KORVANTH_SOLVER_STABILITY_RESOLVE_IMPLICIT_EQUALITIES_H

#include <map>
#include <set>

#include "math/order.h"
#include "math/parameter.h"
#include "model/algebra.h"
#include "model/lf_template.h"
#include "optimization/stability_problem.h"
#include "solver/stability/stability_optimizer.h"
#include "solver/stability/stability_solution.h"
#include "utils/shared_data.h"

namespace solver {

// Finds regions on which the jump conditions together force each other to
// hold with equality (their differences sum to zero), eliminates one
// template coefficient per such equality before the solve, and puts the
// eliminated coefficients back into the solution afterwards, so that the
// provers get polynomials for the templates they built.
class ResolveImplicitEqualities : public StabilityOptimizer {
public:
    typedef math::ParamMonomial ParamMonomial;
    typedef math::ParamPolynomial ParamPolynomial;
    typedef std::map<ParamMonomial, ParamPolynomial, math::Order<ParamMonomial>> Replacements;

    ResolveImplicitEqualities();
    ~ResolveImplicitEqualities() override;

    void reset() override;
    // Records the templates, finds the implied equalities ("[ II ] Found
    // equality: " on standard error), eliminates monomials and rewrites the
    // conditions. Where jumps must strictly decrease nothing is rewritten.
    void preprocess(optimization::StabilityProblem& problem) override;
    // Writes the solution to standard error; after eliminations, adds the
    // replacements and a polynomial for every recorded template.
    void postprocess(StabilitySolution& solution) override;

    const std::set<model::LFTemplate>& templates() const { return data_->templates; }
    const Replacements& replacements() const { return data_->replacements; }
    const std::set<math::Parameter>& eliminated() const { return data_->eliminated; }

private:
    struct Data {
        std::set<model::LFTemplate> templates;
        Replacements replacements{math::Order<ParamMonomial>(math::DEG_REVLEX)};
        std::set<math::Parameter> eliminated;
    };

    // The recorded templates with the replacements substituted, carried
    // from one elimination to the next.
    struct Progress;

    void eliminate(const model::CGRegion& region, const ParamPolynomial& equality, Progress& progress);
    // Whether no template and no simple condition keeps an eliminated
    // parameter once the replacements are applied, the last of them
    // eliminating the given parameter; if so, progress takes the templates
    // it substituted again.
    bool resolves(const math::Parameter& parameter, Progress& progress) const;
    void rewrite(optimization::StabilityProblem& problem) const;

    utils::SharedData<Data> data_;
};

} // namespace solver

#endif
