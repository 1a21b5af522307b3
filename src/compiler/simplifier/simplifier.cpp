#include "compiler/simplifier/simplifier.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "compiler/exceptions.h"
#include "hybrid_system/hs_exception.h"
#include "hybrid_system/interface.h"
#include "hybrid_system/submodule.h"
#include "math/decimal.h"
#include "math/integer.h"
#include "math/operators.h"
#include "utils/exception.h"
#include "utils/string_join.h"

namespace compiler {

using hsys::HSExpression;
using hsys::HSExpressionPtr;
using hsys::HSVariable;
using hsys::HSVariablePtr;

namespace {

using VariableSet = std::set<HSVariablePtr, utils::IdentityLess>;
using VertexMap = std::map<hsys::HSVertexPtr, hsys::HSVertexPtr, utils::IdentityLess>;

// " mode m" behind a word, or nothing when the context does not know where
// it is.
std::string place(const Simplifier::Context& context, const std::string& word)
{
    return context.tally->place.empty() ? std::string() : word + " " + context.tally->place;
}

// " (substituting c)", or nothing outside a substitution.
std::string substitutingNote(const HSVariable* substituting)
{
    return substituting == nullptr ? std::string() : " (substituting " + substituting->name() + ")";
}

// Counts one new node against the budget of the whole simplification.
void spendNode(const Simplifier::Context& context, const HSVariable* substituting)
{
    if (++context.tally->nodes > Simplifier::MAX_NODES) {
        throw SimplifierException("Simplifying" + place(context, "") + " needs more than " +
                                  std::to_string(Simplifier::MAX_NODES) + " expression nodes" +
                                  substitutingNote(substituting));
    }
}

// Calls f on every operand handle of an operation node or interval.
template<class F>
void forEachOperand(const HSExpression& expression, F f)
{
    if (const auto* e = dynamic_cast<const hsys::HSUnaryMathOperation*>(&expression)) {
        f(e->expression());
    } else if (const auto* e = dynamic_cast<const hsys::HSBinaryMathOperation*>(&expression)) {
        f(e->expression1());
        f(e->expression2());
    } else if (const auto* e = dynamic_cast<const hsys::HSComparison*>(&expression)) {
        f(e->expression1());
        f(e->expression2());
    } else if (const auto* e = dynamic_cast<const hsys::HSUnaryLogicOperation*>(&expression)) {
        f(e->expression());
    } else if (const auto* e = dynamic_cast<const hsys::HSBinaryLogicOperation*>(&expression)) {
        f(e->expression1());
        f(e->expression2());
    } else if (const auto* e = dynamic_cast<const hsys::HSInterval*>(&expression)) {
        f(e->lowerBound());
        f(e->upperBound());
    }
}

// The variables that the expressions use and `wanted` accepts. Shared
// subexpressions are visited once. A variable is found by its object.
template<class Wanted>
VariableSet variablesIn(std::vector<const HSExpressionPtr*> pending, Wanted wanted)
{
    VariableSet found;
    std::unordered_set<const HSExpression*> seen;
    while (!pending.empty()) {
        const HSExpressionPtr& expression = *pending.back();
        pending.pop_back();
        if (!expression || !seen.insert(expression.get()).second) {
            continue;
        }
        if (const auto variable = std::dynamic_pointer_cast<HSVariable>(expression)) {
            if (wanted(variable)) {
                found.insert(variable);
            }
            continue;
        }
        forEachOperand(*expression, [&pending](const HSExpressionPtr& operand) { pending.push_back(&operand); });
    }
    return found;
}

// The bounded quantities of the context that the flows of the dynamic use:
// the variable objects that the rewriting replaces.
VariableSet boundedQuantitiesIn(const Simplifier::Context& context, const hsys::HSDynamic& dynamic)
{
    std::vector<const HSExpressionPtr*> flows;
    for (const auto& flow : dynamic.flowPerVariable()) {
        flows.push_back(&flow.second);
    }
    return variablesIn(std::move(flows),
                       [&context](const HSVariablePtr& variable) { return context.intervals.count(variable) != 0; });
}

// The variables that some flow, invariant, guard, reset, port or the
// interface of the automaton still uses.
VariableSet usedVariables(const hsys::HSAutomaton& automaton)
{
    VariableSet used;
    std::vector<const HSExpressionPtr*> expressions;
    const auto addGuard = [&expressions](const hsys::HSGuardPtr& guard) {
        if (guard) {
            expressions.push_back(&guard->expression());
        }
    };
    for (const hsys::HSModePtr& mode : automaton.modes()) {
        for (const hsys::HSDynamicPtr& dynamic : mode->dynamics()) {
            for (const auto& flow : dynamic->flowPerVariable()) {
                used.insert(flow.first);
                expressions.push_back(&flow.second);
            }
        }
        addGuard(mode->guard());
    }
    for (const hsys::HSBranchPtr& branch : automaton.branches()) {
        for (const hsys::HSEdgeLabelPtr& edge : automaton.incoming(branch)) {
            addGuard(edge->guard());
        }
        for (const hsys::HSEdgeLabelPtr& edge : automaton.outgoing(branch)) {
            if (edge->update()) {
                for (const auto& reset : edge->update()->updates()) {
                    used.insert(reset.first);
                    expressions.push_back(&reset.second);
                }
            }
        }
    }
    for (const hsys::HSSubmodulePtr& submodule : automaton.submodules()) {
        for (const auto* ports : {&submodule->inports(), &submodule->outports()}) {
            for (const auto& port : *ports) {
                for (const HSExpressionPtr& function : port.second->lyapunovFunctions()) {
                    expressions.push_back(&function);
                }
                addGuard(port.second->guard());
            }
        }
    }
    if (automaton.hasInterface()) {
        const auto& variables = automaton.interface()->variables();
        used.insert(variables.begin(), variables.end());
    }
    const VariableSet inExpressions = variablesIn(std::move(expressions), [](const HSVariablePtr&) { return true; });
    used.insert(inExpressions.begin(), inExpressions.end());
    return used;
}

// Degree of an expression in one quantity, saturated at NONLINEAR: all that
// splitting needs to know is whether the expression is affine in it.
const unsigned NONLINEAR = 2;

using Degrees = std::unordered_map<const HSExpression*, unsigned>;

unsigned degreeOf(const Degrees& degrees, const HSExpressionPtr& operand)
{
    // A missing operand is reported by the rewriting that follows.
    return operand ? degrees.at(operand.get()) : 0;
}

// An integer literal exponent n multiplies the base's degree; any other
// exponent is only harmless when neither side uses the quantity.
unsigned powerDegree(unsigned base, const HSExpressionPtr& exponent, unsigned exponentDegree)
{
    using IntLiteral = hsys::HSValue<math::Integer, hsys::INT>;
    if (base == 0) {
        return exponentDegree == 0 ? 0 : NONLINEAR;
    }
    if (const auto* literal = dynamic_cast<const IntLiteral*>(exponent.get())) {
        const math::Decimal n = literal->value().toDecimal();
        if (n == math::Decimal(0)) {
            return 0;
        }
        if (n == math::Decimal(1)) {
            return base;
        }
    }
    return NONLINEAR;
}

// The degree of an operation node from those of its operands.
unsigned combinedDegree(const HSExpression& expression, const Degrees& degrees)
{
    if (const auto* negation = dynamic_cast<const hsys::HSUnaryMathOperation*>(&expression)) {
        return degreeOf(degrees, negation->expression());
    }
    if (const auto* binary = dynamic_cast<const hsys::HSBinaryMathOperation*>(&expression)) {
        const unsigned left = degreeOf(degrees, binary->expression1());
        const unsigned right = degreeOf(degrees, binary->expression2());
        switch (binary->op()) {
        case math::BinaryMathOperator::ADD:
        case math::BinaryMathOperator::SUB:
            return left > right ? left : right;
        case math::BinaryMathOperator::MUL:
            return left + right < NONLINEAR ? left + right : NONLINEAR;
        case math::BinaryMathOperator::DIV:
            return right == 0 ? left : NONLINEAR;
        case math::BinaryMathOperator::POW:
            return powerDegree(left, binary->expression2(), right);
        }
    }
    // No flow of a model holds anything else; should one do, a use of the
    // quantity inside it is not affine.
    unsigned degree = 0;
    forEachOperand(expression, [&](const HSExpressionPtr& operand) {
        if (degreeOf(degrees, operand) != 0) {
            degree = NONLINEAR;
        }
    });
    return degree;
}

// Walks the tree without recursion, shared subexpressions once, so that
// neither its depth nor its sharing matters.
unsigned degreeIn(const HSExpressionPtr& expression, const HSVariable& quantity)
{
    if (!expression) {
        return 0;
    }
    Degrees degrees;
    std::vector<std::pair<const HSExpression*, bool>> pending{{expression.get(), false}};
    while (!pending.empty()) {
        const HSExpression* node = pending.back().first;
        if (degrees.count(node) != 0) {
            pending.pop_back();
        } else if (node == &quantity) {
            degrees.emplace(node, 1);
            pending.pop_back();
        } else if (dynamic_cast<const hsys::HSBaseValue*>(node) != nullptr ||
                   dynamic_cast<const HSVariable*>(node) != nullptr) {
            degrees.emplace(node, 0);
            pending.pop_back();
        } else if (!pending.back().second) {
            pending.back().second = true;
            forEachOperand(*node, [&pending](const HSExpressionPtr& operand) {
                if (operand) {
                    pending.emplace_back(operand.get(), false);
                }
            });
        } else {
            degrees.emplace(node, combinedDegree(*node, degrees));
            pending.pop_back();
        }
    }
    return degrees.at(expression.get());
}

// The first variable in an equilibrium that is not a constant, or the first
// part that is neither a number, a constant nor arithmetic; null when the
// equilibrium is constant.
const HSExpression* nonConstantPart(const HSExpressionPtr& equilibrium)
{
    std::vector<const HSExpression*> pending{equilibrium.get()};
    while (!pending.empty()) {
        const HSExpression* node = pending.back();
        pending.pop_back();
        if (node == nullptr || dynamic_cast<const hsys::HSBaseValue*>(node) != nullptr) {
            continue;
        }
        if (const auto* variable = dynamic_cast<const HSVariable*>(node)) {
            if (!variable->isConstant()) {
                return variable;
            }
            continue;
        }
        if (dynamic_cast<const hsys::HSUnaryMathOperation*>(node) == nullptr &&
            dynamic_cast<const hsys::HSBinaryMathOperation*>(node) == nullptr) {
            return node;
        }
        // Left operands first.
        const std::size_t end = pending.size();
        forEachOperand(*node, [&pending](const HSExpressionPtr& operand) { pending.push_back(operand.get()); });
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(end), pending.end());
    }
    return nullptr;
}

// Shifting x to x - e is only sound when e does not change over time.
void requireConstantEquilibrium(const HSVariable& variable)
{
    const HSExpression* offender = nonConstantPart(variable.expression());
    if (offender == nullptr) {
        return;
    }
    const auto* used = dynamic_cast<const HSVariable*>(offender);
    throw SimplifierException("Cannot shift the convergent variable " + variable.name() + ": its equilibrium " +
                              (used != nullptr ? "uses " + used->name() + ", which is not a constant"
                                               : "is not built from numbers and constants"));
}

const hsys::HSVertexPtr& mapped(const VertexMap& vertices, const hsys::HSVertexPtr& vertex)
{
    const auto it = vertices.find(vertex);
    if (it == vertices.end()) {
        throw utils::InternalError("a jump of the automaton ends at a vertex that was not copied");
    }
    return it->second;
}

// A guard edge runs from a mode or port to a branch, an update edge from a
// branch to a mode or port.
void requireEdge(const hsys::HSEdgeLabelPtr& edge, bool guardEdge, const char* kindMessage,
                 const char* sourceMessage, const char* targetMessage)
{
    if (!edge) {
        throw hsys::ModelException("null pointer edge in model");
    }
    if (edge->type() != (guardEdge ? hsys::HSEdgeLabel::MODE2BRANCH : hsys::HSEdgeLabel::BRANCH2MODE)) {
        throw hsys::ModelException(kindMessage);
    }
    if (!edge->from()) {
        throw hsys::ModelException("null pointer source vertex in model");
    }
    if (edge->from()->isBranch() == guardEdge) {
        throw hsys::ModelException(sourceMessage);
    }
    if (!edge->to()) {
        throw hsys::ModelException("null pointer target vertex in model");
    }
    if (edge->to()->isBranch() != guardEdge) {
        throw hsys::ModelException(targetMessage);
    }
}

// A constant is replaced by its value everywhere, so a flow of its own would
// be left with nothing to drive and could never be compiled. (A reset of a
// constant meets the refusal of every substituted variable's reset.)
void requireNoConstantFlow(const hsys::HSMode& mode, const hsys::HSDynamic& dynamic)
{
    for (const auto& flow : dynamic.flowPerVariable()) {
        if (flow.first && flow.first->isConstant()) {
            throw SimplifierException("The constant " + flow.first->name() + " has a flow in mode " + mode.name() +
                                      ": a constant cannot change");
        }
    }
}

} // namespace

