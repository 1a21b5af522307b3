// The kernel form of the SDP data against the image form: the same optimum
// and values that satisfy the LMI problem through either library, the
// choice of the smaller form, and the data it refuses to build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "optimization/lmi_problem.h"
#include "optimization/sdpa_data.h"
#include "solver/sdp/libraries/csdp_backend.h"
#include "solver/sdp/libraries/csdp_library.h"
#include "solver/checks/eigen_backend.h"
#include "solver/sdp/lmi_sdp_translator.h"
#include "solver/sdp/sdp_kernel_form.h"
#include "solver/sdp/libraries/sdpa_backend.h"
#include "solver/base/solver_exception.h"
#include "solver_test_helpers.h"
#include "stdout_capture.h"
#include "support/error_message.h"
#include "utils/exception.h"

using math::Decimal;
using math::Parameter;
using optimization::ConstraintNecessity;
using optimization::LMIConstraint;
using optimization::LMIProblem;
using solver::SolverResult;
using solver::sdp::KernelForm;
using solver_test::matrix;

namespace {

typedef LMIConstraint::Term Term;
typedef LMIConstraint::Matrix Matrix;

const Parameter p("p", Parameter::NONE, 1.0);
const Parameter q("q", Parameter::STRICTLY_POSITIVE, 0.0);
const Parameter r("r", Parameter::POSITIVE, 2.0);
const Parameter t("t", Parameter::NONE, 0.0);
const Parameter s1("s1", Parameter::NONE, 0.0);
const Parameter s2("s2", Parameter::NONE, 0.0);

Matrix unit(unsigned n, unsigned i, unsigned j)
{
    Matrix m(n, n, Decimal(0));
    m(i, j) = Decimal(1);
    m(j, i) = Decimal(1);
    return m;
}

// Minimise p + 2 r subject to
//   [[p, 1 + s1, s2], [1 + s1, 1 + t - s2, 0], [s2, 0, 1 - 2 s1]] (+ q E33) >= 0,
//   [[p + r - 1, t], [t, 1]] >= 0,  2 - q >= 0,  q > 0,  r >= 0:
// s1 and s2 are directions of the first block, t is free but in two blocks;
// the optimum is p = 1, r = t = 0.
LMIProblem mixedProblem()
{
    LMIConstraint gram(3, ConstraintNecessity::HARD);
    gram.addTerm(Term(matrix({{0, 1, 0}, {1, 1, 0}, {0, 0, 1}})));
    gram.addTerm(Term(p, unit(3, 0, 0)));
    gram.addTerm(Term(t, unit(3, 1, 1)));
    gram.addTerm(Term(s1, matrix({{0, 1, 0}, {1, 0, 0}, {0, 0, -2}})));
    gram.addTerm(Term(s2, matrix({{0, 0, 1}, {0, -1, 0}, {1, 0, 0}})));
    gram.addGapTerm(Term(q, unit(3, 2, 2)));
    LMIConstraint coupling(2, ConstraintNecessity::HARD);
    coupling.addTerm(Term(matrix({{-1, 0}, {0, 1}})));
    coupling.addTerm(Term(p, unit(2, 0, 0)));
    coupling.addTerm(Term(r, unit(2, 0, 0)));
    coupling.addTerm(Term(t, matrix({{0, 1}, {1, 0}})));
    LMIConstraint cap(1, ConstraintNecessity::HARD);
    cap.addTerm(Term(matrix({{2}})));
    cap.addTerm(Term(q, matrix({{-1}})));
    LMIProblem problem;
    problem.addConstraint(gram);
    problem.addConstraint(coupling);
    problem.addConstraint(cap);
    return problem;
}

const Parameter x1("x1", Parameter::NONE, 1.0);
const Parameter x2("x2", Parameter::NONE, 1.0);

// Minimise m subject to m I + diag(1, ..., n) + (ones off the diagonal) +
// sum_{i<j} d_ij (E_ij + E_ji) >= 0: every off-diagonal position is a
// direction's; the optimum is m = -1. With a zero weight, a pure
// feasibility problem.
LMIProblem directionsProblem(unsigned n, double weight)
{
    const Parameter m("m", Parameter::NONE, weight);
    LMIConstraint gram(n, ConstraintNecessity::HARD);
    Matrix constant(n, n, Decimal(1));
    Matrix identity(n, n, Decimal(0));
    for (unsigned i = 0; i < n; ++i) {
        constant(i, i) = Decimal(i + 1);
        identity(i, i) = Decimal(1);
    }
    gram.addTerm(Term(constant));
    gram.addTerm(Term(m, identity));
    const math::ParameterGenerator generator("d");
    for (unsigned i = 0; i < n; ++i) {
        for (unsigned j = i + 1; j < n; ++j) {
            gram.addTerm(Term(generator.newParameter(Parameter::NONE, 0.0), unit(n, i, j)));
        }
    }
    LMIProblem problem;
    problem.addConstraint(gram);
    return problem;
}

std::vector<std::shared_ptr<solver::SDPSolver>> backends()
{
    return {std::make_shared<solver::csdp_backend::CSDPBackend>(),
            std::make_shared<solver::sdpa_backend::SDPABackend>()};
}

// The values as exact 1 x 1 or full matrices, for substitution.
std::map<Parameter, Matrix> valuesOf(const solver::LMISolution& solution)
{
    std::map<Parameter, Matrix> values;
    for (const auto& [parameter, value] : solution.values()) {
        values.emplace(parameter, value);
    }
    return values;
}

double weighted(const solver::LMISolution& solution)
{
    double sum = 0.0;
    for (const auto& [parameter, value] : solution.values()) {
        sum += parameter.weight() * value.toScalar().toDouble();
    }
    return sum;
}

// The most negative eigenvalue over the problem's constraints with the
// values put in, and the most negative margin of the sign constraints.
double worstViolation(const LMIProblem& problem, const solver::LMISolution& solution)
{
    std::set<Parameter> parameters;
    problem.parameters(parameters);
    double worst = 0.0;
    for (const Parameter& parameter : parameters) {
        EXPECT_EQ(solution.values().count(parameter), 1u) << parameter.name();
        if (parameter.isPositive() && solution.values().count(parameter) != 0) {
            const double margin = parameter.isStrictlyPositive() ? 1e-9 : 0.0;
            worst = std::min(worst, solution.value(parameter).toScalar().toDouble() - margin);
        }
    }
    LMIProblem substituted(problem);
    substituted.substituteParam(valuesOf(solution));
    for (const LMIConstraint& constraint : substituted.constraints()) {
        Matrix sum(constraint.dimension(), constraint.dimension(), Decimal(0));
        for (const LMIConstraint::Expression* e : {&constraint.expression(), &constraint.gap()}) {
            for (const Term& term : *e) {
                if (term.isTypeConstant()) {
                    sum += term.matrix();
                } else {
                    EXPECT_TRUE(term.isTypeNone()) << "a parameter left in " << constraint;
                }
            }
        }
        worst = std::min(worst, solver::eigen_backend::EigenBackend().checkPositivSemidefinite(sum).real().toDouble());
    }
    return worst;
}

} // namespace

