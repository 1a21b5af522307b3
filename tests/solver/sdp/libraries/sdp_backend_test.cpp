// The two SDP backends on LMI problems: agreeing answers, the mapping of the
// libraries' codes, the configured choice, the summaries, and the cases no
// library may see (degenerate or non-finite data), all with standard output
// left empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "config/config.h"
#include "optimization/lmi_problem.h"
#include "optimization/sdpa_data.h"
#include "solver/sdp/libraries/csdp_backend.h"
#include "solver/sdp/lmi_sdp_translator.h"
#include "solver/sdp/libraries/sdpa_backend.h"
#include "solver/sdp/libraries/sdpa_library.h"
#include "solver/base/solver_exception.h"
#include "solver/solver_factory.h"
#include "solver_test_helpers.h"
#include "stdout_capture.h"
#include "utils/exception.h"

using math::Decimal;
using math::Parameter;
using optimization::ConstraintNecessity;
using optimization::LMIConstraint;
using optimization::LMIProblem;
using solver::SolverResult;
using solver_test::matrix;
using solver_test::text;

namespace {

typedef LMIConstraint::Term Term;
typedef std::shared_ptr<solver::SDPSolver> Backend;

const Parameter x1("x1", Parameter::NONE, 1.0);
const Parameter x2("x2", Parameter::NONE, 1.0);

LMIProblem smallProblem()
{
    return solver_test::smallProblem(x1, x2);
}

// As the chain builds them, with the configured optimizers and validators.
std::vector<Backend> backends()
{
    const auto all = solver::SolverFactory::sdpSolvers();
    return {all.begin(), all.end()};
}

double scalar(const solver::LMISolution& solution, const Parameter& p)
{
    return solution.value(p).toScalar().toDouble();
}

} // namespace

TEST(SDPBackends, SolveTheSmallProblemAlikeAndQuietly)
{
    for (const Backend& backend : backends()) {
        solver_test::StdoutCapture out;
        const std::shared_ptr<solver::SDPSolution> solution = backend->solve(smallProblem());
        EXPECT_EQ(out.text(), "") << backend->getName();
        EXPECT_EQ(solution->result(), SolverResult::SOLVED) << backend->getName();
        EXPECT_NEAR(scalar(*solution, x1), 1.0, 1e-5) << backend->getName();
        EXPECT_NEAR(scalar(*solution, x2), 1.0, 1e-5) << backend->getName();
    }
}

TEST(SDPBackends, LoopAcceptsTheSmallProblemThroughEitherBackend)
{
    for (const Backend& backend : backends()) {
        const std::shared_ptr<solver::LMISolver> lmi = backend;
        solver_test::StdoutCapture out;
        const std::shared_ptr<solver::LMISolution> solution = lmi->solve(smallProblem());
        EXPECT_EQ(out.text(), "") << backend->getName();
        EXPECT_TRUE(solution->isGood()) << backend->getName() << ": " << text(*solution);
        EXPECT_EQ(solution->status(), solver::SolutionStatus::ACCEPTED) << backend->getName();
    }
}