// Whole automaton

hsys::HSAutomatonPtr Simplifier::simplify(const hsys::HSAutomaton& automaton) const
{
    const hsys::HSAutomatonPtr result = hsys::HSAutomaton::create();
    Context context;
    std::vector<HSVariablePtr> kept;

    for (const HSVariablePtr& variable : automaton.variables()) {
        if (!variable) {
            throw hsys::ModelException("null pointer variable in model");
        }
        if (variable->isConstant()) {
            const HSExpressionPtr& value = variable->expression();
            if (!value) {
                throw hsys::ModelException("constant variable with null pointer expression");
            }
            if (const auto interval = std::dynamic_pointer_cast<hsys::HSInterval>(value)) {
                context.intervals.emplace(variable, interval);
            } else {
                context.substitutions.emplace(variable, value);
            }
        } else if (variable->convergent() && variable->expression()) {
            requireConstantEquilibrium(*variable);
            const HSVariablePtr shifted = HSVariable::create(variable->name(), true, variable->bounds(), nullptr,
                                                             variable->type(), variable->modifier());
            result->addVariable(shifted);
            context.replacements.emplace(variable, shifted);
            context.substitutions.emplace(
                variable,
                hsys::HSBinaryMathOperation::create(shifted, math::BinaryMathOperator::ADD, variable->expression()));
        } else {
            if (variable->bounds()) {
                context.intervals.emplace(variable, variable->bounds());
            }
            kept.push_back(variable);
        }
    }

    VertexMap vertices;
    for (const hsys::HSModePtr& mode : automaton.modes()) {
        if (!mode) {
            throw hsys::ModelException("null pointer mode in model");
        }
        const hsys::HSModePtr simplified = simplify(context, *mode);
        result->addMode(simplified);
        vertices.emplace(automaton.vertex(mode), result->vertex(simplified));
    }

    for (const hsys::HSBranchPtr& branch : automaton.branches()) {
        result->addBranch(branch);
        vertices.emplace(automaton.vertex(branch), result->vertex(branch));
    }

    if (automaton.hasInterface()) {
        const hsys::HSInterfacePtr& interface = automaton.interface();
        if (!interface) {
            throw hsys::ModelException("null pointer interface in model");
        }
        const auto used = hsys::HSInterfaceVariables::create();
        for (const HSVariablePtr& variable : interface->variables()) {
            const auto replacement = context.replacements.find(variable);
            used->addVariable(replacement == context.replacements.end() ? variable : replacement->second);
        }
        result->setInterface(hsys::HSInterface::create(interface->name(), used, interface->inportsContainer(),
                                                       interface->outportsContainer()));
        for (const hsys::HSInterfacePortPtr& port : automaton.interfacePorts()) {
            vertices.emplace(automaton.vertex(port), result->addVertex(interface, port));
        }
    }

    copySubmodules(context, automaton, *result, vertices);
    copyEdges(context, automaton, *result, vertices);

    // A bounded parameter or input that nothing uses (any more: splitting
    // takes it out of the flows) no longer belongs to the system: a proof would only
    // carry it through its templates (or refuse a parameter outright).
    const VariableSet used = usedVariables(*result);
    for (const HSVariablePtr& variable : kept) {
        const bool bounded = context.intervals.count(variable) != 0 &&
                             (variable->modifier() == hsys::PARAM || variable->modifier() == hsys::INPUT);
        if (!bounded || used.count(variable) != 0) {
            result->addVariable(variable);
        }
    }
    return result;
}

