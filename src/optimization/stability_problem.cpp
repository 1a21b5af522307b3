/*
 * Builds Lyapunov templates with unknown coefficients and records the conditions they must meet:
 * bounds on a region, decrease along the dynamics, and no increase across a jump. The generators
 * draw fresh parameters from counters kept in the problem; the add methods then pair a template
 * with regions, dynamics and updates and append the resulting constraints to one list.
 * Substitutions rewrite the templates inside a constraint later on. Parameters, templates and the
 * objective are derived from the list at each call, so they follow its current state. Set the
 * problem's variables before using the overloads that take no variable set, since these read the
 * current one.
 */
#include "optimization/stability_problem.h"

#include <string>

#include "config/config.h"
#include "optimization/optimization_exception.h"
#include "utils/exception.h"
#include "utils/string_join.h"

namespace optimization {

// DUMMY_CONSTRAINT is built from DUMMY_TEMPLATE, so the order of these definitions matters.
// DUMMY_REGION is what addConstraints passes when it is given no region.
const model::CGRegion DUMMY_REGION;
const math::ParamPolynomial DUMMY_TEMPLATE;
const PolynomialConstraint DUMMY_CONSTRAINT(DUMMY_TEMPLATE, math::RelationType::GE, ConstraintNecessity::NONE);

namespace {


math::ParamPolynomial constant(const math::Decimal& value)
{
    return math::ParamPolynomial(value, math::ParamMonomial::getDefaultParameter());
}

// The configured gap of simple conditions, as the exact value of its double.
math::Decimal simpleGap()
{
    return math::Decimal(config::Config::absDefaultGap());
}

void writeVariables(std::ostream& os, const std::set<math::Symbol>& vars)
{
    utils::writeJoined(os, vars, ",");
}

// The target template with the reset applied; a variable without a reset
// keeps its value across the jump.
math::ParamPolynomial afterReset(const model::LFTemplate& to, const model::CGUpdate& update)
{
    // Works on a copy of the target's polynomial. A template Q*x^2 with the reset x := 2*x becomes
    // 4*Q*x^2.
    math::ParamPolynomial result = to.polynomial();
    if (!update.isEmpty()) {
        result.substituteSymbol(update.updatePerVariable());
    }
    return result;
}

// The number of monomials of degree at most max in n variables, C(n + max, n),
// or limit + 1 as soon as it exceeds the limit.
std::uint64_t monomialsUpToDegree(std::uint64_t n, std::uint64_t max, std::uint64_t limit)
{
    // For n = 2 and max = 2 the count goes 1, then 1*3/1 = 3, then 3*4/2 = 6: the monomials 1, x,
    // y, x^2, xy, y^2. Multiplying before dividing is what keeps each division exact.
    std::uint64_t count = 1;
    for (std::uint64_t k = 1; k <= n; ++k) {
        // C(max + k, k) = C(max + k - 1, k - 1) * (max + k) / k, exactly; the
        // product stays far below 2^64 while count <= limit.
        count = count * (max + k) / k;
        if (count > limit) {
            return limit + 1;
        }
    }
    return count;
}

} // namespace

std::ostream& operator<<(std::ostream& os, StabilityConstraintType type)
{
    switch (type) {
    case StabilityConstraintType::NONE:
        return os << "None";
    case StabilityConstraintType::SIMPLE:
        return os << "Simple";
    case StabilityConstraintType::TYPE1:
        return os << "Type1";
    case StabilityConstraintType::TYPE2:
        return os << "Type2";
    case StabilityConstraintType::TYPE3:
        return os << "Type3";
    }
    throw utils::InternalError("unhandled case");
}

// StabilityConstraint

StabilityConstraint::StabilityConstraint(ConstraintNecessity necessity, const Data& data)
    : Constraint(necessity), data_(data)
{
}

StabilityConstraint::StabilityConstraint() : StabilityConstraint(ConstraintNecessity::NONE, Data()) {}

// The base part is copied from the constraint, so its necessity carries over, unlike the region
// conditions, which fix their own.
StabilityConstraint::StabilityConstraint(const PolynomialConstraint& constraint)
    : Constraint(constraint), data_(Data())
{
    Data& d = *data_.write();
    d.type = StabilityConstraintType::SIMPLE;
    d.simple = constraint;
}

// Fills the fields that the three region conditions share. It yields a finished Data, which the
// constructors need because they delegate before their own body runs.
StabilityConstraint::Data StabilityConstraint::condition(StabilityConstraintType type, const model::CGRegion& region,
                                                          const model::LFTemplate& from)
{
    Data data;
    data.type = type;
    data.region = region;
    data.from = from;
    return data;
}

// The bound from below and above on a region. It is soft, as is the decrease condition; the jump
// condition is hard.
StabilityConstraint::StabilityConstraint(const model::CGRegion& region, const model::LFTemplate& lfTemplate)
    : StabilityConstraint(ConstraintNecessity::SOFT, condition(StabilityConstraintType::TYPE1, region, lfTemplate))
{
}

StabilityConstraint::StabilityConstraint(const model::CGRegion& region, const model::CGDynamic& dynamic,
                                         const model::LFTemplate& lfTemplate)
    : StabilityConstraint(ConstraintNecessity::SOFT, condition(StabilityConstraintType::TYPE2, region, lfTemplate))
{
    data_.write()->dynamic = dynamic;
}

StabilityConstraint::StabilityConstraint(const model::LFTemplate& from, const model::CGRegion& region,
                                         const model::CGUpdate& update, const model::LFTemplate& to)
    : StabilityConstraint(ConstraintNecessity::HARD, condition(StabilityConstraintType::TYPE3, region, from))
{
    Data& d = *data_.write();
    d.update = update;
    d.to = to;
}

StabilityConstraint::~StabilityConstraint() = default;

// TYPE1 and TYPE2 have a single template, kept in the same field as the source template of TYPE3;
// both setters write it.
void StabilityConstraint::lf_template(const model::LFTemplate& lfTemplate)
{
    fromLFTemplate(lfTemplate);
}

void StabilityConstraint::fromLFTemplate(const model::LFTemplate& lfTemplate)
{
    data_.write()->from = lfTemplate;
}

// Has an effect only on TYPE3: for the other types the substitutions, the parameter collection and
// the text form do not read this field.
void StabilityConstraint::toLFTemplate(const model::LFTemplate& lfTemplate)
{
    data_.write()->to = lfTemplate;
}

void StabilityConstraint::varsRequiredToConverge(const std::set<math::Symbol>& vars)
{
    data_.write()->converge = vars;
}

// Decides which parts of a constraint a substitution reaches, so every substitution goes through
// here. The callable must accept a ParamPolynomial as well as a PolynomialConstraint, because
// SIMPLE hands over the whole constraint. Region, dynamic and update stay as they are.
template<class Substitution>
void StabilityConstraint::apply(const Substitution& substitution)
{
    const auto substituted = [&substitution](const model::LFTemplate& t) {
        math::ParamPolynomial p = t.polynomial();
        substitution(p);
        return model::LFTemplate(p);
    };
    switch (constraintType()) {
    case StabilityConstraintType::NONE:
        return;
    case StabilityConstraintType::SIMPLE:
        substitution(data_.write()->simple);
        return;
    case StabilityConstraintType::TYPE1:
    case StabilityConstraintType::TYPE2:
        data_.write()->from = substituted(data_->from);
        return;
    case StabilityConstraintType::TYPE3: {
        Data& d = *data_.write();
        d.from = substituted(d.from);
        d.to = substituted(d.to);
        return;
    }
    }
    throw utils::InternalError("unhandled case");
}

void StabilityConstraint::substitute(const math::ParamMonomial& monomial, const math::ParamPolynomial& replacement)
{
    apply([&](auto& target) { target.substitute(monomial, replacement); });
}

void StabilityConstraint::substitute(const Substitutions& substitutions)
{
    substitute(math::SubstitutionChain(substitutions.begin(), substitutions.end()));
}

void StabilityConstraint::substitute(const math::SubstitutionChain& chain)
{
    // An empty chain has nothing to replace, so the write access to the shared data is spared.
    if (!chain.empty()) {
        replaceEach([&chain](const math::ParamPolynomial& p) { return chain.appliedTo(p); });
    }
}

void StabilityConstraint::replaceEach(const std::function<math::ParamPolynomial(const math::ParamPolynomial&)>& f)
{
    // A struct with two overloads instead of a lambda, since a PolynomialConstraint has to be
    // taken apart: f knows only polynomials.
    struct Each {
        void operator()(math::ParamPolynomial& p) const { p = f(p); }

        void operator()(PolynomialConstraint& c) const
        {
            c.expression(f(c.expression()));
            c.gap(f(c.gap()));
        }

        const std::function<math::ParamPolynomial(const math::ParamPolynomial&)>& f;
    };
    apply(Each{f});
}

void StabilityConstraint::substitute(const std::map<math::Parameter, math::Decimal>& values)
{
    apply([&](auto& target) { target.substituteParam(values); });
}

// Turns the jump condition, reset target <= source, into the single polynomial source - reset
// target, which then has to be non-negative. With source P*x^2, target Q*x^2 and reset x := 2*x
// the result is (P - 4*Q)*x^2.
void StabilityConstraint::flatten(math::ParamPolynomial& out, bool useProjections) const
{
    if (!isType3()) {
        throw utils::NotYetImplementedException("NotYetImplemented");
    }
    out = fromLFTemplate().polynomial() - afterReset(toLFTemplate(), update());
    // The projections must come after the reset: until it is applied, the target's variables stand
    // for values after the jump, while the region describes the state before it.
    if (useProjections && !region().isEmpty()) {
        std::map<math::Symbol, math::Polynomial> projections;
        region().collectProjections(projections);
        out.substituteSymbol(projections);
    }
}

// For variables x and y without a region, TYPE1 reads (Type1): alpha(x,y) <= V <= beta(x,y), with
// the template's text in the place of V.
std::ostream& operator<<(std::ostream& os, const StabilityConstraint& constraint)
{
    os << "(" << constraint.constraintType() << "): ";
    const auto regionPart = [&os, &constraint] {
        if (!constraint.region().isEmpty()) {
            os << constraint.region() << " implies ";
        }
    };
    const auto variables = [&os, &constraint](const char* name) {
        os << name << "(";
        writeVariables(os, constraint.varsRequiredToConverge());
        os << ")";
    };
    switch (constraint.constraintType()) {
    case StabilityConstraintType::NONE:
        return os;
    case StabilityConstraintType::SIMPLE:
        return os << constraint.simpleConstraint();
    case StabilityConstraintType::TYPE1:
        regionPart();
        variables("alpha");
        os << " <= " << constraint.lf_template() << " <= ";
        variables("beta");
        return os;
    case StabilityConstraintType::TYPE2:
        regionPart();
        // Scalar product of the template's gradient with the dynamic, that is the derivative along
        // a trajectory, bounded by a negative term: the function has to fall.
        os << "< \u2207(" << constraint.lf_template() << ") | ( " << constraint.dynamic() << " ) > <= -";
        variables("gamma");
        return os;
    case StabilityConstraintType::TYPE3:
        regionPart();
        return os << afterReset(constraint.toLFTemplate(), constraint.update()) << " <= "
                  << constraint.fromLFTemplate();
    }
    throw utils::InternalError("unhandled case");
}

// StabilityProblem

StabilityProblem::Data::Data(const std::set<math::Symbol>& vars)
    : alpha("Alpha", math::Parameter::STRICTLY_POSITIVE, 0.0, true, math::Parameter::ResolutionType::HALVING),
      beta("Beta", math::Parameter::STRICTLY_POSITIVE, 0.5, true, math::Parameter::ResolutionType::DOUBLING),
      gamma("Gamma", math::Parameter::STRICTLY_POSITIVE, -0.2, true, math::Parameter::ResolutionType::HALVING),
      delta("Delta", math::Parameter::POSITIVE, 0.0, true, math::Parameter::ResolutionType::SLACK),
      theta("Theta", math::Parameter::STRICTLY_POSITIVE, 0.0, true, math::Parameter::ResolutionType::HALVING),
      vars(vars)
{
}

StabilityProblem::StabilityProblem(const std::set<math::Symbol>& vars) : data_(Data(vars)) {}

StabilityProblem::~StabilityProblem() = default;

// Constraints already added keep the set they were given; only later calls see the new one.
void StabilityProblem::variables(const std::set<math::Symbol>& vars)
{
    data_.write()->vars = vars;
}

void StabilityProblem::addConstraint(const StabilityConstraint& constraint)
{
    data_.write()->constraints.push_back(constraint);
}

void StabilityProblem::addConstraint(const PolynomialConstraint& constraint)
{
    addConstraint(StabilityConstraint(constraint));
}

// Replaces the whole list but leaves the name counters alone, so parameters generated afterwards
// do not reuse earlier names.
void StabilityProblem::assignConstraints(Constraints&& constraints)
{
    data_.write()->constraints = std::move(constraints);
}

std::set<math::Parameter>& StabilityProblem::parameters(std::set<math::Parameter>& out) const
{
    for (const StabilityConstraint& c : data_->constraints) {
        switch (c.constraintType()) {
        case StabilityConstraintType::NONE:
            break;
        case StabilityConstraintType::SIMPLE:
            c.simpleConstraint().parameters(out);
            break;
        case StabilityConstraintType::TYPE1:
            c.lf_template().polynomial().parameters(out);
            // alpha, beta and gamma belong to the problem and are not read from the template, so
            // each is added for the condition type that uses it. The set keeps one copy however
            // many constraints do.
            out.insert(alpha());
            out.insert(beta());
            break;
        case StabilityConstraintType::TYPE2:
            c.lf_template().polynomial().parameters(out);
            out.insert(gamma());
            break;
        case StabilityConstraintType::TYPE3:
            c.fromLFTemplate().polynomial().parameters(out);
            c.toLFTemplate().polynomial().parameters(out);
            break;
        default:
            throw utils::InternalError("unhandled case");
        }
    }
    return out;
}

std::set<model::LFTemplate>& StabilityProblem::collectTemplates(std::set<model::LFTemplate>& out) const
{
    for (const StabilityConstraint& c : data_->constraints) {
        switch (c.constraintType()) {
        case StabilityConstraintType::NONE:
        case StabilityConstraintType::SIMPLE:
            break;
        case StabilityConstraintType::TYPE1:
        case StabilityConstraintType::TYPE2:
            out.insert(c.lf_template());
            break;
        case StabilityConstraintType::TYPE3:
            out.insert(c.fromLFTemplate());
            out.insert(c.toLFTemplate());
            break;
        default:
            throw utils::InternalError("unhandled case");
        }
    }
    return out;
}

Objective& StabilityProblem::objective(Objective& out) const
{
    // Parameters are gathered in a set first, so one used by many constraints contributes its
    // weight once. With one TYPE1 and one TYPE2 constraint, Beta at 0.5 and Gamma at -0.2 add
    // 0.5*Beta - 0.2*Gamma; Alpha has weight 0.
    std::set<math::Parameter> params;
    parameters(params);
    for (const math::Parameter& p : params) {
        out += math::LinTerm(p, math::Decimal(p.weight()));
    }
    return out;
}

// The counter lives in the problem and rises before each use, so a name is unique within one
// problem, not across several. POSITIVE fits the use as a factor in a conic combination.
math::Parameter StabilityProblem::generateTheta(double weight)
{
    const std::uint64_t n = ++data_.write()->thetaCounter;
    return math::Parameter("Theta_" + std::to_string(n), math::Parameter::POSITIVE, weight, false,
                           math::Parameter::ResolutionType::ROUNDING);
}

// Unlike a theta it carries no sign restriction, because a template's coefficient may be negative.
math::Parameter StabilityProblem::generateLyapunovParameter(double weight)
{
    const std::uint64_t n = ++data_.write()->lyapunovCounter;
    return math::Parameter("V_" + std::to_string(n), math::Parameter::NONE, weight, false,
                           math::Parameter::ResolutionType::ROUNDING);
}

// Collects all monomials by multiplying powers of one variable at a time onto those found so far,
// then gives each one of sufficient degree its own parameter. For x and y with max 2, i = 1 yields
// 1, x, y, xy, and i = 2 adds x^2 and y^2.
model::LFTemplate StabilityProblem::generateLyapunovTemplate(const std::set<math::Symbol>& vars, unsigned min,
                                                             unsigned max, double weight)
{
    // Every monomial up to the maximal degree is enumerated, whatever the
    // minimum; the degree comes from the command line.
    const std::uint64_t total = monomialsUpToDegree(vars.size(), max, MAX_TEMPLATE_MONOMIALS);
    if (total > MAX_TEMPLATE_MONOMIALS) {
        throw OptimizationException("Lyapunov template of degree up to " + std::to_string(max) + " in " +
                                    std::to_string(vars.size()) + " variables has more than " +
                                    std::to_string(MAX_TEMPLATE_MONOMIALS) + " monomials");
    }
    std::vector<math::Monomial> list{math::Monomial(math::getOne<math::Decimal>())};
    // degrees[j] belongs to list[j]; both must grow together.
    std::vector<std::uint64_t> degrees{0};
    // The same monomial can be reached twice: x^3 arises as x^2 times x and again as x^3 times 1.
    // Without the check it would get two parameters.
    std::set<math::Monomial, math::Order<math::Monomial>> seen{math::Order<math::Monomial>(math::DEG_REVLEX)};
    // Once the list holds every monomial up to max no step can add one.
    for (std::uint64_t i = 1; i <= max && list.size() < total; ++i) {
        for (const math::Symbol& s : vars) {
            const math::Monomial power(s, static_cast<unsigned>(i), math::getOne<math::Decimal>());
            std::vector<math::Monomial> step;
            // New products wait in step and are appended after the pass, so a power is not
            // multiplied onto results of its own pass. Each variable then builds on what the
            // variables before it have added.
            const std::size_t before = list.size();
            for (std::size_t j = 0; j < before; ++j) {
                if (i + degrees[j] > max) {
                    continue;
                }
                const math::Monomial product = power * list[j];
                if (seen.insert(product).second) {
                    step.push_back(product);
                }
            }
            for (const math::Monomial& m : step) {
                list.push_back(m);
                degrees.push_back(m.degree());
            }
        }
    }
    std::vector<math::ParamMonomial> terms;
    for (std::size_t j = 0; j < list.size(); ++j) {
        // The minimum acts only here, since lower monomials are needed above as factors. With min
        // = max = 2 in x and y, three remain: xy, x^2 and y^2.
        if (degrees[j] >= min) {
            terms.emplace_back(list[j], generateLyapunovParameter(weight));
        }
    }
    return model::LFTemplate(math::ParamPolynomial(terms));
}

model::LFTemplate StabilityProblem::generateLyapunovTemplate(unsigned min, unsigned max, double weight)
{
    // A local copy, because generating parameters writes to data_ while the template is being
    // built from the set.
    const std::set<math::Symbol> vars = variables();
    return generateLyapunovTemplate(vars, min, max, weight);
}

model::LFTemplate StabilityProblem::generateLyapunovTemplate(const std::set<math::Symbol>& vars, double weight)
{
    return generateLyapunovTemplate(vars, config::Config::minLyapunovFunctionExponent(),
                                    config::Config::maxLyapunovFunctionExponent(), weight);
}

model::LFTemplate StabilityProblem::generateLyapunovTemplate(const std::set<math::Symbol>& vars,
                                                             bool containsOrigin, double weight)
{
    return generateLyapunovTemplateUpTo(vars, containsOrigin, config::Config::maxLyapunovFunctionExponent(), weight);
}

model::LFTemplate StabilityProblem::generateLyapunovTemplate(bool containsOrigin, double weight)
{
    const std::set<math::Symbol> vars = variables();
    return generateLyapunovTemplate(vars, containsOrigin, weight);
}

model::LFTemplate StabilityProblem::generateLyapunovTemplateUpTo(const std::set<math::Symbol>& vars,
                                                                 bool containsOrigin, unsigned maxDegree, double weight)
{
    unsigned min = config::Config::minLyapunovFunctionExponent();
    unsigned max = maxDegree;
    // Dropping the constant monomial makes the function 0 at the origin.
    if (containsOrigin && min == 0) {
        min = 1;
    }
    // A maximum below the minimum would leave no monomial. With a configured minimum of 0, the
    // origin contained and maxDegree 0, both become 1 and the template is linear.
    if (max < min) {
        max = min;
    }
    return generateLyapunovTemplate(vars, min, max, weight);
}

model::LFTemplate StabilityProblem::generateLyapunovTemplateUpTo(bool containsOrigin, unsigned maxDegree, double weight)
{
    const std::set<math::Symbol> vars = variables();
    return generateLyapunovTemplateUpTo(vars, containsOrigin, maxDegree, weight);
}

model::LFTemplate StabilityProblem::generateLyapunovTemplate(const std::vector<math::Polynomial>& corners,
                                                             double weight)
{
    // sum gathers the fresh parameters for a condition of their own, while result weighs each
    // corner with its parameter: corners x and y give Theta_i*x + Theta_j*y.
    math::ParamPolynomial sum;
    math::ParamPolynomial result;
    for (const math::Polynomial& corner : corners) {
        const math::Parameter theta = generateTheta(weight);
        sum += theta;
        result += math::ParamPolynomial(corner, theta);
    }
    // The call thus also adds a hard constraint to the problem, on the sum of the factors and the
    // configured gap.
    appendGapCondition(sum);
    return model::LFTemplate(result);
}

model::LFTemplate StabilityProblem::generateLyapunovTemplate(const math::Polynomial& p, double weight)
{
    return model::LFTemplate(math::ParamPolynomial(p, generateTheta(weight)));
}

void StabilityProblem::appendGapCondition(const math::ParamPolynomial& expression)
{
    addConstraint(PolynomialConstraint(expression, constant(-simpleGap()), math::RelationType::GE,
                                       ConstraintNecessity::HARD));
}

void StabilityProblem::addType1Constraint(const model::LFTemplate& t, const model::CGRegion& r,
                                          const std::set<math::Symbol>& vars)
{
    StabilityConstraint c(r, t);
    // addConstraint stores a copy, so the variables have to be set before it.
    c.varsRequiredToConverge(vars);
    addConstraint(c);
}

void StabilityProblem::addType1Constraint(const model::LFTemplate& t, const model::CGRegion& r)
{
    addType1Constraint(t, r, variables());
}

void StabilityProblem::addType2Constraint(const model::LFTemplate& t, const model::CGDynamic& d,
                                          const model::CGRegion& r, const std::set<math::Symbol>& vars)
{
    StabilityConstraint c(r, d, t);
    c.varsRequiredToConverge(vars);
    addConstraint(c);
}

void StabilityProblem::addType2Constraint(const model::LFTemplate& t, const model::CGDynamic& d,
                                          const model::CGRegion& r)
{
    addType2Constraint(t, d, r, variables());
}

void StabilityProblem::addType3Constraint(const model::LFTemplate& from, const model::CGRegion& r,
                                          const model::CGUpdate& u, const model::LFTemplate& to,
                                          const std::set<math::Symbol>& vars)
{
    StabilityConstraint c(from, r, u, to);
    c.varsRequiredToConverge(vars);
    addConstraint(c);
}

void StabilityProblem::addType3Constraint(const model::LFTemplate& from, const model::CGRegion& r,
                                          const model::CGUpdate& u, const model::LFTemplate& to)
{
    addType3Constraint(from, r, u, to, variables());
}

// One bound per region, then one decrease condition per dynamic: two regions and three dynamics
// give 2*(1+3) = 8 constraints.
void StabilityProblem::addConstraints(const model::LFTemplate& t, const std::vector<model::CGRegion>& regions,
                                      const std::vector<model::CGDynamic>& dynamics,
                                      const std::set<math::Symbol>& vars)
{
    const auto onRegion = [&](const model::CGRegion& r) {
        addType1Constraint(t, r, vars);
        for (const model::CGDynamic& d : dynamics) {
            addType2Constraint(t, d, r, vars);
        }
    };
    // No region means no restriction. Without this case an empty list would add no condition at
    // all.
    if (regions.empty()) {
        onRegion(DUMMY_REGION);
    }
    for (const model::CGRegion& r : regions) {
        onRegion(r);
    }
}

void StabilityProblem::addConstraints(const model::LFTemplate& t, const std::vector<model::CGRegion>& regions,
                                      const std::vector<model::CGDynamic>& dynamics)
{
    addConstraints(t, regions, dynamics, variables());
}

void StabilityProblem::addConstraints(const model::LFTemplate& from, const std::vector<model::CGRegion>& regions,
                                      const model::CGUpdate& u, const model::LFTemplate& to,
                                      const std::set<math::Symbol>& vars)
{
    if (regions.empty()) {
        addType3Constraint(from, DUMMY_REGION, u, to, vars);
    }
    for (const model::CGRegion& r : regions) {
        addType3Constraint(from, r, u, to, vars);
    }
}

void StabilityProblem::addConstraints(const model::LFTemplate& from, const std::vector<model::CGRegion>& regions,
                                      const model::CGUpdate& u, const model::LFTemplate& to)
{
    addConstraints(from, regions, u, to, variables());
}

void StabilityProblem::generateThetas(std::vector<math::Parameter>& out, int n, bool)
{
    // For n = 2 the sum is Theta_i + Theta_j - Theta, where Theta is the problem's own parameter,
    // the same in every call. The fresh ones have weight 0 and so do not count in the objective.
    math::ParamPolynomial sum(-math::getOne<math::Decimal>(), theta());
    for (int i = 0; i < n; ++i) {
        const math::Parameter fresh = generateTheta(0.0);
        out.push_back(fresh);
        sum += fresh;
    }
    appendGapCondition(sum);
}

// An empty params asks for fresh parameters and returns them to the caller, who can pass them in
// again to combine other polynomials with the same factors. x^2 and y^2 with factors a and b give
// a*x^2 + b*y^2.
model::LFTemplate StabilityProblem::generateConicCombination(const std::vector<math::Polynomial>& polys,
                                                             std::vector<math::Parameter>& params, bool flag)
{
    // Checked first, since generating no thetas would still add a condition on Theta alone.
    if (polys.empty()) {
        throw SOSException("Failed to create conic combination: no polynomials");
    }
    if (params.empty()) {
        generateThetas(params, static_cast<int>(polys.size()), flag);
    }
    // Generated parameters match in number, so only a list from the caller can fail here, and then
    // nothing has been changed yet.
    if (params.size() < polys.size()) {
        throw SOSException("Failed to create conic combination: not enough parameters");
    }
    if (params.size() > polys.size()) {
        throw SOSException("Failed to create conic combination: left over parameters");
    }
    math::ParamPolynomial result;
    for (std::size_t i = 0; i < polys.size(); ++i) {
        result += math::ParamPolynomial(polys[i], params[i]);
    }
    return model::LFTemplate(result);
}

std::ostream& operator<<(std::ostream& os, const StabilityProblem& problem)
{
    std::size_t n = 0;
    for (const StabilityConstraint& c : problem) {
        // The numbers count from 1 in list order and are not stored, so they shift when the list
        // is replaced.
        os << "Constraint " << ++n << ": " << c << "\n";
    }
    return os;
}

} // namespace optimization
