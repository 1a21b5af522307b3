#ifndef KORVANTH_OPTIMIZATION_STABILITY_PROBLEM_H
#define KORVANTH_OPTIMIZATION_STABILITY_PROBLEM_H

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "math/decimal.h"
#include "math/lin_expr.h"
#include "math/lin_term.h"
#include "math/param_monomial.h"
#include "math/substitution_chain.h"
#include "math/parameter.h"
#include "math/symbol.h"
#include "model/condition_sink.h"
#include "model/dynamic.h"
#include "model/lf_template.h"
#include "model/region.h"
#include "model/update.h"
#include "optimization/constraint.h"
#include "optimization/constraint_system.h"
#include "optimization/fwd.h"
#include "optimization/problem.h"
#include "utils/shared_data.h"

namespace optimization {

// The kind of a stability condition.
enum class StabilityConstraintType : int {
    NONE = 0,    // no condition
    SIMPLE = 1,  // a polynomial constraint, given directly
    TYPE1 = 2,   // alpha(x) <= V(x) <= beta(x) on a region
    TYPE2 = 3,   // the derivative of V along a flow is at most -gamma(x) on a region
    TYPE3 = 4    // V_to(reset(x)) <= V_from(x) on a guard region
};

// "None", "Simple", "Type1", "Type2", "Type3".
std::ostream& operator<<(std::ostream& os, StabilityConstraintType type);

// The whole state space, for a mode or jump without region.
extern const model::CGRegion DUMMY_REGION;
// The zero parametric polynomial.
extern const math::ParamPolynomial DUMMY_TEMPLATE;
// DUMMY_TEMPLATE >= 0, nonessential: the simple constraint of every other kind.
extern const PolynomialConstraint DUMMY_CONSTRAINT;

// One stability condition. The kind sets the necessity: SOFT for Type1 and
// Type2, HARD for Type3, the constraint's own for Simple. Copies share the
// condition until one of them changes.
class StabilityConstraint : public virtual Constraint {
public:
    using Substitutions = std::vector<std::pair<math::ParamMonomial, math::ParamPolynomial>>;

    StabilityConstraint();
    explicit StabilityConstraint(const PolynomialConstraint& constraint);
    StabilityConstraint(const model::CGRegion& region, const model::LFTemplate& lfTemplate);
    StabilityConstraint(const model::CGRegion& region, const model::CGDynamic& dynamic,
                        const model::LFTemplate& lfTemplate);
    StabilityConstraint(const model::LFTemplate& from, const model::CGRegion& region, const model::CGUpdate& update,
                        const model::LFTemplate& to);
    StabilityConstraint(const StabilityConstraint&) = default;
    StabilityConstraint& operator=(const StabilityConstraint&) = default;
    ~StabilityConstraint() override;

    StabilityConstraintType constraintType() const { return data_->type; }
    bool isNoneType() const { return constraintType() == StabilityConstraintType::NONE; }
    bool isSimple() const { return constraintType() == StabilityConstraintType::SIMPLE; }
    bool isType1() const { return constraintType() == StabilityConstraintType::TYPE1; }
    bool isType2() const { return constraintType() == StabilityConstraintType::TYPE2; }
    bool isType3() const { return constraintType() == StabilityConstraintType::TYPE3; }

    const PolynomialConstraint& simpleConstraint() const { return data_->simple; }
    const model::CGRegion& region() const { return data_->region; }
    const model::CGDynamic& dynamic() const { return data_->dynamic; }
    const model::CGUpdate& update() const { return data_->update; }

    // The template of Type1 and Type2; the source template of Type3 (the
    // same field).
    const model::LFTemplate& lf_template() const { return data_->from; }
    const model::LFTemplate& fromLFTemplate() const { return data_->from; }
    const model::LFTemplate& toLFTemplate() const { return data_->to; }
    void lf_template(const model::LFTemplate& lfTemplate);
    void fromLFTemplate(const model::LFTemplate& lfTemplate);
    void toLFTemplate(const model::LFTemplate& lfTemplate);

    const std::set<math::Symbol>& varsRequiredToConverge() const { return data_->converge; }
    void varsRequiredToConverge(const std::set<math::Symbol>& vars);