void Simplifier::copySubmodules(const Context& context, const hsys::HSAutomaton& input, hsys::HSAutomaton& output,
                                VertexMap& vertices) const
{
    for (const hsys::HSSubmodulePtr& submodule : input.submodules()) {
        if (!submodule) {
            throw hsys::ModelException("null pointer submodule in model");
        }
        context.tally->place = "submodule " + submodule->name();
        std::map<hsys::HSSubmodulePortPtr, hsys::HSSubmodulePortPtr, utils::IdentityLess> ports;
        const auto copyPorts = [&](const hsys::HSSubmodulePorts::PortMap& from) {
            const auto container = hsys::HSSubmodulePorts::create();
            for (const auto& entry : from) {
                const hsys::HSSubmodulePortPtr& port = entry.second;
                if (!port) {
                    throw hsys::ModelException("null pointer port in model");
                }
                const auto functions = hsys::HSPortFunctions::create();
                for (const HSExpressionPtr& function : port->lyapunovFunctions()) {
                    functions->addLyapunovFunction(simplify(context, function));
                }
                const auto copy =
                    hsys::HSSubmodulePort::create(port->name(), functions, simplifyOrNull(context, port->guard()));
                container->addPort(copy);
                ports.emplace(port, copy);
            }
            return container;
        };
        const auto inports = copyPorts(submodule->inports());
        const auto outports = copyPorts(submodule->outports());
        output.addSubmodule(hsys::HSSubmodule::create(submodule->name(), inports, outports));
        // A port that no jump uses has no vertex, and gets none.
        for (const auto& port : ports) {
            const hsys::HSVertexPtr vertex = input.vertex(port.first);
            if (vertex) {
                vertices.emplace(vertex, output.addVertex(submodule, port.second));
            }
        }
    }
}