// Both forms through both libraries: solved, the same objective, values for
// every parameter (the directions' read back from the kernel form's matrix)
// under which every constraint holds, and the objectives in the image form's
// places.
TEST(KernelForm, AgreesWithTheImageForm)
{
    const struct {
        const char* name;
        LMIProblem problem;
        double optimum;
        std::map<std::string, double> unique; // values the optimum fixes
    } cases[] = {
        {"directions, bounds, a gap, a free parameter in two blocks", mixedProblem(), 1.0,
         {{"p", 1.0}, {"r", 0.0}, {"t", 0.0}}},
        {"no directions, a bound block (x1 >= 1/2)", solver_test::smallProblem(x1, x2), 2.0, {{"x1", 1.0}, {"x2", 1.0}}},
        {"only directions beside the objective", directionsProblem(4, 1.0), -1.0, {{"m", -1.0}}},
        {"a feasibility problem", directionsProblem(4, 0.0), 0.0, {}},
    };
    for (const auto& c : cases) {
        const optimization::SDPAData data = solver::LMISDPTranslator().lmi2sdp(c.problem);
        const KernelForm kernel(data, KernelForm::Build::ALWAYS);
        ASSERT_TRUE(kernel.usable()) << c.name;
        for (const auto& backend : backends()) {
            const std::string where = std::string(c.name) + ", " + backend->getName();
            solver_test::StdoutCapture out;
            const auto image = backend->runSDPSolver(data);
            const auto solution = backend->runKernelSolver(data, kernel);
            EXPECT_EQ(out.text(), "") << where;
            ASSERT_EQ(image->result(), SolverResult::SOLVED) << where;
            ASSERT_EQ(solution->result(), SolverResult::SOLVED) << where;
            EXPECT_NEAR(weighted(*solution), c.optimum, 1e-5) << where;
            EXPECT_NEAR(weighted(*image), c.optimum, 1e-5) << where;
            for (const auto& [name, value] : c.unique) {
                EXPECT_NEAR(solution->value(Parameter(name, Parameter::NONE)).toScalar().toDouble(), value, 1e-4)
                    << where << ": " << name;
            }
            EXPECT_EQ(solution->values().size(), image->values().size()) << where;
            EXPECT_GT(worstViolation(c.problem, *solution), -1e-7) << where;
            EXPECT_NEAR(solution->primalObjective(), image->primalObjective(), 1e-4) << where;
            EXPECT_NEAR(solution->dualObjective(), image->dualObjective(), 1e-4) << where;
        }
    }
}