    // Replace in the simple constraint's relation, or in the templates;
    // regions, dynamics and updates never change.
    void substitute(const math::ParamMonomial& monomial, const math::ParamPolynomial& replacement);
    // The pairs one after another, each on the result of the previous.
    void substitute(const Substitutions& substitutions);
    void substitute(const math::SubstitutionChain& chain);
    // Every polynomial that substitute() changes, replaced by f of it.
    void replaceEach(const std::function<math::ParamPolynomial(const math::ParamPolynomial&)>& f);
    void substitute(const std::map<math::Parameter, math::Decimal>& values);

    // Type3 only: out := V_from - V_to(reset), where implicit equalities of
    // the jump show; with useProjections the region's equations are
    // substituted as well. Other kinds raise utils::NotYetImplementedException.
    void flatten(math::ParamPolynomial& out, bool useProjections) const;

private:
    struct Data {
        StabilityConstraintType type = StabilityConstraintType::NONE;
        PolynomialConstraint simple = DUMMY_CONSTRAINT;
        model::LFTemplate from;
        model::LFTemplate to;
        model::CGDynamic dynamic;
        model::CGRegion region;
        model::CGUpdate update;
        std::set<math::Symbol> converge;
    };

    StabilityConstraint(ConstraintNecessity necessity, const Data& data);

    // The record of a condition on V(from) over a region.
    static Data condition(StabilityConstraintType type, const model::CGRegion& region, const model::LFTemplate& from);

    template<class Substitution>
    void apply(const Substitution& substitution);

    utils::SharedData<Data> data_;
};

// "(" kind "): " and the condition.
std::ostream& operator<<(std::ostream& os, const StabilityConstraint& constraint);

// The question a prover hands to the solver chain: over the state
// variables, find the template coefficients and the problem parameters such
// that every condition holds. Copies share the problem until one of them
// adds a condition, changes its variables or hands out a fresh parameter.
// The constraint graph's modes fill it through the model's ConditionSink.
class StabilityProblem : public virtual Problem, public model::ConditionSink {
public:
    using Constraints = std::vector<StabilityConstraint>;
    using const_iterator = Constraints::const_iterator;

    // Templates are built from every monomial up to their degree; more than
    // this many of them is refused (OptimizationException).
    static constexpr std::uint64_t MAX_TEMPLATE_MONOMIALS = 20000;

    explicit StabilityProblem(const std::set<math::Symbol>& vars);
    StabilityProblem(const StabilityProblem&) = default;
    StabilityProblem& operator=(const StabilityProblem&) = default;
    ~StabilityProblem() override;

    const math::Parameter& alpha() const { return data_->alpha; }
    const math::Parameter& beta() const { return data_->beta; }
    const math::Parameter& gamma() const { return data_->gamma; }
    const math::Parameter& delta() const { return data_->delta; }
    const math::Parameter& theta() const { return data_->theta; }

    const std::set<math::Symbol>& variables() const override { return data_->vars; }
    void variables(const std::set<math::Symbol>& vars);

    const Constraints& constraints() const { return data_->constraints; }
    const_iterator begin() const { return data_->constraints.begin(); }
    const_iterator end() const { return data_->constraints.end(); }

    void addConstraint(const StabilityConstraint& constraint);
    void addConstraint(const PolynomialConstraint& constraint);
    void assignConstraints(Constraints&& constraints);

    // The parameters the conditions use: template coefficients, Alpha and
    // Beta for Type1, Gamma for Type2, the simple constraints' own.
    std::set<math::Parameter>& parameters(std::set<math::Parameter>& out) const;
    std::set<model::LFTemplate>& collectTemplates(std::set<model::LFTemplate>& out) const;
    // The weighted sum of parameters(), by name.
    Objective& objective(Objective& out) const;

    // Fresh parameters "Theta_" n and "V_" n, numbered per problem.
    math::Parameter generateTheta(double weight);
    math::Parameter generateLyapunovParameter(double weight);

