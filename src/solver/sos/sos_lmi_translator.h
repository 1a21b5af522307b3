#ifndef KORVANTH_SOLVER_SOS_SOS_LMI_TRANSLATOR_H
#define KORVANTH_SOLVER_SOS_SOS_LMI_TRANSLATOR_H

#include <cstddef>
#include <memory>
#include <set>
#include <vector>

#include "math/decimal.h"
#include "math/monomial.h"
#include "math/parameter.h"
#include "math/symbol.h"
#include "optimization/constraint_system.h"
#include "optimization/lmi_problem.h"
#include "solver/sos/linear_equalities.h"
#include "solver/lmi/lmi_solution.h"
#include "solver/sos/s_procedure.h"
#include "solver/sos/sos_solution.h"
#include "solver/sos/sums_of_squares.h"
#include "utils/shared_data.h"

namespace solver {

// Where one LMI of a translation came from.
struct LMIOrigin {
    static constexpr std::size_t NO_CONSTRAINT = static_cast<std::size_t>(-1);

    // The position of its constraint in the system, or NO_CONSTRAINT.
    std::size_t constraint;
    // Its position in the LMI problem.
    std::size_t lmi;
    // The terms of the constraint's expression that no product of basis
    // monomials gives, after the eliminations: they must vanish, which the
    // equalities demand, and the LMI does not hold them.
    SumsOfSquares::ParamPolynomial dropped;
};

// The 1 x 1 LMI form >= 0.
optimization::LMIConstraint scalarLMI(const LinearForm& form, optimization::ConstraintNecessity necessity);

// Relaxes polynomial constraints into linear matrix inequalities: p >= 0
// becomes "p is a sum of squares", p = b^T Q b with Q positive semidefinite
// over a Newton-polytope basis b, one LMI per constraint. Dependency
// parameters are named "SOS_1", "SOS_2", ... and S-procedure multipliers
// "SProc_1", ... in the order they are made by one translator. A copy-on-write value; copies share the name counter.
class SOSLMITranslator {
public:
    typedef optimization::BaseConstraint<> Constraint;
    typedef optimization::ConstraintSystem<> System;
    typedef SumsOfSquares::Monomial Monomial;
    typedef SumsOfSquares::Basis Basis;
    typedef SumsOfSquares::ParamPolynomial ParamPolynomial;
    typedef SumsOfSquares::LinMatExpr LinMatExpr;

    SOSLMITranslator();

    // Every constraint of the system, in order, added to the problem.
    optimization::LMIProblem& sos2lmi(const System& system, optimization::LMIProblem& problem);

    // One constraint: its premises folded in by the S-procedure (an equality
    // under inequality premises as its two sides), then each resulting
    // constraint over the basis of its Newton polytope. Raises
    // SolverException when a basis or its dependencies are too large.
    void sos2lmi(const Constraint& constraint, optimization::LMIProblem& problem);

    // The LMIs of one constraint without premises over the given basis:
    // ">=" one LMI, ">" one LMI whose gap is -1e-6 when the constraint has
    // none, "==" two LMIs, for p and -p, sharing their dependency
    // parameters. Other relations raise utils::InternalError.
    void sos2lmi(const Constraint& constraint, const Basis& basis, optimization::LMIProblem& problem);

    // Adds the Gram form of the polynomial over the basis to the expression;
    // raises SolverException when the Gram form does not give back the
    // polynomial.
    LinMatExpr& sos2lmi(const ParamPolynomial& polynomial, const Basis& basis, LinMatExpr& expression);

    // The SOS answer: the LMI answer's result and status, and for every
    // parameter of the system the entry (0, 0) of its LMI value. A parameter
    // of an LMI without a value raises SolverException "Solver has not
    // produced a value for <parameter>"; a parameter the equalities
    // eliminated gets the value they give, one bound by nothing 1 (it
    // stands in no constraint that its value could break); the
    // translation's own parameters get none.
    std::shared_ptr<SOSSolution> lmi2sos(const System& system, const LMISolution& solution) const;

    // True when the equalities the translation demanded contradict each
    // other: no sum of squares can exist and nothing is to be solved.
    bool inconsistent() const { return data_->equalities.inconsistent(); }
    const LinearEqualities& equalities() const { return data_->equalities; }
    // The LMIs of the inequalities, in the order they were made.
    const std::vector<LMIOrigin>& origins() const { return data_->origins; }
    // Whether every premise of the system got its multiplier
    // (SProcedure::leavesOutPremises). A premise left out makes the LMIs
    // demand a constraint also where that premise does not hold, which the
    // exact check, deciding the constraint on its own terms, does not: it
    // may prove values the LMIs reject. Even with every premise kept the
    // LMIs demand more than the constraints (a sum of squares is only
    // sufficient), but no more than a translation can ask: only then may an
    // LMI problem without an answer with the signs end the search.
    bool keepsEveryPremise() const { return !data_->premisesLeftOut; }
    // The positions of the system's constraints whose premises hold nowhere
    // (SProcedure::isVacuous): they hold at any values and got no LMI.
    const std::set<std::size_t>& vacuous() const { return data_->vacuous; }
    // The positions of the system's constraints whose every part became an
    // LMI of a non-strict inequality: a positive semidefinite value of the
    // expressions of those LMIs (and non-negative multipliers) proves them.
    std::set<std::size_t> provable() const;

private:
    // The premise-free constraints of the S-procedure for the constraint,
    // noting a premise they leave out (see keepsEveryPremise).
    std::vector<Constraint> withoutPremises(const Constraint& constraint);
    // The LMIs of premise-free constraints: equalities between the
    // parameters first (coefficients of equality constraints, and of
    // monomials no basis product gives), eliminated where a free parameter
    // allows, then one LMI per inequality over the parameters that remain.
    // `owners` holds the position in the system of each part's constraint;
    // `whole` tells that the parts are the whole system, which a sign
    // symmetry must map onto itself.
    void translate(std::vector<Constraint> parts, const std::vector<std::size_t>& owners,
                   optimization::LMIProblem& problem, bool whole);
    // The LMIs of sos2lmi over the basis, with the directions of a Gram
    // matrix that is 0 between the given blocks (see SOSDependencies).
    std::vector<optimization::LMIConstraint> lmisOf(const Constraint& constraint, const Basis& basis,
                                                    const std::vector<std::size_t>& blocks);

    struct Data {
        Data();

        // All three kinds of premises; multipliers are named "SProc_1", ...
        SProcedure sprocedure;
        math::ParameterGenerator generator;
        LinearEqualities equalities;
        // The parameters of the LMIs made so far.
        std::set<math::Parameter> lmiParameters;
        std::vector<LMIOrigin> origins;
        // Constraints with a part that no LMI of its expression proves.
        std::set<std::size_t> unprovable;
        std::set<std::size_t> vacuous;
        bool premisesLeftOut = false;
    };

    utils::SharedData<Data> data_;
};

} // namespace solver

#endif
