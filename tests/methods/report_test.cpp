#include <gtest/gtest.h>

#include <functional>
#include <ios>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "methods/exceptions.h"
#include "methods/stability_prover.h"
#include "model/model_test_helpers.h"
#include "solver/solver_test_helpers.h"
#include "support/captured_streams.h"

namespace {

using math::Decimal;
using model_test::x;
using solver::SolverResult;
using solver_test::ConfigSetting;

// A prover whose base operations are all the report needs.
class ReportOnly : public methods::SOSStabilityProver {
public:
    ReportOnly() : methods::SOSStabilityProver(nullptr) {}
    bool checkStability(const std::shared_ptr<hsys::HSAutomaton>&) override { return false; }
};

// A problem over x with two templates, V_1*x^2 and V_2*x^2, and a solution
// of the given outcome with alpha 1/2, beta as given, gamma 1/3, and the
// functions 4*x^2 and 6*x^2.
struct Solved {
    explicit Solved(SolverResult result = SolverResult::SOLVED, const Decimal& beta = Decimal(2))
        : problem({x}),
          first(problem.generateLyapunovTemplate({x}, 2, 2, 0.0)),
          second(problem.generateLyapunovTemplate({x}, 2, 2, 0.0)),
          solution(result)
    {
        solution.setValue(problem.alpha(), Decimal(1) / Decimal(2));
        solution.setValue(problem.beta(), beta);
        solution.setValue(problem.gamma(), Decimal(1) / Decimal(3));
        solution.lf_function(first, math::Polynomial(x, 2, Decimal(4)));
        solution.lf_function(second, math::Polynomial(x, 2, Decimal(6)));
        modeA = hsys::HSMode::create("a");
        modeB = hsys::HSMode::create("b");
        templates.emplace(modeA, first);
        templates.emplace(modeB, second);
    }

    std::string solutionLine() const
    {
        std::ostringstream out;
        out << static_cast<const solver::SOSSolution&>(solution) << "\n";
        return out.str();
    }

