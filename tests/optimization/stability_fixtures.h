/*
 * Turns HAL source text into a complete stability problem for the tests. The text is parsed,
 * simplified and compiled piece by piece into regions, dynamics and updates, which the problem
 * turns into conditions. Modes are handled in a first pass and jumps in a second, because a jump
 * may lead to a mode listed later whose template must already exist.
 */
#ifndef KORVANTH_TESTS_OPTIMIZATION_STABILITY_FIXTURES_H
#define KORVANTH_TESTS_OPTIMIZATION_STABILITY_FIXTURES_H

#include <map>
#include <set>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "compiler/simplifier/simplifier.h"
#include "hybrid_system/automaton.h"
#include "model/convergence.h"
#include "optimization/stability_problem.h"
#include "support/hal_text.h"
#include "utils/identity.h"

namespace stability_test {

// The stability problem of a HAL automaton, read and simplified, set up the
// way the piecewise scheme does: one template per mode (without constant term
// where the mode's regions hold the origin), the mode's conditions with its
// convergent variables, then one non-increase condition per jump target.
inline optimization::StabilityProblem piecewiseProblem(const std::string& hal)
{
    const hsys::HSAutomatonPtr automaton = compiler::Simplifier().simplify(*test_support::readHALText(hal));
    compiler::Compiler compiler;
    std::set<math::Symbol> vars;
    for (const hsys::HSVariablePtr& v : automaton->variables()) {
        vars.insert(compiler.variable(v));
    }
    optimization::StabilityProblem problem(vars);
    std::map<hsys::HSModePtr, model::LFTemplate, utils::IdentityLess> templates;
    for (const hsys::HSModePtr& mode : automaton->modes()) {
        std::vector<model::CGDynamic> dynamics;
        for (const hsys::HSDynamicPtr& d : mode->dynamics()) {
            dynamics.push_back(compiler.toCGDynamic(d));
        }
        std::vector<model::CGRegion> regions;
        if (mode->guard()) {
            regions = compiler.toCGRegions(mode->guard());
        }
        // No regions means the whole space, which holds the origin. Otherwise one region
        // containing it is enough to drop the constant term.
        bool origin = regions.empty();
        for (const model::CGRegion& r : regions) {
            origin = origin || r.containsOrigin();
        }
        // Coefficients are numbered as they are drawn, so the order of the modes decides which V_
        // names each template gets.
        const model::LFTemplate t = problem.generateLyapunovTemplate(origin, 0.0);
        templates.emplace(mode, t);
        std::set<math::Symbol> convergent;
        model::collectConvergentVariables(problem.variables(), dynamics, convergent);
        problem.addConstraints(t, regions, dynamics, convergent);
    }
    for (const hsys::HSModePtr& mode : automaton->modes()) {
        // A jump has two levels: the first edge carries the guard and ends in a branch, whose
        // outgoing edges carry the resets and the target modes.
        for (const hsys::HSEdgeLabelPtr& guardEdge : automaton->outgoing(mode)) {
            std::vector<model::CGRegion> regions;
            if (guardEdge->guard()) {
                regions = compiler.toCGRegions(guardEdge->guard());
            }
            for (const hsys::HSEdgeLabelPtr& target : automaton->outgoing(guardEdge->to()->branch())) {
                // Without a reset the empty update leaves the target template unchanged.
                const model::CGUpdate update =
                    target->update() ? compiler.toCGUpdate(target->update()) : model::CGUpdate();
                // at() throws if the target is not among the automaton's modes, instead of
                // inserting an empty template.
                problem.addConstraints(templates.at(mode), regions, update, templates.at(target->to()->mode()));
            }
        }
    }
    return problem;
}

} // namespace stability_test

#endif
