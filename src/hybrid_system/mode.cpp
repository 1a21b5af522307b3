/*
 * Implements conditions, systems of differential equations, modes and resets, and writes each as
 * model text. Equations are collected in an HSDynamic, systems in an HSDynamicSet, and a mode
 * copies the handles of that set when it is built. Questions about a variable run from the mode
 * through its systems to their equations and stop at the first yes. Most setters store null
 * handles without complaint, so a null often shows up as an exception only when the object is
 * printed or searched.
 */
#include "hybrid_system/mode.h"

#include "hybrid_system/hs_exception.h"
#include "hybrid_system/lookup.h"
#include "utils/exception.h"

namespace hsys {

namespace {

// Entries of flows and resets: "x' := e" or "x := e".
void writeAssignment(std::ostream& os, const HSVariablePtr& variable, const char* assign,
                     const HSExpressionPtr& expression)
{
    // Both handles are checked as they are reached. With a valid variable and a null expression,
    // the name and the assignment sign are already in the stream when the exception is thrown.
    os << detail::deref(variable).name() << assign;
    os << detail::deref(expression);
}

// Asks the systems in set order until one says yes; a null system met on the
// way is an error.
template<class Ask>
bool anySystem(const HSDynamics& dynamics, Ask ask)
{
    // The outcome can depend on the order: if the first system says yes, a null after it goes
    // unnoticed, but if the first says no, the null throws. An empty set answers false.
    for (const auto& dynamic : dynamics) {
        if (!dynamic) {
            throw ModelException("null pointer as dynamic in mode");
        }
        if (ask(*dynamic)) {
            return true;
        }
    }
    return false;
}

} // namespace

// Guard

HSGuard::HSGuard() = default;

HSGuard::HSGuard(const HSExpressionPtr& expression) : expression_(expression) {}

HSGuard::~HSGuard() = default;

HSGuardPtr HSGuard::create(const HSExpressionPtr& expression)
{
    return std::make_shared<HSGuard>(expression);
}

void HSGuard::setExpression(const HSExpressionPtr& expression)
{
    expression_ = expression;
}

void HSGuard::declaration(std::ostream& os) const
{
    // Throws for a guard without an expression, which is what the default constructor makes.
    os << detail::deref(expression_);
}

std::ostream& operator<<(std::ostream& os, const HSGuard& guard)
{
    guard.declaration(os);
    return os;
}

HSGuard::Joiner::Joiner(math::BinaryLogicOperator op) : op_(op) {}

void HSGuard::Joiner::operator()(const HSGuardPtr& guard)
{
    // Skipped guards leave no trace; if all of them are skipped, expression() stays null and the
    // caller has to handle that.
    if (!guard || !guard->expression()) {
        return;
    }
    if (!expression_) {
        // The first expression is taken over unchanged, so joining a single guard adds no
        // operation node.
        expression_ = guard->expression();
    } else {
        // The result so far becomes the left operand: guards a, b and c give (a op b) op c.
        expression_ = HSBinaryLogicOperation::create(expression_, op_, guard->expression());
    }
}

// Dynamic

HSDynamic::HSDynamic() = default;
HSDynamic::~HSDynamic() = default;

HSDynamicPtr HSDynamic::create()
{
    return std::make_shared<HSDynamic>();
}

void HSDynamic::setDynamic(const HSVariablePtr& variable, const HSExpressionPtr& expression)
{
    // A null expression is stored and does not remove the equation. hasDifferentialEquation() then
    // still says yes for the variable, while hasVariable() throws if its search reaches the entry.
    flowPerVariable_[variable] = expression;
}

HSExpressionPtr HSDynamic::dynamic(const HSVariablePtr& variable) const
{
    // A null result means either that there is no equation or that a null one was stored;
    // hasDifferentialEquation() tells the two apart.
    return detail::findOrNull(flowPerVariable_, variable);
}

bool HSDynamic::hasDifferentialEquation(const HSVariablePtr& variable) const
{
    // Looks at left-hand sides only, by the map's key, so a variable that merely occurs in an
    // expression does not count.
    return flowPerVariable_.count(variable) > 0;
}

bool HSDynamic::hasVariable(const HSVariablePtr& variable) const
{
    for (const auto& entry : flowPerVariable_) {
        if (!entry.second) {
            throw ModelException("null pointer as flow in model");
        }
        if (entry.second->hasVariable(variable)) {
            return true;
        }
    }
    return false;
}

void HSDynamic::declaration(std::ostream& os) const
{
    bool first = true;
    for (const auto& entry : flowPerVariable_) {
        // The separator goes before every entry but the first: two equations give "x' := e; y' :=
        // f".
        if (!first) {
            os << "; ";
        }
        first = false;
        writeAssignment(os, entry.first, "' := ", entry.second);
    }
}

std::ostream& operator<<(std::ostream& os, const HSDynamic& dynamic)
{
    dynamic.declaration(os);
    return os;
}

// Dynamic set

HSDynamicSet::HSDynamicSet() = default;
HSDynamicSet::~HSDynamicSet() = default;

HSDynamicSetPtr HSDynamicSet::create()
{
    return std::make_shared<HSDynamicSet>();
}

HSDynamicSetPtr HSDynamicSet::create(const HSDynamicPtr& dynamic)
{
    auto set = std::make_shared<HSDynamicSet>();
    set->addDynamic(dynamic);
    return set;
}

void HSDynamicSet::addDynamic(const HSDynamicPtr& dynamic)
{
    // A null handle is accepted here and counts toward the size, so it also counts in the test for
    // an inclusion. Adding the same handle again changes nothing.
    dynamics_.insert(dynamic);
}

void HSDynamicSet::declaration(std::ostream& os) const
{
    // A single system is printed bare; from two on, the systems are wrapped in a CONVEX block with
    // one system per line.
    const bool inclusion = dynamics_.size() > 1;
    if (inclusion) {
        os << "CONVEX { " << std::endl;
    }
    bool first = true;
    for (const auto& dynamic : dynamics_) {
        if (!first) {
            os << ", " << std::endl;
        }
        first = false;
        if (inclusion) {
            os << "\t\t";
        }
        os << detail::deref(dynamic);
    }
    if (inclusion) {
        os << std::endl << "\t}";
    }
}

const HSDynamics& getDynamics(const HSDynamicSetPtr& dynamics)
{
    // Shared by all calls with a null handle and never changed, so returning a reference to it is
    // valid.
    static const HSDynamics empty;
    return dynamics ? dynamics->dynamics() : empty;
}

// Mode

HSMode::HSMode(const std::string& name) : name_(name) {}

HSMode::HSMode(const std::string& name, const HSDynamicSetPtr& dynamics, const HSGuardPtr& guard)
    : name_(name), dynamics_(getDynamics(dynamics)), guard_(guard)
{
}

HSMode::~HSMode() = default;

HSModePtr HSMode::create(const std::string& name, const HSDynamicSetPtr& dynamics, const HSGuardPtr& guard)
{
    // The constructor copies the system handles, so a system added to the set later does not reach
    // the mode. Changes to an HSDynamic already in it do, because that object is shared.
    return std::make_shared<HSMode>(name, dynamics, guard);
}

HSModePtr HSMode::create(const std::string& name, const HSDynamicPtr& dynamic, const HSGuardPtr& guard)
{
    // A null system would only surface later, when the mode is printed or
    // compiled; refuse it here.
    if (!dynamic) {
        throw utils::NullPointerException("Will not create a mode with a null pointer as dynamic");
    }
    return std::make_shared<HSMode>(name, HSDynamicSet::create(dynamic), guard);
}

HSModePtr HSMode::create(const std::string& name)
{
    // Such a mode has no systems and no invariant, and declaration prints only its IN line.
    return std::make_shared<HSMode>(name);
}

bool HSMode::hasDifferentialEquation(const HSVariablePtr& variable) const
{
    return anySystem(dynamics_, [&](const HSDynamic& dynamic) { return dynamic.hasDifferentialEquation(variable); });
}

bool HSMode::hasVariable(const HSVariablePtr& variable) const
{
    return anySystem(dynamics_, [&](const HSDynamic& dynamic) { return dynamic.hasVariable(variable); });
}

void HSMode::declaration(std::ostream& os) const
{
    os << "\tIN " << name_ << std::endl;
    if (hasDynamics()) {
        const bool inclusion = hasDifferentialInclusion();
        os << "\tLET ";
        if (inclusion) {
            os << "CONVEX( { " << std::endl;
        }
        bool first = true;
        // The mode keeps the bare set of systems and not an HSDynamicSet, so it writes the list
        // itself, with its own CONVEX brackets.
        for (const auto& dynamic : dynamics_) {
            if (inclusion) {
                if (!first) {
                    os << "," << std::endl;
                }
                os << "\t\t";
            }
            first = false;
            os << detail::deref(dynamic);
        }
        if (inclusion) {
            os << " } )";
        }
        os << std::endl;
    }
    if (guard_) {
        os << "\tWHILE " << *guard_ << std::endl;
    }
}

std::ostream& operator<<(std::ostream& os, const HSMode& mode)
{
    return os << mode.name();
}

// Update

HSUpdate::HSUpdate() = default;

HSUpdate::HSUpdate(const UpdateMap& updates) : updates_(updates) {}

// Takes over the caller's map without copying its entries; create() with one variable uses this.
HSUpdate::HSUpdate(UpdateMap&& updates) : updates_(std::move(updates)) {}

HSUpdate::~HSUpdate() = default;

HSUpdatePtr HSUpdate::create()
{
    return std::make_shared<HSUpdate>();
}

HSUpdatePtr HSUpdate::create(const HSVariablePtr& variable, const HSExpressionPtr& expression)
{
    UpdateMap updates;
    // A null expression is stored as an entry here, whereas update() takes null as a request to
    // remove.
    updates[variable] = expression;
    return std::make_shared<HSUpdate>(std::move(updates));
}

void HSUpdate::update(const HSVariablePtr& variable, const HSExpressionPtr& expression)
{
    if (expression) {
        updates_[variable] = expression;
    } else {
        // Erasing a variable that has no entry does nothing, so no check is needed first.
        updates_.erase(variable);
    }
}

HSExpressionPtr HSUpdate::update(const HSVariablePtr& variable) const
{
    return detail::findOrNull(updates_, variable);
}

void HSUpdate::declaration(std::ostream& os) const
{
    for (const auto& entry : updates_) {
        writeAssignment(os, entry.first, " := ", entry.second);
    }
}

std::ostream& operator<<(std::ostream& os, const HSUpdate& update)
{
    update.declaration(os);
    return os;
}

} // namespace hsys
