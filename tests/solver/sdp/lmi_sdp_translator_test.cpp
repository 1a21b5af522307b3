// The translation of LMI problems into SDP data, compared entry by entry in
// the SDPA text form (matrix, block, row, column, exact value).
#include <gtest/gtest.h>

#include "optimization/lmi_problem.h"
#include "optimization/sdpa_data.h"
#include "solver/sdp/lmi_sdp_translator.h"
#include "solver/base/solver_exception.h"
#include "support/error_message.h"
#include "solver_test_helpers.h"

using math::Decimal;
using math::Parameter;
using optimization::ConstraintNecessity;
using optimization::LMIConstraint;
using optimization::LMIProblem;
using solver_test::matrix;

namespace {

typedef LMIConstraint::Term Term;

// Builds a hard constraint from two separate lists: `terms` go into the expression, `gap` into the
// gap part, which stays empty when the argument is left out.
LMIConstraint constraint(unsigned dimension, const std::vector<Term>& terms, const std::vector<Term>& gap = {})
{
    LMIConstraint c(dimension, ConstraintNecessity::HARD);
    for (const Term& t : terms) {
        c.addTerm(t);
    }
    for (const Term& t : gap) {
        c.addGapTerm(t);
    }
    return c;
}

// Runs the whole translation and renders the result as one string, so a stray zero entry, another
// entry order or a rounded value makes a comparison fail.
std::string sdpaText(const LMIProblem& problem)
{
    return solver_test::text(solver::LMISDPTranslator().lmi2sdp(problem));
}

// The three kinds of sign with distinct weights, so the weight line of the text shows which
// variable stands where: 3 for p, 0 for q, 0.5 for r.
const Parameter p("p", Parameter::NONE, 3.0);
const Parameter q("q", Parameter::STRICTLY_POSITIVE, 0.0);
const Parameter r("r", Parameter::POSITIVE, 0.5);

} // namespace

TEST(LMISDPTranslator, TranslatesEntryByEntry)
{
    struct Case {
        const char* name;
        std::vector<LMIConstraint> constraints;
        // Line by line: the number of variables, the number of blocks, the block sizes (negative
        // for a diagonal block), the weights, then the entries. Matrix 0 is the constant with its
        // sign turned, matrix k the coefficients of variable k.
        std::string text;
    };
    // Divided as Decimals, not doubles, since the expected text holds the exact fraction 1/2.
    const Decimal half = Decimal(1) / Decimal(2);
    // In the gap case p's coefficients add up to [[1, 1], [1, 1]] + [[0, -1], [-1, 0]], the
    // identity: no entry is left at (1, 2), so the block counts as diagonal (-2). The gap's
    // constant 1/2 appears as -1/2, and the second block, of size 1, is the sign block of r.
    const std::vector<Case> cases = {
        {"p - 1 >= 0 with weight 3: diagonal block, constant negated",
         {constraint(1, {Term(p, matrix({{1}})), Term(matrix({{-1}}))})},
         "1\n1\n-1\n3\n0 1 1 1 1\n1 1 1 1 1"},
        {"strictly positive q: sign block with the margin; positive r: sign block alone",
         {constraint(1, {Term(q, matrix({{2}})), Term(r, matrix({{1}}))})},
         // the margin 1e-09 is the exact value of the double
         "2\n3\n-1 -1 -1\n0 0.5\n0 2 1 1 4835703278458517/4835703278458516698824704\n1 1 1 1 2\n1 2 1 1 1\n2 1 1 1 1\n2 3 1 1 1"},
        {"off-diagonal coefficients once, upper triangle; the block is not diagonal",
         {constraint(2, {Term(p, matrix({{1, half}, {half, 0}})), Term(matrix({{0, -1}, {-1, 4}}))})},
         "1\n1\n2\n3\n0 1 1 2 1\n0 1 2 2 -4\n1 1 1 1 1\n1 1 1 2 1/2"},
        {"a parameter in two constraints: one variable, entries only where it occurs",
         {constraint(1, {Term(p, matrix({{1}}))}), constraint(1, {Term(matrix({{1}}))}),
          constraint(1, {Term(p, matrix({{-1}})), Term(matrix({{2}}))})},
         "1\n3\n-1 -1 -1\n3\n0 2 1 1 -1\n0 3 1 1 -2\n1 1 1 1 1\n1 3 1 1 -1"},
        {"the gap adds to the expression; coefficients that cancel leave no entry",
         {constraint(2, {Term(p, matrix({{1, 1}, {1, 1}})), Term(r, matrix({{1, 0}, {0, 0}}))},
                     {Term(p, matrix({{0, -1}, {-1, 0}})), Term(matrix({{half, 0}, {0, 0}}))})},
         "2\n2\n-2 -1\n3 0.5\n0 1 1 1 -1/2\n1 1 1 1 1\n1 1 2 2 1\n2 1 1 1 1\n2 2 1 1 1"},
        {"no constraints: no variables, no blocks", {}, "0\n0\n\n\n"},
    };
    // Constraints are added in the order listed, which is the order the expected block numbers
    // follow.
    for (const Case& c : cases) {
        LMIProblem problem;
        for (const LMIConstraint& constraint : c.constraints) {
            problem.addConstraint(constraint);
        }
        EXPECT_EQ(sdpaText(problem), c.text) << c.name;
    }
}

