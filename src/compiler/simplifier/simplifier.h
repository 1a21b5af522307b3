#ifndef KORVANTH_COMPILER_SIMPLIFIER_SIMPLIFIER_H
#define KORVANTH_COMPILER_SIMPLIFIER_SIMPLIFIER_H

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "hybrid_system/automaton.h"
#include "hybrid_system/expression.h"
#include "hybrid_system/mode.h"
#include "hybrid_system/variable.h"
#include "utils/identity.h"

namespace compiler {

// Builds a new, simpler automaton from the one the reader built, before any
// proof starts: constants are substituted, convergent variables are shifted
// so that they converge to zero, and a dynamic that uses a bounded quantity
// without a flow of its own becomes one copy per corner of the bounds (a
// differential inclusion). The input automaton is never changed; the new one
// shares with it every object that is not rewritten.
//
// What cannot be rewritten soundly is refused with a SimplifierException: a
// split in a quantity that a flow does not use affinely, an equilibrium that
// is not constant, more than MAX_COPIES corner copies in one mode, and a
// rewriting that would create more than MAX_NODES expression nodes or nest
// deeper than the model allows.
class Simplifier {
public:
    using VariableMap = std::map<hsys::HSVariablePtr, hsys::HSVariablePtr, utils::IdentityLess>;
    using IntervalMap = std::map<hsys::HSVariablePtr, hsys::HSIntervalPtr, utils::IdentityLess>;
    using SubstitutionMap = std::map<hsys::HSVariablePtr, hsys::HSExpressionPtr, utils::IdentityLess>;

    // Substituting a constant rebuilds its definition at every use, and a
    // definition may use other constants more than once, so a few lines can
    // ask for billions of nodes; one simplification creates at most this many.
    static constexpr std::size_t MAX_NODES = 1000000;
    // Corner copies that the dynamics of one mode may be split into.
    static constexpr std::size_t MAX_COPIES = 4096;

    // What one simplification has spent, shared by all its contexts.
    struct Tally {
        std::size_t nodes = 0;
        // The part being rewritten ("mode m"), for messages; empty when unknown.
        std::string place;
    };

    // The rewriting tables of one simplification.
    struct Context {
        // Input variable to the variable that replaces it (shifted convergent
        // variables).
        VariableMap replacements;
        // Bounded quantities: bounded variables and interval constants.
        IntervalMap intervals;
        // Variable to what takes its place at every use (a constant's value,
        // a convergent variable's shift).
        SubstitutionMap substitutions;
        std::shared_ptr<Tally> tally = std::make_shared<Tally>();
        // Substitutions already rewritten all the way down, so that a chain
        // of constants is followed once and not at every use. Filled on
        // demand; the tables above must not change once it is in use.
        mutable SubstitutionMap resolved;
    };

    hsys::HSAutomatonPtr simplify(const hsys::HSAutomaton& automaton) const;

    hsys::HSExpressionPtr simplify(const Context& context, const hsys::HSExpressionPtr& expression) const;
    hsys::HSDynamicPtr simplify(const Context& context, const hsys::HSDynamic& dynamic) const;
    hsys::HSGuardPtr simplify(const Context& context, const hsys::HSGuard& guard) const;
    hsys::HSModePtr simplify(const Context& context, const hsys::HSMode& mode) const;
    hsys::HSUpdatePtr simplify(const Context& context, const hsys::HSUpdate& update) const;

    // The dynamic with the context's substitutions applied to its flows (the
    // same object when there are none).
    hsys::HSDynamicPtr makeInclusion(const Context& context, const hsys::HSDynamicPtr& dynamic) const;
    // The set with every dynamic split at the bounds of the bounded
    // quantities it uses without a flow for them (the same object when the
    // context has no bounded quantities).
    hsys::HSDynamicSetPtr makeInclusion(const Context& context, const hsys::HSDynamicSetPtr& dynamics) const;

private:
    hsys::HSExpressionPtr rewrite(const Context& context, const hsys::HSExpressionPtr& expression,
                                  std::size_t depth, const hsys::HSVariable* substituting) const;
    // The dynamic with every flow rewritten, under the replacement of its
    // variable when asked to.
    hsys::HSDynamicPtr rewriteFlows(const Context& context, const hsys::HSDynamic& dynamic, bool replaceVariables,
                                    const char* nullVariable, const char* nullFlow) const;
    hsys::HSDynamics splitAtBounds(const Context& context, const hsys::HSDynamicPtr& dynamic,
                                   std::size_t& copies) const;
    hsys::HSDynamicPtr corner(const Context& context, const hsys::HSDynamicPtr& dynamic,
                              const hsys::HSVariablePtr& variable, const hsys::HSExpressionPtr& bound) const;
    hsys::HSGuardPtr simplifyOrNull(const Context& context, const hsys::HSGuardPtr& guard) const;
    void copySubmodules(const Context& context, const hsys::HSAutomaton& input, hsys::HSAutomaton& output,
                        std::map<hsys::HSVertexPtr, hsys::HSVertexPtr, utils::IdentityLess>& vertices) const;
    void copyEdges(const Context& context, const hsys::HSAutomaton& input, hsys::HSAutomaton& output,
                   const std::map<hsys::HSVertexPtr, hsys::HSVertexPtr, utils::IdentityLess>& vertices) const;
};

} // namespace compiler

#endif