void Simplifier::copyEdges(const Context& context, const hsys::HSAutomaton& input, hsys::HSAutomaton& output,
                           const VertexMap& vertices) const
{
    for (const hsys::HSBranchPtr& branch : input.branches()) {
        if (!branch) {
            throw hsys::ModelException("null pointer branch in model");
        }
        for (const hsys::HSEdgeLabelPtr& edge : input.incoming(branch)) {
            requireEdge(edge, true, "incoming edge of branch is not a mode to branch edge",
                        "mode-to-branch edge with branch as source", "mode-to-branch edge with non-branch as target");
            context.tally->place = utils::stringJoin("", "the jump from ", *edge->from());
            output.addEdge(hsys::HSEdgeLabel::create(mapped(vertices, edge->from()), mapped(vertices, edge->to()),
                                                     simplifyOrNull(context, edge->guard())));
        }
        for (const hsys::HSEdgeLabelPtr& edge : input.outgoing(branch)) {
            requireEdge(edge, false, "outgoing edge of branch is not a branch to mode edge",
                        "branch-to-mode edge with non-branch as source", "branch-to-mode edge with branch as target");
            const hsys::HSUpdatePtr update = edge->update() ? simplify(context, *edge->update()) : nullptr;
            output.addEdge(hsys::HSEdgeLabel::create(mapped(vertices, edge->from()), mapped(vertices, edge->to()),
                                                     update, edge->probability()));
        }
    }
}

