#ifndef KORVANTH_HYBRID_SYSTEM_MODE_H
#define KORVANTH_HYBRID_SYSTEM_MODE_H

#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "hybrid_system/expression.h"
#include "hybrid_system/variable.h"
#include "math/operators.h"
#include "utils/identity.h"

namespace hsys {

// A boolean condition: a mode's invariant or a jump's guard.
class HSGuard : public HSObject {
public:
    HSGuard();
    explicit HSGuard(const HSExpressionPtr& expression);
    ~HSGuard() override;

    static std::shared_ptr<HSGuard> create(const HSExpressionPtr& expression);

    const HSExpressionPtr& expression() const { return expression_; }
    void setExpression(const HSExpressionPtr& expression);

    void declaration(std::ostream& os) const override;

    // Folds guards into one expression, leaning to the left; null guards and
    // guards without expression are left out.
    class Joiner {
    public:
        explicit Joiner(math::BinaryLogicOperator op);
        void operator()(const std::shared_ptr<HSGuard>& guard);
        const HSExpressionPtr& expression() const { return expression_; }

    private:
        HSExpressionPtr expression_;
        math::BinaryLogicOperator op_;
    };

private:
    HSExpressionPtr expression_;
};

using HSGuardPtr = std::shared_ptr<HSGuard>;

std::ostream& operator<<(std::ostream& os, const HSGuard& guard);

// One system of differential equations x' := e.
class HSDynamic : public HSObject {
public:
    using FlowMap = std::map<HSVariablePtr, HSExpressionPtr, utils::IdentityLess>;

    HSDynamic();
    ~HSDynamic() override;

    static std::shared_ptr<HSDynamic> create();

    // Replaces an equation the same variable object already has.
    void setDynamic(const HSVariablePtr& variable, const HSExpressionPtr& expression);
    const FlowMap& flowPerVariable() const { return flowPerVariable_; }
    HSExpressionPtr dynamic(const HSVariablePtr& variable) const;
    bool hasDifferentialEquation(const HSVariablePtr& variable) const;
    // Looks at the right-hand sides only.
    bool hasVariable(const HSVariablePtr& variable) const;

    void declaration(std::ostream& os) const override;

private:
    FlowMap flowPerVariable_;
};

using HSDynamicPtr = std::shared_ptr<HSDynamic>;
using HSDynamics = std::set<HSDynamicPtr, utils::IdentityLess>;

std::ostream& operator<<(std::ostream& os, const HSDynamic& dynamic);

// One system, or several spanning a differential inclusion.
class HSDynamicSet : public HSObject {
public:
    HSDynamicSet();
    ~HSDynamicSet() override;

    static std::shared_ptr<HSDynamicSet> create();
    static std::shared_ptr<HSDynamicSet> create(const HSDynamicPtr& dynamic);

    void addDynamic(const HSDynamicPtr& dynamic);
    const HSDynamics& dynamics() const { return dynamics_; }

    void declaration(std::ostream& os) const override;

private:
    HSDynamics dynamics_;
};

using HSDynamicSetPtr = std::shared_ptr<HSDynamicSet>;

// The systems of a set; an empty set for a null one.
const HSDynamics& getDynamics(const HSDynamicSetPtr& dynamics);

class HSMode : public HSObject {
public:
    explicit HSMode(const std::string& name);
    HSMode(const std::string& name, const HSDynamicSetPtr& dynamics, const HSGuardPtr& guard);
    ~HSMode() override;

    static std::shared_ptr<HSMode> create(const std::string& name, const HSDynamicSetPtr& dynamics,
                                          const HSGuardPtr& guard);
    static std::shared_ptr<HSMode> create(const std::string& name, const HSDynamicPtr& dynamic,
                                          const HSGuardPtr& guard);
    static std::shared_ptr<HSMode> create(const std::string& name);

    const std::string& name() const { return name_; }
    const HSDynamics& dynamics() const { return dynamics_; }
    // The invariant; null when there is none.
    const HSGuardPtr& guard() const { return guard_; }

    bool hasDynamics() const { return !dynamics_.empty(); }
    bool hasDifferentialInclusion() const { return dynamics_.size() > 1; }
    bool hasDifferentialEquation(const HSVariablePtr& variable) const;
    bool hasVariable(const HSVariablePtr& variable) const;

    void declaration(std::ostream& os) const override;

private:
    std::string name_;
    HSDynamics dynamics_;
    HSGuardPtr guard_;
};

using HSModePtr = std::shared_ptr<HSMode>;

// The name only.
std::ostream& operator<<(std::ostream& os, const HSMode& mode);

// The reset x := e of a jump.
class HSUpdate : public HSObject {
public:
    using UpdateMap = std::map<HSVariablePtr, HSExpressionPtr, utils::IdentityLess>;

    HSUpdate();
    explicit HSUpdate(const UpdateMap& updates);
    explicit HSUpdate(UpdateMap&& updates);
    ~HSUpdate() override;

    static std::shared_ptr<HSUpdate> create();
    static std::shared_ptr<HSUpdate> create(const HSVariablePtr& variable, const HSExpressionPtr& expression);

    // Sets (or replaces) the entry; a null expression removes it.
    void update(const HSVariablePtr& variable, const HSExpressionPtr& expression);
    const UpdateMap& updates() const { return updates_; }
    HSExpressionPtr update(const HSVariablePtr& variable) const;

    void declaration(std::ostream& os) const override;

private:
    UpdateMap updates_;
};

using HSUpdatePtr = std::shared_ptr<HSUpdate>;

std::ostream& operator<<(std::ostream& os, const HSUpdate& update);

} // namespace hsys

#endif
