#ifndef KORVANTH_SOLVER_STABILITY_STABILITY_SOS_TRANSLATOR_H
#define KORVANTH_SOLVER_STABILITY_STABILITY_SOS_TRANSLATOR_H

#include <map>
#include <memory>
#include <set>
#include <string>

#include "math/decimal.h"
#include "math/parameter.h"
#include "math/symbol.h"
#include "model/algebra.h"
#include "model/dynamic.h"
#include "optimization/constraint_system.h"
#include "optimization/stability_problem.h"
#include "solver/sos/sos_solution.h"
#include "solver/stability/stability_solution.h"
#include "utils/shared_data.h"

namespace solver {

// Turns the conditions of a stability problem into polynomial constraints
// "expression >= 0 wherever the premises hold", with the bound terms alpha,
// beta, gamma and delta of the Lyapunov conditions and their gaps, and maps
// the SOS answer back to one Lyapunov polynomial per template. The
// strictness a Lyapunov function needs (V above alpha, V' below -gamma, a
// jump below -delta where jumps must decrease) lies in those terms, whose
// coefficients are strictly positive parameters or positive fixed margins:
// the exact checks read no gap, which only asks the solver for room. Fresh
// parameters are numbered per translator, starting at 1.
class StabilitySOSTranslator {
public:
    typedef optimization::ConstraintSystem<> ConstraintSystem;
    typedef optimization::PolynomialConstraint PolynomialConstraint;
    typedef math::ParamPolynomial ParamPolynomial;
    typedef std::set<math::Symbol> Variables;
    typedef std::map<math::Symbol, unsigned> Degrees;

    StabilitySOSTranslator();

    // Every condition in the problem's order; the system's addConstraint
    // drops zero and duplicate constraints and fuses opposite ones.
    void stability2sos(const optimization::StabilityProblem& problem, ConstraintSystem& system);
    void stability2sos(const optimization::StabilityProblem& problem,
                       const optimization::StabilityConstraint& constraint, ConstraintSystem& system);

    // alpha <= V and V <= beta.
    void addType1Constraint(const optimization::StabilityProblem& problem,
                            const optimization::StabilityConstraint& constraint, ConstraintSystem& system);
    // <grad V, f> <= -gamma.
    void addType2Constraint(const optimization::StabilityProblem& problem,
                            const optimization::StabilityConstraint& constraint, ConstraintSystem& system);
    // V_to(reset) <= V_from, and strictly by delta when jumps must decrease.
    void addType3Constraint(const optimization::StabilityProblem& problem,
                            const optimization::StabilityConstraint& constraint, ConstraintSystem& system);

    // Each returns the term and appends its side constraints to the system.
    ParamPolynomial generateAlphaTerm(const optimization::StabilityProblem& problem, ConstraintSystem& system,
                                      const Variables& vars, const Degrees& degrees);
    ParamPolynomial generateBetaTerm(const optimization::StabilityProblem& problem, ConstraintSystem& system,
                                     const Variables& vars, const Degrees& degrees);
    ParamPolynomial generateGammaTerm(const optimization::StabilityProblem& problem, ConstraintSystem& system,
                                      const Variables& vars, const Degrees& degrees, math::Decimal scale);
    // `coefficient`, when given, receives the parameter that scales the
    // delta term (the problem's Delta, or a fresh one where jumps must
    // decrease), from which the jump's gap is made.
    ParamPolynomial generateDeltaTerm(const optimization::StabilityProblem& problem, ConstraintSystem& system,
                                      const Variables& vars, const Degrees& degrees, math::Decimal scale,
                                      math::Parameter* coefficient = nullptr);

    // Fresh "Alpha_", "Beta_", "Gamma_" (positive) and "Delta_" (strictly
    // positive) parameters.
    math::Parameter generateAlpha(double weight);
    math::Parameter generateBeta(double weight);
    math::Parameter generateGamma(double weight);
    math::Parameter generateDelta(double weight);

    // The SOS answer with the Lyapunov polynomial of every template of the
    // problem.
    std::shared_ptr<StabilitySolution> sos2stability(const optimization::StabilityProblem& problem,
                                                     const SOSSolution& solution);

private:
    struct Data {
        unsigned alpha = 0;
        unsigned beta = 0;
        unsigned gamma = 0;
        unsigned delta = 0;
        // Beta was fixed to 1 in the translated system.
        bool betaFixed = false;
    };

    // True when no constraint of the problem fixes the scale of the
    // Lyapunov functions and Beta occurs in the system.
    bool scaleIsFree(const optimization::StabilityProblem& problem, const ConstraintSystem& system) const;

    math::Parameter fresh(const std::string& prefix, unsigned Data::*counter, int type, double weight);

    utils::SharedData<Data> data_;
};

// The decrease rate that a fixed gamma term ([ConstraintGeneration]
// FreeGamma false) demands at a scale: the relative margin times |scale|
// plus the absolute margin, but never less than strictlyPositiveReplacement(),
// so that a variable that must converge has to decrease also where the
// derivative of V is zero.
math::Decimal fixedGammaMargin(math::Decimal scale);
// The same for a Type2 condition, whose scale is the largest coefficient of
// the derivative of V along its flow.
math::Decimal fixedGammaMargin(const optimization::StabilityConstraint& condition);

// Increments the counter, then gives the prefix followed by it.
std::string genNameIncrement(const std::string& prefix, unsigned& counter);

// The derivative of V along the flow: the sum over the flows x' = f of
// dV/dx * f.
math::ParamPolynomial inner_product_gradient_flow(const math::ParamPolynomial& V, const model::CGDynamic& dynamic);

// p with the parameter replaced by g; zero when p lacks the parameter or g is
// 0.
math::ParamPolynomial gapify(const math::ParamPolynomial& p, const math::Parameter& parameter,
                              const math::Decimal& g);
// p with the parameter replaced by g, or p times g when p lacks the
// parameter; zero when g is 0.
math::ParamPolynomial gapify2(const math::ParamPolynomial& p, const math::Parameter& parameter,
                               const math::Decimal& g);

} // namespace solver

#endif