// Expressions

HSExpressionPtr Simplifier::simplify(const Context& context, const HSExpressionPtr& expression) const
{
    return rewrite(context, expression, 0, nullptr);
}

namespace {

// One step of the rewriting: visit an expression, build a node over the
// operands rewritten last, or keep the last result as the resolved form of a
// substituted variable.
struct Step {
    enum Kind { VISIT, BUILD, RESOLVED } kind;
    HSExpressionPtr expression;
    std::size_t depth;
    const HSVariable* substituting;
    HSVariablePtr variable;
};

// A new node of the same kind and operator over the rewritten operands,
// which lie on top of the results; null for a node of no such kind.
HSExpressionPtr rebuilt(const HSExpression& expression, std::vector<HSExpressionPtr>& results)
{
    const auto take = [&results] {
        HSExpressionPtr operand = std::move(results.back());
        results.pop_back();
        return operand;
    };
    if (const auto* e = dynamic_cast<const hsys::HSUnaryMathOperation*>(&expression)) {
        return hsys::HSUnaryMathOperation::create(e->op(), take());
    }
    if (const auto* e = dynamic_cast<const hsys::HSUnaryLogicOperation*>(&expression)) {
        return hsys::HSUnaryLogicOperation::create(e->op(), take());
    }
    HSExpressionPtr right = take();
    HSExpressionPtr left = take();
    if (const auto* e = dynamic_cast<const hsys::HSBinaryMathOperation*>(&expression)) {
        return hsys::HSBinaryMathOperation::create(left, e->op(), right);
    }
    if (const auto* e = dynamic_cast<const hsys::HSComparison*>(&expression)) {
        return hsys::HSComparison::create(left, e->comparator(), right);
    }
    const auto& e = dynamic_cast<const hsys::HSBinaryLogicOperation&>(expression);
    return hsys::HSBinaryLogicOperation::create(left, e.op(), right);
}

bool isOperation(const HSExpression& expression)
{
    return dynamic_cast<const hsys::HSOperation*>(&expression) != nullptr;
}

} // namespace