TEST(KernelForm, CountsAndRefusals)
{
    // 6 + 3 + 1 positions less the two directions, less the equalities p
    // and t are solved from; the positive parameters' sign blocks become
    // bounds, r and q one diagonal entry each.
    const KernelForm mixed(solver::LMISDPTranslator().lmi2sdp(mixedProblem()), KernelForm::Build::ALWAYS);
    EXPECT_EQ(mixed.equalities(), 6u);
    EXPECT_EQ(mixed.imageVariables(), 6u);
    EXPECT_EQ(mixed.directions(), 2u);
    ASSERT_EQ(mixed.sdp().blocks.size(), 4u);
    EXPECT_EQ(mixed.sdp().blocks.back().size, 2u);
    EXPECT_TRUE(mixed.sdp().blocks.back().diagonal);

    // A direction shared by two blocks is an ordinary free variable, solved
    // from one of the six equalities.
    const Parameter shared("shared", Parameter::NONE, 0.0);
    LMIProblem twice;
    for (int i = 0; i < 2; ++i) {
        LMIConstraint c(2, ConstraintNecessity::HARD);
        c.addTerm(Term(matrix({{1, 0}, {0, 1}})));
        c.addTerm(Term(shared, unit(2, 0, 1)));
        twice.addConstraint(c);
    }
    const KernelForm both(solver::LMISDPTranslator().lmi2sdp(twice), KernelForm::Build::ALWAYS);
    ASSERT_TRUE(both.usable());
    EXPECT_EQ(both.directions(), 0u);
    EXPECT_EQ(both.equalities(), 5u);

    // Refused: a block all of whose positions are directions', a weighted
    // variable that no equality holds (the image form is unbounded along
    // the direction that cancels it), a problem without constant and
    // objective, and an entry beyond the double range (the image form
    // answers it without a library).
    LMIConstraint covered(2, ConstraintNecessity::HARD);
    covered.addTerm(Term(matrix({{1, 0}, {0, 1}})));
    covered.addTerm(Term(s1, unit(2, 0, 0)));
    covered.addTerm(Term(s2, unit(2, 1, 1)));
    covered.addTerm(Term(t, unit(2, 0, 1)));
    const Parameter weighted("w", Parameter::NONE, 1.0);
    LMIConstraint cancelled(2, ConstraintNecessity::HARD);
    cancelled.addTerm(Term(matrix({{1, 0}, {0, 1}})));
    cancelled.addTerm(Term(s2, unit(2, 0, 1)));
    cancelled.addTerm(Term(weighted, unit(2, 0, 1)));
    LMIConstraint homogeneous(3, ConstraintNecessity::HARD);
    homogeneous.addTerm(Term(t, matrix({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}})));
    homogeneous.addTerm(Term(s1, unit(3, 0, 1)));
    LMIConstraint beyond(2, ConstraintNecessity::HARD);
    beyond.addTerm(Term(matrix({{1, 0}, {0, 1}})));
    beyond.addTerm(Term(s1, unit(2, 0, 1)));
    beyond.addTerm(Term(t, matrix({{math::power(Decimal(2), 2000), 0}, {0, 1}})));
    for (const LMIConstraint& c : {covered, cancelled, homogeneous, beyond}) {
        EXPECT_FALSE(KernelForm(solver::LMISDPTranslator().lmi2sdp(solver_test::problemOf({c})),
                                KernelForm::Build::ALWAYS)
                         .usable());
    }
    // Refused too: y1 + y2 - 1 >= 0 beside [[1, y3], [y3, 1]], whose one
    // equality solves y1 and leaves the 1 x 1 block held by none.
    const Parameter y1("y1", Parameter::NONE, 0.0);
    const Parameter y2("y2", Parameter::NONE, 0.0);
    LMIConstraint sum(1, ConstraintNecessity::HARD);
    sum.addTerm(Term(matrix({{-1}})));
    sum.addTerm(Term(y1, matrix({{1}})));
    sum.addTerm(Term(y2, matrix({{1}})));
    LMIConstraint pair(2, ConstraintNecessity::HARD);
    pair.addTerm(Term(matrix({{1, 0}, {0, 1}})));
    pair.addTerm(Term(s1, unit(2, 0, 1)));
    EXPECT_FALSE(KernelForm(solver::LMISDPTranslator().lmi2sdp(solver_test::problemOf({sum, pair})),
                            KernelForm::Build::ALWAYS)
                     .usable());
}

