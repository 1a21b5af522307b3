#ifndef KORVANTH_HYBRID_SYSTEM_VARIABLE_H
#define KORVANTH_HYBRID_SYSTEM_VARIABLE_H

#include <memory>
#include <ostream>
#include <string>

#include "hybrid_system/expression.h"

namespace hsys {

// A declared variable, constant or parameter. The one object is shared by every
// expression that mentions the variable.
class HSVariable : public HSExpression {
public:
    HSVariable(const std::string& name, bool convergent, const HSIntervalPtr& bounds,
               const HSExpressionPtr& expression, ExpressionType type, Modifier modifier);
    // A constant: type and modifier are those of its value.
    HSVariable(const std::string& name, const HSExpressionPtr& expression);
    // A real parameter.
    HSVariable(const std::string& name, const HSIntervalPtr& bounds);
    HSVariable(const std::string& name, ExpressionType type, Modifier modifier, const HSIntervalPtr& bounds);
    ~HSVariable() override;

    static HSVariablePtr create(const std::string& name, bool convergent, const HSIntervalPtr& bounds,
                                const HSExpressionPtr& expression, ExpressionType type, Modifier modifier);
    static HSVariablePtr create(const std::string& name, const HSExpressionPtr& expression);
    static HSVariablePtr create(const std::string& name, const HSIntervalPtr& bounds);

    const std::string& name() const { return name_; }
    const HSIntervalPtr& bounds() const { return bounds_; }
    // The value or interval of a constant, or the equilibrium of a convergent
    // variable.
    const HSExpressionPtr& expression() const { return expression_; }
    bool convergent() const { return convergent_; }

    bool hasVariable(const std::shared_ptr<HSVariable>& variable) const override;
    // The whole declaration, e.g. "PARAM REAL p IN [1,2]".
    void declaration(std::ostream& os) const override;

private:
    // A reference to the variable counts one level above its definition and
    // bounds: chains of constants defined through constants are then bounded
    // by the depth limit like any other nesting, and releasing them cannot
    // overflow the call stack.
    void countDefinitionDepth();

    std::string name_;
    HSIntervalPtr bounds_;
    HSExpressionPtr expression_;
    bool convergent_;
};

// The name only.
std::ostream& operator<<(std::ostream& os, const HSVariable& variable);

} // namespace hsys

#endif