// The rewriting keeps its own stack instead of recursing, and `depth` counts
// the levels of the descent, substitutions included: no input drives it
// deeper than the model lets expressions nest, and no depth the model allows
// overflows the call stack.
HSExpressionPtr Simplifier::rewrite(const Context& context, const HSExpressionPtr& expression, std::size_t depth,
                                    const HSVariable* substituting) const
{
    std::vector<Step> steps{{Step::VISIT, expression, depth, substituting, nullptr}};
    std::vector<HSExpressionPtr> results;
    while (!steps.empty()) {
        Step step = std::move(steps.back());
        steps.pop_back();
        if (step.kind == Step::BUILD) {
            results.push_back(rebuilt(*step.expression, results));
            spendNode(context, step.substituting);
            continue;
        }
        if (step.kind == Step::RESOLVED) {
            // The first use takes the resolved form itself, later uses a copy.
            context.resolved.emplace(step.variable, results.back());
            continue;
        }
        const HSExpressionPtr& node = step.expression;
        if (!node) {
            throw hsys::ModelException("null pointer expression in model");
        }
        if (step.depth > HSExpression::MAX_DEPTH) {
            throw SimplifierException("Simplifying" + place(context, "") + " nests expressions more than " +
                                      std::to_string(HSExpression::MAX_DEPTH) + " levels deep" +
                                      substitutingNote(step.substituting));
        }
        const std::size_t below = step.depth + 1;
        if (auto variable = std::dynamic_pointer_cast<HSVariable>(node)) {
            const auto substitution = context.substitutions.find(variable);
            if (substitution == context.substitutions.end()) {
                results.push_back(std::move(variable));
                continue;
            }
            const HSVariable* outermost = step.substituting != nullptr ? step.substituting : variable.get();
            // The resolved form holds no substituted variable any more, so
            // rewriting it again only copies it.
            const auto resolved = context.resolved.find(variable);
            if (resolved != context.resolved.end()) {
                steps.push_back({Step::VISIT, resolved->second, below, outermost, nullptr});
            } else {
                steps.push_back({Step::RESOLVED, nullptr, below, outermost, variable});
                steps.push_back({Step::VISIT, substitution->second, below, outermost, nullptr});
            }
            continue;
        }
        if (isOperation(*node)) {
            steps.push_back({Step::BUILD, node, step.depth, step.substituting, nullptr});
            // Left operands are rewritten first.
            const std::size_t end = steps.size();
            forEachOperand(*node, [&](const HSExpressionPtr& operand) {
                steps.push_back({Step::VISIT, operand, below, step.substituting, nullptr});
            });
            std::reverse(steps.begin() + static_cast<std::ptrdiff_t>(end), steps.end());
            continue;
        }
        if (dynamic_cast<const hsys::HSBaseValue*>(node.get()) != nullptr) {
            results.push_back(node);
            continue;
        }
        throw SimplifierException(utils::stringJoin("", "unhandled expression type: ", *node));
    }
    return results.back();
}