namespace {

// CSDP, recording the number of variables of every SDP it is given.
class Recording : public solver::csdp_backend::CSDPBackend {
public:
    mutable std::vector<unsigned> sizes;
    // When set, the first solve reports this code of CSDP's, as not solved,
    // in place of its own.
    int firstCode = -1;

protected:
    SolverResult runLibrary(const solver::sdp::RawSDP& sdp, solver::sdp::RawOutcome& outcome) const override
    {
        sizes.push_back(sdp.variables);
        const SolverResult result = CSDPBackend::runLibrary(sdp, outcome);
        if (firstCode >= 0 && sizes.size() == 1) {
            outcome.code = firstCode;
            return SolverResult::UNKNOWN;
        }
        return result;
    }
};

// The problem with -5 - m >= 0 added, which has no solution.
LMIProblem withoutSolution(LMIProblem problem)
{
    std::set<Parameter> parameters;
    problem.parameters(parameters);
    const Parameter m = *std::find_if(parameters.begin(), parameters.end(),
                                      [](const Parameter& p) { return p.name() == "m"; });
    LMIConstraint below(1, ConstraintNecessity::HARD);
    below.addTerm(Term(matrix({{-5}})));
    below.addTerm(Term(m, matrix({{-1}})));
    problem.addConstraint(below);
    return problem;
}

} // namespace

// The solve picks the kernel form when it has at most half the image form's
// variables, and the image form has at least 64: for n = 12, 78 positions
// less 66 directions and the equality m is solved from against 67
// variables; for n = 11, 10 equalities against 56 variables; 6 against 6
// for the mixed problem, and 2 against 2 without directions.
TEST(KernelForm, TheSolveTakesTheSmallerForm)
{
    EXPECT_TRUE(KernelForm::worthwhile(40, 80));
    EXPECT_FALSE(KernelForm::worthwhile(41, 80));
    EXPECT_FALSE(KernelForm::worthwhile(0, 80));
    EXPECT_FALSE(KernelForm::worthwhile(10, 63));
    const struct {
        LMIProblem problem;
        unsigned variables;
    } cases[] = {
        {directionsProblem(12, 1.0), 11},
        {directionsProblem(11, 1.0), 56},
        {mixedProblem(), 6},
        {solver_test::smallProblem(x1, x2), 2},
    };
    for (const auto& c : cases) {
        const Recording backend;
        const auto solution = backend.solve(c.problem);
        EXPECT_EQ(backend.sizes, std::vector<unsigned>{c.variables});
        EXPECT_EQ(solution->result(), SolverResult::SOLVED);
        EXPECT_GT(worstViolation(c.problem, *solution), -1e-7);
    }

    // An answer of the kernel form that is not solved gives way to the
    // image form's, unless the library proved the kernel form infeasible:
    // with -5 - m >= 0 (no bound, as its coefficient is negative) the
    // problem has no solution, and CSDP says so (code 1, primal
    // infeasible). Any other code, dual infeasibility (an unbounded
    // objective) among them, proves no such thing.
    {
        const Recording backend;
        const auto solution = backend.solve(withoutSolution(directionsProblem(12, 1.0)));
        EXPECT_EQ(backend.sizes, (std::vector<unsigned>{12}));
        EXPECT_NE(solution->result(), SolverResult::SOLVED);
        EXPECT_FALSE(solution->refinable());
    }
    for (const int code : {2, 3, 4, 5, 6, 7, 8}) {
        SCOPED_TRACE(code);
        Recording backend;
        backend.firstCode = code;
        const auto solution = backend.solve(directionsProblem(12, 1.0));
        EXPECT_EQ(backend.sizes, (std::vector<unsigned>{11, 67}));
        EXPECT_EQ(solution->result(), SolverResult::SOLVED);
        EXPECT_TRUE(solution->refinable());
    }
}