TEST(SDPBackends, CSDPCodesMapToResults)
{
    using solver::csdp_backend::CSDPReturnCode;
    using solver::csdp_backend::resultOf;
    const struct {
        int code;
        const char* name;
        SolverResult result;
    } table[] = {
        {0, "FULL_SUCCESS", SolverResult::SOLVED},
        {1, "SUCCESS_WITH_PRIMAL_INFEASIBLE", SolverResult::UNKNOWN},
        {2, "SUCCESS_WITH_DUAL_INFEASIBLE", SolverResult::UNKNOWN},
        {3, "PARTIAL_SUCCESS", SolverResult::SOLVED},
        {4, "FAILED_WITH_MAXIMUM_ITERATION_REACHED", SolverResult::UNKNOWN},
        {5, "FAILED_WITH_STUCK_AT_PRIMAL_FEASIBILITY", SolverResult::UNKNOWN},
        {6, "FAILED_WITH_STUCK_AT_DUAL_FEASIBILITY", SolverResult::UNKNOWN},
        {7, "FAILED_WITH_LACK_OF_PROGRESS", SolverResult::FAILED},
        {8, "FAILED_WITH_X_Z_O_SINGULAR", SolverResult::FAILED},
        {9, "FAILED_DETECTED_NAN_OR_INF", SolverResult::FAILED},
    };
    for (const auto& row : table) {
        const CSDPReturnCode code = static_cast<CSDPReturnCode>(row.code);
        EXPECT_EQ(text(code), row.name);
        EXPECT_EQ(resultOf(code, 0.0), row.result) << row.name;
    }
    // A success counts only with a small infeasibility measure.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (CSDPReturnCode code : {CSDPReturnCode::FULL_SUCCESS, CSDPReturnCode::PARTIAL_SUCCESS}) {
        EXPECT_EQ(resultOf(code, 0.99e-4), SolverResult::SOLVED);
        EXPECT_EQ(resultOf(code, 1e-4), SolverResult::UNKNOWN);
        EXPECT_EQ(resultOf(code, nan), SolverResult::UNKNOWN);
    }
    EXPECT_EQ(resultOf(static_cast<CSDPReturnCode>(10), 0.0), SolverResult::FAILED);
    EXPECT_THROW(text(static_cast<CSDPReturnCode>(10)), utils::InternalError);
}

TEST(SDPBackends, SDPAPhasesMapToResults)
{
    const SolverResult expected[] = {SolverResult::UNKNOWN, SolverResult::UNKNOWN, SolverResult::UNKNOWN,
                                     SolverResult::SOLVED,  SolverResult::INFEASIBLE, SolverResult::UNKNOWN,
                                     SolverResult::UNKNOWN, SolverResult::SOLVED,  SolverResult::UNKNOWN,
                                     SolverResult::UNKNOWN};
    for (int phase = 0; phase <= 9; ++phase) {
        EXPECT_EQ(solver::sdpa_backend::resultOf(phase), expected[phase]) << phase;
    }
    try {
        solver::sdpa_backend::resultOf(10);
        ADD_FAILURE() << "phase 10 accepted";
    } catch (const utils::InternalError& e) {
        EXPECT_STREQ(e.what(), "got non-standard return code from SDPA");
    }
}

// An optimum reported as such encloses the least objective between the
// library's two objectives (min x1 + x2 over x1 x2 >= 1, x1 >= 1/2: 2), in
// whichever order the library gives them and in both forms of the problem.
TEST(SDPBackends, AnOptimumEnclosesTheLeastObjective)
{
    for (const Backend& backend : backends()) {
        const auto image = backend->runSDPSolver(backend->toSDPA(smallProblem()));
        const auto solved = backend->solve(smallProblem());
        for (const auto& solution : {image, solved}) {
            SCOPED_TRACE(backend->getName() + " " + text(*solution));
            ASSERT_TRUE(solution->isOptimal());
            const double margin = solution->optimumMargin();
            EXPECT_GT(margin, 0.0);
            EXPECT_LT(margin, 1e-6);
            const double low = std::min(solution->primalObjective(), solution->dualObjective());
            const double high = std::max(solution->primalObjective(), solution->dualObjective());
            EXPECT_LE(low - margin, 2.0);
            EXPECT_GE(high + margin, 2.0);
            EXPECT_NEAR(low, 2.0, 1e-5);
        }
    }
}

namespace {

// A backend whose library ends with the given code instead of its own.
template <class Base>
struct EndsWith : Base {
    explicit EndsWith(int code) : code(code) {}
    SolverResult runLibrary(const solver::sdp::RawSDP& sdp, solver::sdp::RawOutcome& outcome) const override
    {
        const SolverResult result = Base::runLibrary(sdp, outcome);
        outcome.code = code;
        return result;
    }
    int code;
};

} // namespace