// Dynamics, guards, updates, modes

hsys::HSDynamicPtr Simplifier::simplify(const Context& context, const hsys::HSDynamic& dynamic) const
{
    return rewriteFlows(context, dynamic, true, "null pointer variable in flow", "null pointer flow in dynamic");
}

hsys::HSDynamicPtr Simplifier::rewriteFlows(const Context& context, const hsys::HSDynamic& dynamic,
                                            bool replaceVariables, const char* nullVariable,
                                            const char* nullFlow) const
{
    const hsys::HSDynamicPtr result = hsys::HSDynamic::create();
    for (const auto& flow : dynamic.flowPerVariable()) {
        if (!flow.first) {
            throw hsys::ModelException(nullVariable);
        }
        if (!flow.second) {
            throw hsys::ModelException(nullFlow);
        }
        const auto replacement =
            replaceVariables ? context.replacements.find(flow.first) : context.replacements.end();
        result->setDynamic(replacement == context.replacements.end() ? flow.first : replacement->second,
                           simplify(context, flow.second));
    }
    return result;
}

hsys::HSGuardPtr Simplifier::simplify(const Context& context, const hsys::HSGuard& guard) const
{
    return hsys::HSGuard::create(simplify(context, guard.expression()));
}

hsys::HSGuardPtr Simplifier::simplifyOrNull(const Context& context, const hsys::HSGuardPtr& guard) const
{
    return guard ? simplify(context, *guard) : nullptr;
}

hsys::HSUpdatePtr Simplifier::simplify(const Context& context, const hsys::HSUpdate& update) const
{
    const hsys::HSUpdatePtr result = hsys::HSUpdate::create();
    for (const auto& entry : update.updates()) {
        if (!entry.first) {
            throw hsys::ModelException("null pointer variable in model");
        }
        if (!entry.second) {
            throw hsys::ModelException("null pointer expression in model");
        }
        if (context.substitutions.count(entry.first) != 0) {
            throw utils::NotYetImplementedException(
                "replacements of variable on left hand side of update not implemented");
        }
        result->update(entry.first, simplify(context, entry.second));
    }
    return result;
}

hsys::HSModePtr Simplifier::simplify(const Context& context, const hsys::HSMode& mode) const
{
    context.tally->place = "mode " + mode.name();
    hsys::HSDynamicSetPtr dynamics = hsys::HSDynamicSet::create();
    for (const hsys::HSDynamicPtr& dynamic : mode.dynamics()) {
        if (!dynamic) {
            throw hsys::ModelException("null pointer dynamic in model");
        }
        requireNoConstantFlow(mode, *dynamic);
        dynamics->addDynamic(simplify(context, *dynamic));
    }
    dynamics = makeInclusion(context, dynamics);
    return hsys::HSMode::create(mode.name(), dynamics, simplifyOrNull(context, mode.guard()));
}

// Splitting at the bounds

hsys::HSDynamicPtr Simplifier::makeInclusion(const Context& context, const hsys::HSDynamicPtr& dynamic) const
{
    if (!dynamic) {
        throw hsys::ModelException("null pointer dynamic in model");
    }
    if (context.substitutions.empty()) {
        return dynamic;
    }
    return rewriteFlows(context, *dynamic, false, "null pointer variable in model", "null pointer flow in model");
}