// In the image form the LMI's parameters are the dual variables: CSDP's
// proof that the dual side is infeasible ends the refinements too, for
// a - 1 >= 0 and -a - 1 >= 0, which no a meets.
TEST(KernelForm, AnImageFormProvenInfeasibleIsNotRefined)
{
    const Parameter a("a", Parameter::NONE);
    LMIProblem problem;
    for (const int sign : {1, -1}) {
        LMIConstraint c(1, ConstraintNecessity::HARD);
        c.addTerm(Term(matrix({{-1}})));
        c.addTerm(Term(a, matrix({{sign}})));
        problem.addConstraint(c);
    }
    const Recording backend;
    const auto solution = backend.solve(problem);
    EXPECT_EQ(backend.sizes, std::vector<unsigned>{1});
    EXPECT_NE(solution->result(), SolverResult::SOLVED);
    EXPECT_FALSE(solution->refinable());
}

// Above the image form's limit the image form reaches no library: a kernel
// form's answer that is not solved stands (n = 72: 2557 image variables, 72
// equalities), without refinements (which would cost as much each and end
// refused once they break the kernel form), and a problem without a smaller
// kernel form is refused.
TEST(KernelForm, TheImageFormIsNotSolvedAboveItsLimit)
{
    const Recording large;
    const auto solution = large.solve(withoutSolution(directionsProblem(72, 1.0)));
    ASSERT_EQ(large.sizes.size(), 1u);
    EXPECT_LT(large.sizes[0], 100u);
    EXPECT_NE(solution->result(), SolverResult::SOLVED);
    EXPECT_FALSE(solution->refinable());

    LMIProblem scalars;
    LMIConstraint::Expression::Terms terms;
    for (std::size_t k = 0; k <= solver::SDPSolver::maxImageVariables; ++k) {
        terms.emplace_back(Parameter("v" + std::to_string(k), Parameter::NONE), matrix({{1}}));
    }
    LMIConstraint sum(1, ConstraintNecessity::HARD);
    sum.expression(LMIConstraint::Expression(terms));
    scalars.addConstraint(sum);
    const Recording refusing;
    EXPECT_EQ(test_support::messageOf<solver::SolverException>([&]() { refusing.solve(scalars); }),
              "Refusing an SDP of 2501 variables without a smaller kernel form (limit 2500)");
    EXPECT_TRUE(refusing.sizes.empty());
}

namespace {

// A library that claims success with a primal matrix of one value
// throughout.
class Claiming : public solver::SDPSolver {
public:
    explicit Claiming(double value) : SDPSolver({}, {}), value_(value) {}

    const std::string& getName() const override
    {
        static const std::string name("claiming");
        return name;
    }

protected:
    SolverResult runLibrary(const solver::sdp::RawSDP& sdp, solver::sdp::RawOutcome& outcome) const override
    {
        for (const solver::sdp::RawBlock& block : sdp.blocks) {
            outcome.matrix.emplace_back(block.diagonal ? block.size : block.size * block.size, value_);
        }
        return SolverResult::SOLVED;
    }

    void summarise(const solver::SDPSolution&, const solver::sdp::RawOutcome*) const override {}

private:
    double value_;
};

} // namespace

// A claimed success is kept only when the equalities hold; values that are
// not finite make a failed solution of zeros.
TEST(KernelForm, AClaimedSuccessIsCheckedAgainstTheEqualities)
{
    const optimization::SDPAData data = solver::LMISDPTranslator().lmi2sdp(mixedProblem());
    const KernelForm kernel(data, KernelForm::Build::ALWAYS);
    const auto wrong = Claiming(0.0).runKernelSolver(data, kernel);
    EXPECT_EQ(wrong->result(), SolverResult::UNKNOWN);
    EXPECT_EQ(wrong->values().size(), 6u);
    const auto nan = Claiming(std::numeric_limits<double>::quiet_NaN()).runKernelSolver(data, kernel);
    EXPECT_EQ(nan->result(), SolverResult::FAILED);
    for (const auto& [parameter, value] : nan->values()) {
        EXPECT_EQ(value.toScalar(), Decimal(0)) << parameter.name();
    }
    EXPECT_EQ(nan->values().size(), 6u);
    EXPECT_THROW(Claiming(0.0).runKernelSolver(data, KernelForm(data)), utils::InternalError);
}
