#include "solver/stability/stability_sos_translator.h"

#include <cstdint>
#include <functional>
#include <set>
#include <sstream>

#include "config/config.h"
#include "math/relation_type.h"
#include "solver/base/settings.h"
#include "solver/base/solver_exception.h"
#include "utils/exception.h"

namespace solver {

namespace {

using math::ParamPolynomial;
typedef optimization::PolynomialConstraint PolynomialConstraint;
typedef optimization::ConstraintSystem<> ConstraintSystem;

const char* const GENERATION_SECTION = "ConstraintGeneration";

// A configured gap as an exact number. A negative gap would loosen the
// condition it belongs to (V >= alpha turned into V >= alpha - |g| alpha), so
// it is refused like a non-finite one.
math::Decimal gapSetting(const std::string& key)
{
    const double value = finiteSetting(GENERATION_SECTION, key);
    if (value < 0.0) {
        std::ostringstream message;
        message << "[" << GENERATION_SECTION << "] " << key << " must not be negative, not " << value;
        throw SolverException(message.str());
    }
    return math::Decimal(value);
}

math::Decimal marginSetting(const std::string& key)
{
    return math::Decimal(finiteSetting(GENERATION_SECTION, key));
}

bool flag(const std::string& key)
{
    return utils::Singleton<config::Config>::instance().value<bool>(GENERATION_SECTION, key);
}

ParamPolynomial constant(const math::Decimal& value)
{
    return ParamPolynomial(value, math::ParamMonomial::getDefaultParameter());
}

ParamPolynomial parameterTerm(const math::Parameter& parameter)
{
    return ParamPolynomial(math::Decimal(1), parameter);
}

unsigned degreeOf(const StabilitySOSTranslator::Degrees& degrees, const math::Symbol& x)
{
    const auto found = degrees.find(x);
    return found == degrees.end() ? 0u : found->second;
}

// The coefficient of a bound term where a variable has degree 2 or less:
// a parameter with coefficient 1, or a fixed positive number.
struct TermCoefficient {
    static TermCoefficient free(const math::Parameter& parameter) { return TermCoefficient{true, parameter, math::Decimal(0)}; }
    static TermCoefficient fixed(const math::Decimal& value) { return TermCoefficient{false, math::Parameter(), value}; }

    math::ParamMonomial times(const math::Symbol& x, unsigned exponent) const
    {
        return isFree ? math::ParamMonomial(x, exponent, math::Decimal(1), parameter)
                      : math::ParamMonomial(x, exponent, value, math::ParamMonomial::getDefaultParameter());
    }

    // sum - coefficient, the side constraint's expression that bounds the
    // sum of the fresh parameters from below.
    ParamPolynomial below(const ParamPolynomial& sum) const
    {
        ParamPolynomial result(sum);
        if (isFree) {
            result -= parameter;
        } else {
            result += constant(-value);
        }
        return result;
    }

