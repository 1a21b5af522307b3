// Translation back from the constraint graph's polynomial pieces into
// automaton objects.

#include <map>

#include "compiler/compiler.h"
#include "hybrid_system/automaton.h"
#include "hybrid_system/jump.h"
#include "math/helpers.h"
#include "model/cg_edge.h"
#include "model/cg_mode.h"
#include "model/constraint_graph.h"
#include "utils/exception.h"
#include "utils/identity.h"

namespace compiler {

namespace {

using RealConstant = hsys::HSValue<math::Decimal, hsys::REAL>;
using IntConstant = hsys::HSValue<math::Integer, hsys::INT>;

// The right-hand side of every comparison of a region.
const hsys::HSExpressionPtr& zero()
{
    static const hsys::HSExpressionPtr literal = RealConstant::create(math::Decimal(0));
    return literal;
}

hsys::HSExpressionPtr join(const hsys::HSExpressionPtr& left, math::BinaryLogicOperator op,
                           const hsys::HSExpressionPtr& right)
{
    // A null left means that nothing has been collected yet, so the first operand stands alone; a,
    // b, c become ((a op b) op c).
    return left ? hsys::HSBinaryLogicOperation::create(left, op, right) : right;
}

math::Comparator comparatorOf(math::RelationType type)
{
    switch (type) {
    case math::RelationType::EQ:
        return math::Comparator::EQ;
    case math::RelationType::GE:
        return math::Comparator::GE;
    case math::RelationType::GT:
        return math::Comparator::GT;
    }
    throw utils::InternalError("unhandled case in switch");
}

// Returns its argument by reference. The callers pass the temporary that variable() returns, so
// the result holds only until the end of that same statement.
const hsys::HSVariablePtr& translated(const hsys::HSVariablePtr& variable)
{
    if (!variable) {
        throw utils::InternalError("could not translate symbol to HSVariable");
    }
    return variable;
}

} // namespace

// Both maps are emptied together because variable() enters each pair in both. Afterwards it makes
// new objects for symbols seen before, so a reset in the middle of building one automaton would
// give it two variables for one symbol.
void Compiler::reset()
{
    symbols_.clear();
    variables_.clear();
    spentTerms_ = 0;
    spentBits_ = 0;
    nodesRead_ = 0;
    kept_.clear();
    exponents_.clear();
}

// Gives the stored variable for a known symbol and makes one otherwise, so the flows, guards,
// resets and variable list of an automaton share one object per symbol.
hsys::HSVariablePtr Compiler::variable(const math::Symbol& symbol)
{
    const auto known = variables_.find(symbol);
    if (known != variables_.end()) {
        return known->second;
    }
    hsys::Modifier modifier;
    switch (symbol.type()) {
    case math::SymbolType::INPUT:
        modifier = hsys::INPUT;
        break;
    case math::SymbolType::STATE:
        modifier = hsys::STATE;
        break;
    case math::SymbolType::OUTPUT:
        modifier = hsys::OUTPUT;
        break;
    case math::SymbolType::NONE:
    default:
        throw utils::InternalError("run into symbol with type NONE");
    }
    // A variable made here is REAL and has neither bounds nor an equilibrium expression.
    const hsys::HSVariablePtr made =
        hsys::HSVariable::create(symbol.name(), symbol.convergent(), nullptr, nullptr, hsys::REAL, modifier);
    variables_.emplace(symbol, made);
    symbols_.emplace(made, symbol);
    return made;
}

hsys::HSExpressionPtr Compiler::toExpression(const math::BaseTerm& term)
{
    // The power is written out even for exponent 1, as x^1. The exponent is an integer literal
    // because the simplifier's powerDegree looks for that type when it decides whether a power is
    // affine.
    return hsys::HSBinaryMathOperation::create(variable(term.symbol()), math::BinaryMathOperator::POW,
                                               IntConstant::create(math::Integer(term.exponent())));
}

hsys::HSExpressionPtr Compiler::toExpression(const math::Monomial& monomial)
{
    // The coefficient leads even when it is 1. With x before y, 3*x^2*y becomes ((3 * x^2) * y^1),
    // and a constant monomial is just its literal.
    hsys::HSExpressionPtr result = RealConstant::create(monomial.coefficient());
    for (const math::BaseTerm& term : monomial) {
        result = hsys::HSBinaryMathOperation::create(result, math::BinaryMathOperator::MUL, toExpression(term));
    }
    return result;
}

hsys::HSExpressionPtr Compiler::toExpression(const math::Polynomial& polynomial)
{
    hsys::HSExpressionPtr result;
    for (const math::Monomial& monomial : polynomial) {
        const hsys::HSExpressionPtr summand = toExpression(monomial);
        result = result ? hsys::HSBinaryMathOperation::create(result, math::BinaryMathOperator::ADD, summand)
                        : summand;
    }
    // A polynomial without monomials becomes the literal 0, so callers get an expression in every
    // case. For a region, by contrast, null has a meaning of its own.
    return result ? result : RealConstant::create(math::Decimal(0));
}

// Joins the constraints with AND and returns null if none is left, which stands for the whole
// state space; toGuard and toMode rely on that. A GE relation with expression x - 5 and gap 2
// reads x - 3 >= 0.
hsys::HSExpressionPtr Compiler::toExpression(const model::CGRegion& region)
{
    hsys::HSExpressionPtr result;
    for (const math::PolynomialRelation& relation : region.constraints()) {
        // The region means expression + gap compared with 0.
        const math::Polynomial p = relation.expression() + relation.gap();
        // 0 == 0 and 0 >= 0 always hold; 0 > 0 never does and must stay.
        if (p.isZero() && relation.type() != math::RelationType::GT) {
            continue;
        }
        const hsys::HSExpressionPtr comparison =
            hsys::HSComparison::create(toExpression(p), comparatorOf(relation.type()), zero());
        result = join(result, math::BinaryLogicOperator::AND, comparison);
    }
    return result;
}

hsys::HSGuardPtr Compiler::toGuard(const model::CGRegion& region)
{
    const hsys::HSExpressionPtr expression = toExpression(region);
    return expression ? hsys::HSGuard::create(expression) : nullptr;
}

hsys::HSDynamicPtr Compiler::toDynamic(const model::CGDynamic& dynamic)
{
    const hsys::HSDynamicPtr result = hsys::HSDynamic::create();
    for (const auto& [symbol, flow] : dynamic.dynamicsPerVariable()) {
        result->setDynamic(translated(variable(symbol)), toExpression(flow));
    }
    return result;
}

hsys::HSUpdatePtr Compiler::toUpdate(const model::CGUpdate& update)
{
    // A null update, not an empty one, marks a jump that resets nothing; generateUpdate turns null
    // back into a default CGUpdate.
    if (update.isEmpty()) {
        return nullptr;
    }
    const hsys::HSUpdatePtr result = hsys::HSUpdate::create();
    for (const auto& [symbol, reset] : update.updatePerVariable()) {
        result->update(translated(variable(symbol)), toExpression(reset));
    }
    return result;
}

// Merges the sub-modes into one mode: their names run together, so a and b give ab, their dynamics
// go into one set and their regions are joined with OR. Flows and regions are collected apart,
// which fits nodes from toConstraintGraph, where each dynamic is paired with each region.
hsys::HSModePtr Compiler::toMode(const model::CGMode& mode)
{
    std::string name;
    hsys::HSDynamicSetPtr dynamics;
    hsys::HSExpressionPtr invariant;
    // A sub-mode on the whole state space makes the union the whole space.
    bool everywhere = false;
    for (const model::CGSubMode& submode : mode.submodes()) {
        if (submode.hsMode()) {
            name += submode.hsMode()->name();
        }
        if (!dynamics) {
            dynamics = hsys::HSDynamicSet::create();
        }
        dynamics->addDynamic(toDynamic(submode.dynamic()));
        const hsys::HSExpressionPtr region = toExpression(submode.region());
        if (region) {
            invariant = join(invariant, math::BinaryLogicOperator::OR, region);
        } else {
            everywhere = true;
        }
    }
    // Both tests are needed: sub-modes on x >= 0 and on the whole space leave an invariant that
    // must be dropped, while a node without sub-modes has no invariant although everywhere is
    // false.
    const hsys::HSGuardPtr guard = invariant && !everywhere ? hsys::HSGuard::create(invariant) : nullptr;
    return hsys::HSMode::create(name, dynamics, guard);
}

// Adds the variables, then the modes, then the jumps. All modes must exist before the first jump,
// since an edge may start at a node later in the list.
std::shared_ptr<hsys::HSAutomaton> Compiler::toAutomata(const model::ConstraintGraphView& graph)
{
    const hsys::HSAutomatonPtr automaton = hsys::HSAutomaton::create();
    for (const math::Symbol& symbol : graph.data().variables()) {
        automaton->addVariable(variable(symbol));
    }
    // Every node becomes a mode, also one without jumps: its flows still
    // belong to the system.
    std::map<model::CGModePtr, hsys::HSModePtr, utils::IdentityLess> modes;
    for (const model::CGModePtr& node : graph.nodes()) {
        const hsys::HSModePtr mode = toMode(*node);
        automaton->addMode(mode);
        modes.emplace(node, mode);
    }
    const auto modeOf = [&](const model::CGModePtr& node) {
        const auto found = modes.find(node);
        if (found == modes.end()) {
            throw utils::InternalError("edge of a mode outside the constraint graph");
        }
        return found->second;
    };
    const auto addJump = [&](const hsys::HSModePtr& from, const model::CGSubEdge& subedge,
                             const hsys::HSModePtr& to) {
        // A jump on the whole state space has no guard: a guard without an
        // expression could neither be printed nor compiled again.
        automaton->addJump(hsys::HSJump::create(from, toGuard(subedge.region()), toUpdate(subedge.update()), to));
    };
    for (const model::CGModePtr& node : graph.nodes()) {
        const hsys::HSModePtr target = modeOf(node);
        // Following only the incoming edges meets each edge once, at its target; walking the
        // outgoing ones too would add its jumps twice. Each sub-edge becomes a jump of its own.
        for (const model::CGEdgePtr& edge : graph.incoming(node)) {
            const hsys::HSModePtr source = modeOf(edge->from());
            for (const model::CGSubEdge& subedge : edge->subedges()) {
                addJump(source, subedge, target);
            }
        }
        // A mode's jumps back to itself are kept on the mode, not as edges.
        for (const model::CGSubEdge& selfloop : node->selfloops()) {
            addJump(target, selfloop, target);
        }
    }
    return automaton;
}

} // namespace compiler