TEST(LMISDPTranslator, VariablesInOrderOfFirstOccurrenceWithTheirNames)
{
    LMIProblem problem;
    // r is given before p on purpose, and q only in the gap, so the order of the names differs
    // from the order written here.
    problem.addConstraint(constraint(1, {Term(r, matrix({{1}})), Term(p, matrix({{1}}))}, {Term(q, matrix({{1}}))}));
    // A second occurrence of p must not add a fourth variable.
    problem.addConstraint(constraint(1, {Term(p, matrix({{2}}))}));
    const optimization::SDPAData data = solver::LMISDPTranslator().lmi2sdp(problem);
    std::vector<std::string> names;
    for (const optimization::VarInfo& v : data.variables()) {
        names.push_back(v.name());
    }
    // Terms are held in the expression's normal form (by parameter); the
    // gap's terms come after the expression's.
    EXPECT_EQ(names, (std::vector<std::string>{"p_row0_col0", "r_row0_col0", "q_row0_col0"}));
}

TEST(LMISDPTranslator, RefusesMoreVariablesThanTheLibrariesCanHold)
{
    // One variable too many, spread over two constraints: the limit is on
    // the whole SDP.
    const std::size_t half = solver::LMISDPTranslator::maxVariables / 2;
    LMIProblem problem;
    for (std::size_t part = 0; part < 2; ++part) {
        LMIConstraint::Expression::Terms terms;
        // With the limit of 20000 this makes 10000 and 10001 variables: neither constraint exceeds
        // it alone, only their sum of 20001 does.
        const std::size_t count = part == 0 ? half : half + 1;
        for (std::size_t k = 0; k < count; ++k) {
            // The part number in the name keeps the parameters of the two constraints distinct; a
            // shared name would risk counting as one variable and leave the total under the limit.
            terms.emplace_back(Parameter("v" + std::to_string(part) + "_" + std::to_string(k), Parameter::NONE),
                               matrix({{1}}));
        }
        LMIConstraint c(1, ConstraintNecessity::HARD);
        c.expression(LMIConstraint::Expression(terms));
        problem.addConstraint(c);
    }
    // The expected message spells out both numbers, so it has to change along with maxVariables.
    EXPECT_EQ(test_support::messageOf<solver::SolverException>(
                  [&]() { solver::LMISDPTranslator().lmi2sdp(problem); }),
              "Refusing an SDP of 20001 variables (limit 20000)");
}