    // One fresh coefficient per monomial in vars of degree min to max.
    model::LFTemplate generateLyapunovTemplate(const std::set<math::Symbol>& vars, unsigned min, unsigned max,
                                               double weight);
    model::LFTemplate generateLyapunovTemplate(unsigned min, unsigned max, double weight);
    // Degrees from the configuration, as they stand.
    model::LFTemplate generateLyapunovTemplate(const std::set<math::Symbol>& vars, double weight);
    // Degrees from the configuration; a region containing the origin gets no
    // constant term, and the maximum is at least the minimum.
    model::LFTemplate generateLyapunovTemplate(const std::set<math::Symbol>& vars, bool containsOrigin,
                                               double weight) override;
    model::LFTemplate generateLyapunovTemplate(bool containsOrigin, double weight) override;
    // As above with the configured maximum replaced by maxDegree: one rung of
    // a search over growing degrees.
    model::LFTemplate generateLyapunovTemplateUpTo(const std::set<math::Symbol>& vars, bool containsOrigin,
                                                   unsigned maxDegree, double weight);
    model::LFTemplate generateLyapunovTemplateUpTo(bool containsOrigin, unsigned maxDegree, double weight);
    // The conic combination of the corners with fresh Theta parameters;
    // appends the HARD condition that the Thetas sum up to at least the gap.
    model::LFTemplate generateLyapunovTemplate(const std::vector<math::Polynomial>& corners,
                                               double weight) override;
    model::LFTemplate generateLyapunovTemplate(const math::Polynomial& p, double weight);

    void addType1Constraint(const model::LFTemplate& t, const model::CGRegion& r,
                            const std::set<math::Symbol>& vars) override;
    void addType1Constraint(const model::LFTemplate& t, const model::CGRegion& r);
    void addType2Constraint(const model::LFTemplate& t, const model::CGDynamic& d, const model::CGRegion& r,
                            const std::set<math::Symbol>& vars) override;
    void addType2Constraint(const model::LFTemplate& t, const model::CGDynamic& d, const model::CGRegion& r);
    void addType3Constraint(const model::LFTemplate& from, const model::CGRegion& r, const model::CGUpdate& u,
                            const model::LFTemplate& to, const std::set<math::Symbol>& vars) override;
    void addType3Constraint(const model::LFTemplate& from, const model::CGRegion& r, const model::CGUpdate& u,
                            const model::LFTemplate& to);

    // A mode: per region (or the whole space), Type1 and then Type2 for every
    // dynamic.
    void addConstraints(const model::LFTemplate& t, const std::vector<model::CGRegion>& regions,
                        const std::vector<model::CGDynamic>& dynamics, const std::set<math::Symbol>& vars);
    void addConstraints(const model::LFTemplate& t, const std::vector<model::CGRegion>& regions,
                        const std::vector<model::CGDynamic>& dynamics);
    // A jump: one Type3 per guard region (or the whole space).
    void addConstraints(const model::LFTemplate& from, const std::vector<model::CGRegion>& regions,
                        const model::CGUpdate& u, const model::LFTemplate& to, const std::set<math::Symbol>& vars);
    void addConstraints(const model::LFTemplate& from, const std::vector<model::CGRegion>& regions,
                        const model::CGUpdate& u, const model::LFTemplate& to);

    // n fresh Thetas into out, and the HARD condition that they exceed Theta
    // by the gap.
    void generateThetas(std::vector<math::Parameter>& out, int n, bool flag);
    model::LFTemplate generateConicCombination(const std::vector<math::Polynomial>& polys,
                                               std::vector<math::Parameter>& params, bool flag);

private:
    struct Data {
        explicit Data(const std::set<math::Symbol>& vars);

        math::Parameter alpha;
        math::Parameter beta;
        math::Parameter gamma;
        math::Parameter delta;
        math::Parameter theta;
        std::uint64_t thetaCounter = 0;
        std::uint64_t lyapunovCounter = 0;
        std::set<math::Symbol> vars;
        Constraints constraints;
    };

    void appendGapCondition(const math::ParamPolynomial& expression);

    utils::SharedData<Data> data_;
};

// "Constraint " n ": " condition, one line per condition, numbered from 1.
std::ostream& operator<<(std::ostream& os, const StabilityProblem& problem);

} // namespace optimization

#endif