// The libraries' optimum counts as one to the accuracy they report it with:
// CSDP's partial success to a thousand times its tolerances, SDPA's
// feasible pair whose gap it did not close not at all.
TEST(SDPBackends, AnOptimumCountsToTheAccuracyTheLibraryReports)
{
    using solver::csdp_backend::CSDPBackend;
    using solver::csdp_backend::CSDPReturnCode;
    using solver::sdpa_backend::SDPABackend;
    const double NONE = std::numeric_limits<double>::quiet_NaN();
    const struct {
        std::shared_ptr<solver::SDPSolver> backend;
        const char* what;
        double tolerance;
    } table[] = {
        {std::make_shared<EndsWith<CSDPBackend>>(static_cast<int>(CSDPReturnCode::FULL_SUCCESS)), "full success",
         1e-8},
        {std::make_shared<EndsWith<CSDPBackend>>(static_cast<int>(CSDPReturnCode::PARTIAL_SUCCESS)),
         "partial success", 1e-5},
        {std::make_shared<EndsWith<CSDPBackend>>(
             static_cast<int>(CSDPReturnCode::FAILED_WITH_MAXIMUM_ITERATION_REACHED)),
         "maximum iterations", NONE},
        {std::make_shared<EndsWith<SDPABackend>>(solver::sdpa_backend::pdOPT), "pdOPT", 1e-7},
        {std::make_shared<EndsWith<SDPABackend>>(solver::sdpa_backend::pdFEAS), "pdFEAS", NONE},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        const auto solution = row.backend->runSDPSolver(row.backend->toSDPA(smallProblem()));
        EXPECT_EQ(solution->isOptimal(), !std::isnan(row.tolerance));
        if (solution->isOptimal()) {
            const double size = 1.0 + std::fabs(solution->primalObjective()) + std::fabs(solution->dualObjective());
            EXPECT_NEAR(solution->optimumMargin() / size, row.tolerance, row.tolerance * 1e-9);
        }
    }
}

TEST(SDPBackends, InfeasibleProblemIsNeverGood)
{
    // [[p, 1], [1, -p]] has determinant -p^2 - 1 < 0 for every p.
    const Parameter p("p", Parameter::NONE, 0.0);
    LMIConstraint c(2, ConstraintNecessity::HARD);
    c.addTerm(Term(p, matrix({{1, 0}, {0, -1}})));
    c.addTerm(Term(matrix({{0, 1}, {1, 0}})));
    LMIProblem problem;
    problem.addConstraint(c);
    for (const Backend& backend : backends()) {
        const std::shared_ptr<solver::LMISolver> lmi = backend;
        solver_test::StdoutCapture out;
        EXPECT_FALSE(lmi->solve(problem)->isGood()) << backend->getName();
        EXPECT_EQ(out.text(), "") << backend->getName();
    }
}