    optimization::StabilityProblem problem;
    model::LFTemplate first;
    model::LFTemplate second;
    solver::StabilitySolution solution;
    hsys::HSModePtr modeA;
    hsys::HSModePtr modeB;
    methods::SOSStabilityProver::Templates templates;
};

std::string common(Solved& s)
{
    test_support::CapturedStreams streams;
    ReportOnly().dumpSolutionInfo(s.problem, s.solution, s.first);
    return streams.out();
}

std::string piecewise(Solved& s)
{
    test_support::CapturedStreams streams;
    ReportOnly().dumpSolutionInfo(s.problem, s.solution, s.templates);
    return streams.out();
}

TEST(Report, CommonFunctionIsNormalisedToBetaOne)
{
    Solved s;
    EXPECT_EQ(common(s), s.solutionLine() +
                             "### A solution with rate=1/6 with alpha=1/4 and beta=1 and gamma=1/6\n"
                             "### Common lyapunov function: +2*x^2\n");
    EXPECT_EQ(std::cout.flags() & std::ios::floatfield, std::ios::fmtflags());
}

TEST(Report, PiecewiseFunctionsAreReportedAsSolved)
{
    Solved s;
    EXPECT_EQ(piecewise(s), s.solutionLine() +
                                "### A solution with rate=1/6 with alpha=1/2 and beta=2 and gamma=1/3\n"
                                "### Lyapunov template for mode a: +V_1*x^2\n"
                                "### Lyapunov function for mode a: +4*x^2\n"
                                "### Lyapunov template for mode b: +V_2*x^2\n"
                                "### Lyapunov function for mode b: +6*x^2\n");
}

// With alpha or gamma fixed, the report prints what the proof demanded: the
// alpha margin, or the free Alpha where a margin of 0 left it free; the
// least fixed decrease of the flows, here with the absolute margin alone
// (no flows), then with 1/4 of the largest coefficient of each derivative
// (of -6*V_1*x^2 and of -2*V_2*x^2).
TEST(Report, FixedAlphaAndGammaAreReportedAsTheProofUsedThem)
{
    ConfigSetting<bool> freeAlpha("ConstraintGeneration", "FreeAlpha", false);
    ConfigSetting<bool> freeGamma("ConstraintGeneration", "FreeGamma", false);
    {
        ConfigSetting<double> alphaMargin("ConstraintGeneration", "FixedAlphaAbsoluteMargin", 3.0);
        ConfigSetting<double> gammaMargin("ConstraintGeneration", "FixedGammaAbsoluteMargin", 0.5);
        Solved s;
        EXPECT_NE(common(s).find("### A solution with rate=1/4 with alpha=3/2 and beta=1 and gamma=1/4\n"),
                  std::string::npos);
    }
    ConfigSetting<double> alphaMargin("ConstraintGeneration", "FixedAlphaAbsoluteMargin", 0.0);
    ConfigSetting<double> gammaMargin("ConstraintGeneration", "FixedGammaRelativeMargin", 0.25);
    Solved s;
    for (const auto& [lfTemplate, rate] : {std::make_pair(s.first, -3), std::make_pair(s.second, -1)}) {
        model::CGDynamic flow;
        flow.addDynamic(x, math::Polynomial(x, 1, Decimal(rate)));
        s.problem.addType2Constraint(lfTemplate, flow, optimization::DUMMY_REGION, {x});
    }
    EXPECT_NE(piecewise(s).find("### A solution with rate=1/4 with alpha=1/2 and beta=2 and gamma=1/2\n"),
              std::string::npos);
}

// An answer that is not good, a beta that is not strictly positive (the
// reports divide by it) and a good answer with a zero function (the second
// of the piecewise report) all end in the line that there is no proof.
TEST(Report, NoGoodSolutionOrNoPositiveBetaOrZeroFunctionIsNoProof)
{
    const struct {
        SolverResult result;
        Decimal beta;
        bool zeroFunction;
    } cases[] = {{SolverResult::INFEASIBLE, Decimal(2), false},
                 {SolverResult::UNKNOWN, Decimal(2), false},
                 {SolverResult::SOLVED, Decimal(0), false},
                 {SolverResult::SOLVED, Decimal(-1), false},
                 {SolverResult::SOLVED, Decimal(2), true}};
    for (const auto& c : cases) {
        for (const bool perMode : {false, true}) {
            Solved s(c.result, c.beta);
            if (c.zeroFunction) {
                s.solution.lf_function(perMode ? s.second : s.first, math::Polynomial());
            }
            test_support::CapturedStreams streams;
            const bool proof = perMode ? ReportOnly().dumpSolutionInfo(s.problem, s.solution, s.templates)
                                       : ReportOnly().dumpSolutionInfo(s.problem, s.solution, s.first);
            SCOPED_TRACE(streams.out());
            EXPECT_FALSE(proof);
            EXPECT_EQ(streams.out(),
                      s.solutionLine() + "### No solution has been found or the solution has been invalidated\n");
        }
    }
}

TEST(Report, MissingValueIsAnErrorAfterTheSolutionLine)
{
    const std::function<const math::Parameter&(const optimization::StabilityProblem&)> parameters[] = {
        &optimization::StabilityProblem::alpha, &optimization::StabilityProblem::beta,
        &optimization::StabilityProblem::gamma};
    const char* messages[] = {"no value for alpha in solution", "no value for beta in solution",
                              "no value for gamma in solution"};
    for (int i = 0; i < 3; ++i) {
        Solved s;
        solver::StabilitySolution without(SolverResult::SOLVED);
        for (const auto& entry : s.solution.values()) {
            if (entry.first != parameters[i](s.problem)) {
                without.setValue(entry.first, entry.second);
            }
        }
        without.lf_function(s.first, s.solution.lf_function(s.first));
        s.solution = without;
        test_support::CapturedStreams streams;
        try {
            ReportOnly().dumpSolutionInfo(s.problem, s.solution, s.first);
            ADD_FAILURE() << messages[i];
        } catch (const methods::MethodException& e) {
            EXPECT_STREQ(e.what(), messages[i]);
        }
        EXPECT_EQ(streams.out(), s.solutionLine());
    }
}

} // namespace
