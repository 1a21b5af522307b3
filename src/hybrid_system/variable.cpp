/*
 * Builds variables, constants and parameters and writes their declarations. Each constructor hands
 * type and modifier to the expression base, stores the name with the bounds or definition it was
 * given, and then records the nesting depth; the create functions only forward to the
 * constructors. When a declaration is written, the modifier and the stored pointers decide which
 * clauses appear.
 */
#include "hybrid_system/variable.h"

#include "utils/exception.h"

namespace hsys {

HSVariable::HSVariable(const std::string& name, bool convergent, const HSIntervalPtr& bounds,
                       const HSExpressionPtr& expression, ExpressionType type, Modifier modifier)
    : HSExpression(type, modifier), name_(name), bounds_(bounds), expression_(expression), convergent_(convergent)
{
    countDefinitionDepth();
}

// The base is initialised from the value itself, so the value must exist before its constant. An
// interval given here is kept in expression_, not in bounds_.
HSVariable::HSVariable(const std::string& name, const HSExpressionPtr& expression)
    : HSExpression(unref(expression)), name_(name), expression_(expression), convergent_(false)
{
    countDefinitionDepth();
}

// The static type of the pointer picks the overload: an interval passed as HSIntervalPtr makes a
// parameter, while the same interval held as HSExpressionPtr makes a constant.
HSVariable::HSVariable(const std::string& name, const HSIntervalPtr& bounds)
    : HSExpression(REAL, PARAM), name_(name), bounds_(bounds), convergent_(false)
{
    countDefinitionDepth();
}

HSVariable::HSVariable(const std::string& name, ExpressionType type, Modifier modifier, const HSIntervalPtr& bounds)
    : HSExpression(type, modifier), name_(name), bounds_(bounds), convergent_(false)
{
    countDefinitionDepth();
}

HSVariable::~HSVariable() = default;

void HSVariable::countDefinitionDepth()
{
    // Reads both members, so it may run only after the initialiser list has set them. With neither
    // present, the depth stays as the base constructor left it.
    if (expression_ || bounds_) {
        setDepth(expression_, bounds_);
    }
}

HSVariablePtr HSVariable::create(const std::string& name, bool convergent, const HSIntervalPtr& bounds,
                                 const HSExpressionPtr& expression, ExpressionType type, Modifier modifier)
{
    return std::make_shared<HSVariable>(name, convergent, bounds, expression, type, modifier);
}

HSVariablePtr HSVariable::create(const std::string& name, const HSExpressionPtr& expression)
{
    return std::make_shared<HSVariable>(name, expression);
}

HSVariablePtr HSVariable::create(const std::string& name, const HSIntervalPtr& bounds)
{
    return std::make_shared<HSVariable>(name, bounds);
}

bool HSVariable::hasVariable(const std::shared_ptr<HSVariable>& variable) const
{
    if (!variable) {
        throw utils::NullPointerException("argument variable is null");
    }
    // Compares names, not objects: two separate variables called x count as the same one.
    return name_ == variable->name();
}

void HSVariable::declaration(std::ostream& os) const
{
    // STATE and NONE are left unwritten, so a REAL state variable x is declared as "REAL x".
    if (modifier() != STATE) {
        os << modifier() << " ";
    }
    if (type() != NONE) {
        os << type() << " ";
    }
    os << name_;
    if (isParameter()) {
        os << " IN ";
        if (bounds_) {
            os << *bounds_;
        } else {
            os << "(NULL)";
        }
    }
    if (isConstant()) {
        // The interval test must come first, or a constant ranging over [1,2] would be written
        // with ":=" instead of "IN". The cast of a null pointer gives null, so a missing value
        // falls through to the last branch.
        if (const auto* interval = dynamic_cast<const HSInterval*>(expression_.get())) {
            os << " IN " << *interval;
        } else if (expression_) {
            os << " := " << *expression_;
        } else {
            os << " := (NULL)";
        }
    }
    if (convergent_) {
        os << " CONVERGENT";
        if (expression_) {
            os << " TO " << *expression_;
        }
    }
}

std::ostream& operator<<(std::ostream& os, const HSVariable& variable)
{
    return os << variable.name();
}

} // namespace hsys
