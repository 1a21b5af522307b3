/*
 * Checks a validator that accepts a constraint on a certificate made for given parameter values
 * and otherwise turns to a second validator, if it has one. The first test hands it a counting
 * validator and reads from the count whether the certificate was enough. The second gives it none,
 * so only exact comparison of constants with 0 is left to prove anything.
 */
#include "solver/validation/exact_sos_validator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "solver/sos/sos_counter_example.h"
#include "sos_test_helpers.h"

namespace {

using namespace sos_test;
using solver::SATResult;
using solver::SOSCounterExample;
using solver::SOSSolution;

const Parameter a("a", Parameter::NONE);

typedef std::vector<std::shared_ptr<SOSCounterExample>> Findings;

// Counts the constraints handed to it and finds nothing.
class CountingValidator : public solver::SOSValidator {
public:
    const std::string& name() const override
    {
        static const std::string text("Counting");
        return text;
    }
    using solver::SOSValidator::validate;
    // Leaves the findings untouched, so an empty list does not tell who decided; only the count
    // shows that the call came here.
    void validate(const System&, const Constraint&, const SOSSolution&, Findings&) const override { ++calls; }
    mutable int calls = 0;
};

// x^2 + a >= 0.
Constraint xSquaredPlusA()
{
    return constraint(plain(pow(sx(), 2)) + times(num(1), a));
}

TEST(ExactSOSValidator, ACertificateProvesAtTheValuesItWasMadeFor)
{
    const auto smt = std::make_shared<CountingValidator>();
    const auto validator = std::make_shared<solver::ExactSOSValidator>(smt);
    System system;
    system.addConstraint(xSquaredPlusA());
    SOSSolution solution(solver::SolverResult::SOLVED);
    solution.setValue(a, Decimal(1));
    // Certified while a is 1. Changing a to 2 below leaves the certificate in place but makes it
    // count for nothing, and the count goes from 0 to 1.
    solution.certify(xSquaredPlusA());
    Findings out;
    validator->validate(system, solution, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(smt->calls, 0);
    // Another value is not what was proven: the SMT check decides.
    solution.setValue(a, Decimal(2));
    validator->validate(system, solution, out);
    EXPECT_EQ(smt->calls, 1);
}

TEST(ExactSOSValidator, WithoutTheSMTCheckOnlyCertificatesAndConstantsProve)
{
    const auto validator = std::make_shared<solver::ExactSOSValidator>(nullptr);
    const struct {
        ParamPolynomial expression;
        double a;
        bool finding;
        // Compared only where a finding is expected.
        SATResult result;
    } cases[] = {
        // Not constant and not certified: undecided, never proven.
        {plain(pow(sx(), 2)) + times(num(1), a), 1.0, true, SATResult::MAYBE_SAT},
        // Constants compare with 0 exactly.
        {times(num(1), a), 0.0, false, SATResult::SAT},
        {times(num(1), a), -1e-30, true, SATResult::SAT},
        {times(num(1), a), 1e-30, false, SATResult::SAT},
    };
    for (const auto& c : cases) {
        System system;
        system.addConstraint(constraint(c.expression));
        SOSSolution solution(solver::SolverResult::SOLVED);
        solution.setValue(a, Decimal(c.a));
        Findings out;
        validator->validate(system, solution, out);
        // An assertion, not an expectation, since out[0] is read next; the value of a tells which
        // row failed.
        ASSERT_EQ(out.size(), c.finding ? 1u : 0u) << c.a;
        if (c.finding) {
            EXPECT_EQ(out[0]->result(), c.result);
            EXPECT_EQ(out[0]->validatorName(), "Exact Validator");
        }
    }
}

} // namespace