// Data that no library may see is answered by the backend itself.
TEST(SDPBackends, DegenerateAndNonFiniteDataNeverReachALibrary)
{
    const Parameter p("p", Parameter::NONE, 1.0);
    const Parameter q("q", Parameter::NONE, 1.0);
    const Parameter w("w", Parameter::NONE, std::numeric_limits<double>::quiet_NaN());

    // p only in the expression, cancelled by its gap: a variable without
    // entries.
    LMIConstraint cancelled(1, ConstraintNecessity::HARD);
    cancelled.addTerm(Term(p, matrix({{1}})));
    cancelled.addGapTerm(Term(p, matrix({{-1}})));
    LMIConstraint qAtLeastOne(1, ConstraintNecessity::HARD);
    qAtLeastOne.addTerm(Term(q, matrix({{1}})));
    qAtLeastOne.addTerm(Term(matrix({{-1}})));
    LMIConstraint constant(1, ConstraintNecessity::HARD);
    constant.addTerm(Term(matrix({{1}})));
    LMIConstraint nanWeight(1, ConstraintNecessity::HARD);
    nanWeight.addTerm(Term(w, matrix({{1}})));
    LMIConstraint huge(1, ConstraintNecessity::HARD);
    huge.addTerm(Term(q, matrix({{math::power(Decimal(2), 2000)}})));

    struct Case {
        const char* name;
        std::vector<LMIConstraint> constraints;
        SolverResult result;
        std::string values; // parameter=value pairs
    };
    const std::vector<Case> cases = {
        {"no constraints", {}, SolverResult::UNKNOWN, ""},
        {"only constants: no variables", {constant}, SolverResult::UNKNOWN, ""},
        {"only a variable without entries", {cancelled, constant}, SolverResult::UNKNOWN, "p=0 "},
        {"a variable without entries beside a solvable one", {cancelled, qAtLeastOne}, SolverResult::SOLVED,
         "p=0 q=1 "},
        {"a weight that is not a number", {nanWeight, qAtLeastOne}, SolverResult::FAILED, "q=0 w=0 "},
        {"an entry beyond the double range", {huge, qAtLeastOne}, SolverResult::FAILED, "q=0 "},
    };
    for (const Case& c : cases) {
        LMIProblem problem;
        for (const LMIConstraint& constraint : c.constraints) {
            problem.addConstraint(constraint);
        }
        for (const Backend& backend : backends()) {
            solver_test::StdoutCapture out;
            const std::shared_ptr<solver::SDPSolution> solution = backend->solve(problem);
            EXPECT_EQ(out.text(), "") << c.name << ", " << backend->getName();
            EXPECT_EQ(solution->result(), c.result) << c.name << ", " << backend->getName();
            std::string values;
            for (const auto& value : solution->values()) {
                values += value.first.name() + "=" + text(std::round(value.second.toScalar().toDouble() * 1e4) / 1e4) + " ";
            }
            EXPECT_EQ(values, c.values) << c.name << ", " << backend->getName();
        }
    }
}

TEST(SDPBackends, DataWithoutBlocksIsUnknownWithoutValues)
{
    optimization::SDPAData data;
    data.addVariable(optimization::VarInfo(x1, 0, 0));
    data.no_of_matrices(1);
    for (const Backend& backend : backends()) {
        const std::shared_ptr<solver::SDPSolution> solution = backend->runSDPSolver(data);
        EXPECT_EQ(solution->result(), SolverResult::UNKNOWN) << backend->getName();
        EXPECT_TRUE(solution->values().empty()) << backend->getName();
    }
}

namespace {

// The protected step that turns library values into a solution.
struct Exposed : solver::csdp_backend::CSDPBackend {
    using SDPSolver::solutionOf;
};

} // namespace

TEST(SDPBackends, NonFiniteLibraryValuesMakeAFailedSolutionOfZeros)
{
    const optimization::SDPAData data = solver::LMISDPTranslator().lmi2sdp(smallProblem());
    const solver::sdp::Prepared prepared = solver::sdp::prepare(data);
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        const auto solution = Exposed::solutionOf(data, prepared, SolverResult::SOLVED, 1.0, 2.0, {1.0, bad});
        EXPECT_EQ(solution->result(), SolverResult::FAILED);
        EXPECT_EQ(solution->value(x1).toScalar(), Decimal(0));
        EXPECT_EQ(solution->value(x2).toScalar(), Decimal(0));
    }
}

TEST(SDPBackends, SummariesGoToStandardError)
{
    solver_test::ConfigSetting<bool> csdpSummary("CSDP", "Summary", true);
    solver_test::ConfigSetting<bool> sdpaSummary("SDPA", "Summary", true);
    solver_test::StdoutCapture out;
    testing::internal::CaptureStderr();
    solver::csdp_backend::CSDPBackend().solve(smallProblem());
    const std::string csdp = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    solver::sdpa_backend::SDPABackend().solve(smallProblem());
    const std::string sdpa = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.text(), "");
    EXPECT_NE(csdp.find("[ II ] CSDP Result: FULL_SUCCESS\n"), std::string::npos) << csdp;
    EXPECT_NE(sdpa.find("SDPSolution( Problem is solved. (unchecked); Primal obj. "), std::string::npos) << sdpa;
    EXPECT_NE(sdpa.find("x1:="), std::string::npos) << sdpa;
}
