// The factory on top of the chain: each level as the configuration names
// it, and the validators and optimizers it hands each level.
#include "solver/solver_factory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "config/config.h"
#include "solver/base/solver_exception.h"
#include "solver/checks/eigenvalue_solver.h"
#include "solver/lmi/lmi_dimension_reduzer.h"
#include "solver/lmi/lmi_zero_detector.h"
#include "solver/sdp/sdp_solver.h"
#include "solver/sos/sos_lmi_solver.h"
#include "solver/stability/stability_problem_solver.h"
#include "solver_test_helpers.h"
#include "support/error_message.h"
#include "utils/exception.h"

namespace solver_factory_test {

using solver::SolverFactory;
using solver_test::ConfigSetting;
using test_support::messageOf;

// The solver is created before the local setting is destroyed, so the backend is chosen under the
// value of which while the caller gets its solver with the old configuration already restored. If
// creation throws, unwinding restores it just the same.
std::shared_ptr<solver::EigenvalueSolver> eigenvalueBackend(config::EigenvalueBackend which)
{
    ConfigSetting<config::EigenvalueBackend> setting("SolverEngine", "EigenvalueBackend", which);
    return SolverFactory::newEigenvalueSolver();
}

template<class Items>
std::vector<std::string> namesOf(const Items& items)
{
    std::vector<std::string> names;
    for (const auto& item : items) {
        names.push_back(item->name());
    }
    return names;
}

// Needs items that point to polymorphic objects: typeid of the dereferenced object then gives its
// dynamic type, where typeid of the pointer would give the same text for every item. The texts
// depend on the compiler, so compare them only with other typeid names.
template<class Items>
std::vector<std::string> typesOf(const Items& items)
{
    std::vector<std::string> types;
    for (const auto& item : items) {
        const auto& object = *item;
        types.push_back(typeid(object).name());
    }
    return types;
}

TEST(SolverFactory, BuildsTheConfiguredBackend)
{
    // No setting is active here, so these two lines expect CSDP from the configuration as the test
    // finds it. The LMI solver follows the same SDPSolver key, as the SDPA block below shows.
    EXPECT_EQ(SolverFactory::newSDPSolver()->getName(), "CSDP");
    EXPECT_EQ(SolverFactory::newLMISolver()->getName(), "CSDP");
    {
        // The inner scope ends this setting before the next block saves the value it will restore.
        ConfigSetting<config::SDPSolver> engine("SolverEngine", "SDPSolver", config::SDPSolver::SDPA);
        EXPECT_EQ(SolverFactory::newSDPSolver()->getName(), "SDPA");
        EXPECT_EQ(SolverFactory::newLMISolver()->getName(), "SDPA");
    }
    {
        // The value 7 is expected to match no backend, and the factory has to throw rather than
        // fall back to one.
        ConfigSetting<config::SDPSolver> engine("SolverEngine", "SDPSolver", static_cast<config::SDPSolver>(7));
        EXPECT_THROW(SolverFactory::newSDPSolver(), solver::SolverException);
    }
    EXPECT_THROW(SolverFactory::newLPSolver(), utils::NotYetImplementedException);
    const auto all = SolverFactory::sdpSolvers();
    // The list holds both backends although the configuration names one, and their order is part
    // of the expectation.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all.front()->getName(), "CSDP");
    EXPECT_EQ(all.back()->getName(), "SDPA");
}

TEST(SolverFactory, EigenvalueBackends)
{
    EXPECT_EQ("JAMA_TNT", SolverFactory::newEigenvalueSolver()->getName());
    EXPECT_EQ("EIGEN", eigenvalueBackend(config::EigenvalueBackend::EIGEN)->getName());
    // Comparing shared pointers compares addresses. Both temporaries live to the end of the
    // statement, so a fresh solver cannot reuse the address of the first, and the inequality
    // proves that two calls make two objects.
    EXPECT_NE(eigenvalueBackend(config::EigenvalueBackend::EIGEN), eigenvalueBackend(config::EigenvalueBackend::EIGEN));
    EXPECT_EQ("No such backend.", messageOf<solver::SolverException>([] {
                  eigenvalueBackend(static_cast<config::EigenvalueBackend>(2));
              }));

    const auto all = SolverFactory::eigenvalueSolvers();
    ASSERT_EQ(2u, all.size());
    EXPECT_EQ("EIGEN", all.front()->getName());
    EXPECT_EQ("JAMA_TNT", all.back()->getName());
    // Unlike newEigenvalueSolver, the list hands out the same object on each of the two calls; all
    // still holds the first one during the comparison.
    EXPECT_EQ(all.front(), SolverFactory::eigenvalueSolvers().front());
}

TEST(SolverFactory, BuildsTheSOSSolverTheConfigurationNames)
{
    EXPECT_NE(std::dynamic_pointer_cast<solver::SOSLMISolver>(SolverFactory::newSOSSolver()), nullptr);
    EXPECT_NE(SolverFactory::newStabilityProblemSolver(), nullptr);
    // Stays in force to the end of the test, so the checks that need a valid SOSSolver value come
    // before it.
    ConfigSetting<config::SOSSolver> unknown("SolverEngine", "SOSSolver", static_cast<config::SOSSolver>(3));
    EXPECT_EQ(messageOf<solver::SolverException>([]() { SolverFactory::newSOSSolver(); }), "No such solver");
}

// Each list by the keys of its level's section: a switch of the whole group
// silences the switches of its members.
TEST(SolverFactory, HandsEachLevelTheCheckersAndOptimizersItsSectionEnables)
{
    const std::string zero = typeid(solver::LMIZeroDetector).name();
    const std::string reduce = typeid(solver::LMIDimensionReduzer).name();
    const std::string parameters = "Simple Parameter Validator";
    const std::string eigenvalues = "Eigenvalue Validator";
    // Here first and second are the member switches, and the expected lists are in the order the
    // factory returns. Row {true, false, true} turns zero detection off and reduction on, which
    // leaves {reduce}, and likewise {eigenvalues}. The last row has both members on under a
    // disabled group and expects nothing.
    const struct {
        bool group, first, second;
        std::vector<std::string> optimizers, validators;
    } cases[] = {
        {true, true, true, {zero, reduce}, {parameters, eigenvalues}},
        {true, false, true, {reduce}, {eigenvalues}},
        {true, true, false, {zero}, {parameters}},
        {false, true, true, {}, {}},
    };
    for (const auto& c : cases) {
        // One row drives both lists: group, first and second each set one optimizer key and one
        // validator key. The six settings end with each pass, so no row sees the switches of the
        // one before.
        ConfigSetting<bool> optimize("LMISolver", "OptimizeProblem", c.group);
        ConfigSetting<bool> zeroDetection("LMISolver", "EnableZeroDetection", c.first);
        ConfigSetting<bool> reduction("LMISolver", "EnableDimensionReduction", c.second);
        ConfigSetting<bool> validate("LMISolver", "ValidateSolution", c.group);
        ConfigSetting<bool> parameterCheck("LMISolver", "EnableParameterValidator", c.first);
        ConfigSetting<bool> eigenvalueCheck("LMISolver", "EnableEigenvalueValidator", c.second);
        // The streamed flags name the failing row, for example 101 for the second one.
        EXPECT_EQ(typesOf(SolverFactory::lmiOptimizers()), c.optimizers) << c.group << c.first << c.second;
        EXPECT_EQ(namesOf(SolverFactory::lmiValidators()), c.validators) << c.group << c.first << c.second;
    }
    // The exact check never goes without the parameter signs, with or
    // without Z3 behind it.
    for (const bool z3 : {true, false}) {
        ConfigSetting<bool> smt("SOSSolver", "EnableZ3Validator", z3);
        // ValidateSolution of this section is not set yet, so the full list also relies on that
        // switch being on in the configuration as found.
        EXPECT_EQ(namesOf(SolverFactory::sosValidators()),
                  (std::vector<std::string>{parameters, "Exact Validator"}));
    }
    // The group switch empties the SOS list too. It comes last because it holds until the end of
    // the test.
    ConfigSetting<bool> validate("SOSSolver", "ValidateSolution", false);
    EXPECT_TRUE(SolverFactory::sosValidators().empty());
}

} // namespace solver_factory_test