hsys::HSDynamicSetPtr Simplifier::makeInclusion(const Context& context, const hsys::HSDynamicSetPtr& dynamics) const
{
    if (!dynamics) {
        throw SimplifierException("makeInclusion called with null pointer dynamics");
    }
    if (context.intervals.empty()) {
        return dynamics;
    }
    const hsys::HSDynamicSetPtr result = hsys::HSDynamicSet::create();
    std::size_t copies = 0;
    for (const hsys::HSDynamicPtr& dynamic : dynamics->dynamics()) {
        if (!dynamic) {
            throw hsys::ModelException("null pointer dynamic in model");
        }
        for (const hsys::HSDynamicPtr& part : splitAtBounds(context, dynamic, copies)) {
            result->addDynamic(part);
        }
    }
    return result;
}

// Splits one dynamic at the bounds of every bounded quantity that it uses
// without a flow of its own, one quantity after the other in the order of
// the interval table. Only the quantities the dynamic uses are visited, so
// the work grows with the dynamic and its copies, not with the number of
// bounded variables declared. `copies` counts the corner copies of the mode
// so far.
hsys::HSDynamics Simplifier::splitAtBounds(const Context& context, const hsys::HSDynamicPtr& dynamic,
                                           std::size_t& copies) const
{
    std::map<hsys::HSDynamicPtr, VariableSet, utils::IdentityLess> uses;
    uses.emplace(dynamic, boundedQuantitiesIn(context, *dynamic));
    VariableSet pending = uses.begin()->second;
    hsys::HSDynamics current{dynamic};
    bool split = false;
    while (!pending.empty()) {
        const HSVariablePtr quantity = *pending.begin();
        pending.erase(pending.begin());
        const hsys::HSIntervalPtr& interval = context.intervals.at(quantity);
        if (!interval) {
            throw hsys::ModelException("null pointer interval in model");
        }
        const std::string refusal = "Cannot split the dynamics" + place(context, " of") + " at the bounds of " +
                                    quantity->name() + ": ";
        hsys::HSDynamics next;
        for (const hsys::HSDynamicPtr& part : current) {
            if (part->hasDifferentialEquation(quantity) || uses.at(part).count(quantity) == 0) {
                next.insert(part);
                continue;
            }
            // The copies at the corners span every value in between only
            // where each flow is affine in the quantity.
            for (const auto& flow : part->flowPerVariable()) {
                if (!flow.first) {
                    throw hsys::ModelException("null pointer variable in model");
                }
                if (degreeIn(flow.second, *quantity) > 1) {
                    throw SimplifierException(refusal + "the flow of " + flow.first->name() + " is not affine in " +
                                              quantity->name());
                }
            }
            for (const HSExpressionPtr& bound : {interval->lowerBound(), interval->upperBound()}) {
                const hsys::HSDynamicPtr copy = corner(context, part, quantity, bound);
                VariableSet used = boundedQuantitiesIn(context, *copy);
                // A bound may itself use a quantity that is still to come.
                for (const HSVariablePtr& other : used) {
                    if (utils::IdentityLess()(quantity, other)) {
                        pending.insert(other);
                    }
                }
                uses.emplace(copy, std::move(used));
                next.insert(copy);
            }
            split = true;
        }
        current = std::move(next);
        if (split && copies + current.size() > MAX_COPIES) {
            throw SimplifierException(refusal + "more than " + std::to_string(MAX_COPIES) + " copies");
        }
    }
    if (split) {
        copies += current.size();
    }
    return current;
}

// The dynamic with the quantity fixed at one bound. Whether the bound is
// included plays no part, and an infinite bound is put in like a number.
hsys::HSDynamicPtr Simplifier::corner(const Context& context, const hsys::HSDynamicPtr& dynamic,
                                      const HSVariablePtr& quantity, const HSExpressionPtr& bound) const
{
    Context fixed;
    fixed.substitutions.emplace(quantity, bound);
    fixed.tally = context.tally;
    return makeInclusion(fixed, dynamic);
}

} // namespace compiler