    bool isFree;
    math::Parameter parameter;
    math::Decimal value;
};

// A fixed decrease that the scale could make 0, or the settings negative,
// would let its term vanish (V' <= -0 holds on x' = 0 for every V), and
// the free parameter that could serve instead may be fixed to 0 when its
// condition forces it: the floor keeps the decrease itself positive.
math::Decimal atLeastTheFloor(const math::Decimal& margin)
{
    const math::Decimal floor = strictlyPositiveReplacement();
    return margin < floor ? floor : margin;
}

// A fixed margin that is not positive would let its term vanish: the free
// parameter serves instead.
TermCoefficient choose(bool useFree, const math::Parameter& parameter, const math::Decimal& margin)
{
    if (useFree || margin <= math::Decimal(0)) {
        return TermCoefficient::free(parameter);
    }
    return TermCoefficient::fixed(margin);
}

// The side constraints, HARD and without premises.
void addSide(ConstraintSystem& system, const ParamPolynomial& expression, const ParamPolynomial& gap)
{
    system.addConstraint(
        PolynomialConstraint(expression, gap, math::RelationType::GE, optimization::ConstraintNecessity::HARD));
}

// The shared scheme of the bound terms: c*x^2 for every variable of degree
// 2 or less; fresh parameters P_k for x^k, k = 2, 4, ... up to the degree
// otherwise, with one side constraint over their sum per variable.
ParamPolynomial boundTerm(const StabilitySOSTranslator::Variables& vars, const StabilitySOSTranslator::Degrees& degrees,
                          const TermCoefficient& coefficient, const std::function<math::Parameter()>& fresh,
                          const std::function<void(const ParamPolynomial&)>& side)
{
    ParamPolynomial result;
    for (const math::Symbol& x : vars) {
        const unsigned degree = degreeOf(degrees, x);
        if (degree <= 2) {
            result += coefficient.times(x, 2);
            continue;
        }
        ParamPolynomial sum;
        for (std::uint64_t k = 2; k <= degree; k += 2) {
            const math::Parameter p = fresh();
            result += math::ParamMonomial(x, static_cast<unsigned>(k), math::Decimal(1), p);
            sum += p;
        }
        side(sum);
    }
    return result;
}

// The bound term whose fresh parameters must together reach its
// coefficient, by the simple constraints' gap where that is a parameter.
ParamPolynomial reachingTerm(ConstraintSystem& system, const StabilitySOSTranslator::Variables& vars,
                             const StabilitySOSTranslator::Degrees& degrees, const TermCoefficient& coefficient,
                             const std::function<math::Parameter()>& fresh)
{
    const ParamPolynomial gap = coefficient.isFree ? constant(-gapSetting("GapSimpleConstraints")) : ParamPolynomial();
    return boundTerm(vars, degrees, coefficient, fresh,
                     [&](const ParamPolynomial& sum) { addSide(system, coefficient.below(sum), gap); });
}

// An empty constraint "... >= 0" of the condition's necessity with the
// condition's region as premises.
PolynomialConstraint conditionConstraint(const optimization::StabilityConstraint& condition)
{
    PolynomialConstraint result(math::RelationType::GE, condition.necessity());
    const auto& relations = condition.region().constraints();
    result.addPremises(relations.begin(), relations.end());
    return result;
}

// Appends "larger - smaller >= 0" under the condition's region, asking the
// solver for the margin on top.
void appendDifference(ConstraintSystem& system, const optimization::StabilityConstraint& condition,
                      const ParamPolynomial& larger, const ParamPolynomial& smaller, const ParamPolynomial& margin)
{
    PolynomialConstraint constraint = conditionConstraint(condition);
    constraint.addTerm(larger);
    constraint.addTerm(-smaller);
    constraint.addGapTerm(-margin);
    system.addConstraint(constraint);
}

StabilitySOSTranslator::Degrees degreesOf(const ParamPolynomial& p)
{
    StabilitySOSTranslator::Degrees degrees;
    p.maxExponents(degrees);
    return degrees;
}

ParamPolynomial afterReset(const ParamPolynomial& p, const model::CGUpdate& update)
{
    ParamPolynomial result(p);
    if (!update.isEmpty()) {
        result.substituteSymbol(update.updatePerVariable());
    }
    return result;
}

} // namespace

math::Decimal fixedGammaMargin(math::Decimal scale)
{
    scale = math::abs(scale);
    return atLeastTheFloor(scale * marginSetting("FixedGammaRelativeMargin") +
                           marginSetting("FixedGammaAbsoluteMargin"));
}

math::Decimal fixedGammaMargin(const optimization::StabilityConstraint& condition)
{
    return fixedGammaMargin(
        inner_product_gradient_flow(condition.lf_template().polynomial(), condition.dynamic()).highestCoefficent(true));
}

std::string genNameIncrement(const std::string& prefix, unsigned& counter)
{
    ++counter;
    return prefix + std::to_string(counter);
}

ParamPolynomial inner_product_gradient_flow(const ParamPolynomial& V, const model::CGDynamic& dynamic)
{
    ParamPolynomial result;
    for (const auto& [x, flow] : dynamic.dynamicsPerVariable()) {
        result += V.derivative(x) * flow;
    }
    return result;
}

ParamPolynomial gapify(const ParamPolynomial& p, const math::Parameter& parameter, const math::Decimal& g)
{
    if (!p.hasParameter(parameter) || math::is_zero<math::Decimal>(g)) {
        return ParamPolynomial();
    }
    ParamPolynomial result(p);
    result.substituteParam({{parameter, g}});
    return result;
}

ParamPolynomial gapify2(const ParamPolynomial& p, const math::Parameter& parameter, const math::Decimal& g)
{
    if (math::is_zero<math::Decimal>(g)) {
        return ParamPolynomial();
    }
    ParamPolynomial result(p);
    if (p.hasParameter(parameter)) {
        result.substituteParam({{parameter, g}});
    } else {
        result *= g;
    }
    return result;
}

StabilitySOSTranslator::StabilitySOSTranslator() = default;

math::Parameter StabilitySOSTranslator::fresh(const std::string& prefix, unsigned Data::*counter, int type,
                                              double weight)
{
    const std::string name = genNameIncrement(prefix, data_.write()->*counter);
    return math::Parameter(name, type, weight, false, math::Parameter::ResolutionType::ROUNDING);
}

math::Parameter StabilitySOSTranslator::generateAlpha(double weight)
{
    return fresh("Alpha_", &Data::alpha, math::Parameter::POSITIVE, weight);
}

math::Parameter StabilitySOSTranslator::generateBeta(double weight)
{
    return fresh("Beta_", &Data::beta, math::Parameter::POSITIVE, weight);
}

math::Parameter StabilitySOSTranslator::generateGamma(double weight)
{
    return fresh("Gamma_", &Data::gamma, math::Parameter::POSITIVE, weight);
}

math::Parameter StabilitySOSTranslator::generateDelta(double weight)
{
    return fresh("Delta_", &Data::delta, math::Parameter::STRICTLY_POSITIVE, weight);
}

void StabilitySOSTranslator::stability2sos(const optimization::StabilityProblem& problem, ConstraintSystem& system)
{
    for (const optimization::StabilityConstraint& constraint : problem.constraints()) {
        stability2sos(problem, constraint, system);
    }
    if (scaleIsFree(problem, system)) {
        // A Lyapunov function stays one when multiplied by a positive
        // number, and so do alpha, beta, gamma and delta: without a fixed
        // scale the objective has no finite optimum (or the optimum is the
        // smallest scale the gaps allow), and the solver ends in noise.
        // Beta = 1 fixes it.
        system.substituteParam({{problem.beta(), math::Decimal(1)}});
        data_.write()->betaFixed = true;
    }
}

bool StabilitySOSTranslator::scaleIsFree(const optimization::StabilityProblem& problem,
                                         const ConstraintSystem& system) const
{
    // A fixed alpha margin sets the scale from below, and a bound on beta
    // in the problem (the multi-direction search) from above.
    if (!flag("FreeAlpha") && math::Decimal(0) < marginSetting("FixedAlphaAbsoluteMargin")) {
        return false;
    }
    for (const optimization::StabilityConstraint& constraint : problem.constraints()) {
        if (constraint.constraintType() == optimization::StabilityConstraintType::SIMPLE &&
            constraint.simpleConstraint().expression().hasParameter(problem.beta())) {
            return false;
        }
    }
    std::set<math::Parameter> parameters;
    system.parameters(parameters);
    return parameters.count(problem.beta()) > 0;
}

void StabilitySOSTranslator::stability2sos(const optimization::StabilityProblem& problem,
                                           const optimization::StabilityConstraint& constraint,
                                           ConstraintSystem& system)
{
    switch (constraint.constraintType()) {
    case optimization::StabilityConstraintType::NONE:
        return;
    case optimization::StabilityConstraintType::SIMPLE:
        system.addConstraint(constraint.simpleConstraint());
        return;
    case optimization::StabilityConstraintType::TYPE1:
        addType1Constraint(problem, constraint, system);
        return;
    case optimization::StabilityConstraintType::TYPE2:
        addType2Constraint(problem, constraint, system);
        return;
    case optimization::StabilityConstraintType::TYPE3:
        addType3Constraint(problem, constraint, system);
        return;
    }
    throw utils::InternalError("unhandled case");
}

ParamPolynomial StabilitySOSTranslator::generateAlphaTerm(const optimization::StabilityProblem& problem,
                                                          ConstraintSystem& system, const Variables& vars,
                                                          const Degrees& degrees)
{
    const TermCoefficient c = choose(flag("FreeAlpha"), problem.alpha(), marginSetting("FixedAlphaAbsoluteMargin"));
    return reachingTerm(system, vars, degrees, c, [this] { return generateAlpha(0.0); });
}

ParamPolynomial StabilitySOSTranslator::generateBetaTerm(const optimization::StabilityProblem& problem,
                                                         ConstraintSystem& system, const Variables& vars,
                                                         const Degrees& degrees)
{
    const ParamPolynomial gap = constant(-gapSetting("GapSimpleConstraints"));
    return boundTerm(
        vars, degrees, TermCoefficient::free(problem.beta()), [this] { return generateBeta(0.0); },
        [&](const ParamPolynomial& sum) {
            addSide(system, sum, gap);
            addSide(system, parameterTerm(problem.beta()) - sum, gap);
        });
}

ParamPolynomial StabilitySOSTranslator::generateGammaTerm(const optimization::StabilityProblem& problem,
                                                          ConstraintSystem& system, const Variables& vars,
                                                          const Degrees& degrees, math::Decimal scale)
{
    const TermCoefficient c = flag("FreeGamma") ? TermCoefficient::free(problem.gamma())
                                            : TermCoefficient::fixed(fixedGammaMargin(scale));
    return reachingTerm(system, vars, degrees, c, [this] { return generateGamma(0.0); });
}

ParamPolynomial StabilitySOSTranslator::generateDeltaTerm(const optimization::StabilityProblem& problem,
                                                          ConstraintSystem& system, const Variables& vars,
                                                          const Degrees& degrees, math::Decimal scale,
                                                          math::Parameter* scaledBy)
{
    math::Parameter unused;
    math::Parameter& coefficient = scaledBy != nullptr ? *scaledBy : unused;
    scale = math::abs(scale);
    const bool strict = flag("StrictlyDecreasingJumps");
    math::Decimal margin =
        marginSetting("FixedDeltaRelativeMargin") * scale + marginSetting("FixedDeltaAbsoluteMargin");
    if (strict) {
        margin = atLeastTheFloor(margin);
    }
    // Where jumps must decrease, the problem's Delta (which may be 0) gives
    // way to a fresh strictly positive parameter.
    coefficient = problem.delta();
    if (flag("FreeDelta")) {
        if (strict) {
            coefficient = generateDelta(0.0);
        }
        return reachingTerm(system, vars, degrees, TermCoefficient::free(coefficient),
                            [this] { return generateDelta(0.0); });
    }
    // A fixed delta: every fresh parameter of a higher power also raises the
    // x^2 coefficient above the margin.
    ParamPolynomial result;
    for (const math::Symbol& x : vars) {
        const unsigned degree = degreeOf(degrees, x);
        ParamPolynomial square = constant(margin);
        for (std::uint64_t k = 4; k <= degree; k += 2) {
            const math::Parameter p = generateDelta(0.0);
            result += math::ParamMonomial(x, static_cast<unsigned>(k), math::Decimal(1), p);
            square += p;
        }
        result += square * math::Polynomial(x, 2, math::Decimal(1));
    }
    return result;
}

void StabilitySOSTranslator::addType1Constraint(const optimization::StabilityProblem& problem,
                                                const optimization::StabilityConstraint& constraint,
                                                ConstraintSystem& system)
{
    const ParamPolynomial& V = constraint.lf_template().polynomial();
    const Variables& vars = constraint.varsRequiredToConverge();
    const Degrees degrees = degreesOf(V);

    const ParamPolynomial alpha = generateAlphaTerm(problem, system, vars, degrees);
    appendDifference(system, constraint, V, alpha, gapify2(alpha, problem.alpha(), gapSetting("GapType1aConstraint")));

    const ParamPolynomial beta = generateBetaTerm(problem, system, vars, degrees);
    appendDifference(system, constraint, beta, V, gapify2(beta, problem.beta(), gapSetting("GapType1bConstraint")));
}

void StabilitySOSTranslator::addType2Constraint(const optimization::StabilityProblem& problem,
                                                const optimization::StabilityConstraint& constraint,
                                                ConstraintSystem& system)
{
    const ParamPolynomial L = inner_product_gradient_flow(constraint.lf_template().polynomial(), constraint.dynamic());
    const ParamPolynomial gamma = generateGammaTerm(problem, system, constraint.varsRequiredToConverge(),
                                                    degreesOf(L), L.highestCoefficent(true));
    appendDifference(system, constraint, -L, gamma, gapify2(gamma, problem.gamma(), gapSetting("GapType2Constraint")));
}

void StabilitySOSTranslator::addType3Constraint(const optimization::StabilityProblem& problem,
                                                const optimization::StabilityConstraint& constraint,
                                                ConstraintSystem& system)
{
    const ParamPolynomial& from = constraint.fromLFTemplate().polynomial();
    const ParamPolynomial to = afterReset(constraint.toLFTemplate().polynomial(), constraint.update());
    PolynomialConstraint jump = conditionConstraint(constraint);
    jump.addTerm(from);
    jump.addTerm(-to);
    const ParamPolynomial D = jump.expression();

    const bool strict = flag("StrictlyDecreasingJumps");
    Variables vars;
    D.symbols(vars);
    if (strict) {
        // A jump whose difference vanishes must still decrease: delta spans
        // the variables of both templates, not only those left in D.
        from.symbols(vars);
        to.symbols(vars);
        constraint.toLFTemplate().polynomial().symbols(vars);
    }
    math::Parameter coefficient;
    const ParamPolynomial delta =
        generateDeltaTerm(problem, system, vars, degreesOf(D), D.highestCoefficent(true), &coefficient);
    if (strict) {
        jump.addTerm(-delta);
    }
    jump.addGapTerm(-gapify(delta, coefficient, gapSetting("GapType3Constraint")));
    system.addConstraint(jump);
}

std::shared_ptr<StabilitySolution> StabilitySOSTranslator::sos2stability(const optimization::StabilityProblem& problem,
                                                                         const SOSSolution& solution)
{
    auto result = std::make_shared<StabilitySolution>(solution);
    if (data_->betaFixed) {
        result->setValue(problem.beta(), math::Decimal(1));
    }
    std::set<model::LFTemplate> templates;
    problem.collectTemplates(templates);
    for (const model::LFTemplate& t : templates) {
        result->lf_function(t, solution.insertInto(t.polynomial()));
    }
    return result;
}

} // namespace solver
