/*
 * Covers matrix inequalities whose entries depend linearly on parameters, first as single
 * constraints and then collected in a problem. A constraint has a fixed dimension that each added
 * or assigned term must match, and a refused change leaves it as it was. A problem keeps its
 * constraints in the order given and, when printed as text, appends sign conditions and an
 * objective derived from the parameters. The shared sample constraint is built anew on each call,
 * so tests can also use it as the expected value.
 */
#include "optimization/lmi_problem.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "math/exact_test_helpers.h"
#include "math/math_exception.h"
#include "support/error_message.h"

namespace {

using exact_test::make;
using exact_test::Matrix;
using math::Parameter;
using math_test::latex;
using math_test::text;
using optimization::ConstraintNecessity;
using optimization::LMIConstraint;
using optimization::LMIProblem;
using test_support::messageOf;
typedef LMIConstraint::Term Term;
typedef LMIConstraint::Expression Expression;
typedef std::map<Parameter, Matrix> Values;

const Parameter p("p", Parameter::POSITIVE);
// The third argument returns as a coefficient of the printed objective, 0.5*q here and -2*r below,
// while p has none and does not appear there. The second argument decides the printed sign
// condition: p >= 0, q > 0 and nothing for r.
const Parameter q("q", Parameter::STRICTLY_POSITIVE, 0.5);
const Parameter r("r", Parameter::NONE, -2.0);

const Matrix identity = make({{1, 0}, {0, 1}});
const Matrix swap = make({{0, 1}, {1, 0}});

// p*I + q*S + [1 0; 0 0] >= 0, of dimension 2.
LMIConstraint sample(ConstraintNecessity necessity = ConstraintNecessity::SOFT)
{
    // The constant term is added last but printed first, so the expected texts begin with [1, 0;
    // 0, 0].
    LMIConstraint c(2, necessity);
    c.addTerm(Term(p, identity));
    c.addTerm(Term(q, swap));
    c.addTerm(Term(make({{1, 0}, {0, 0}})));
    return c;
}

TEST(LMIConstraintTest, NewConstraintIsZeroOfItsDimension)
{
    const LMIConstraint c(3, ConstraintNecessity::HARD);
    EXPECT_EQ(3u, c.dimension());
    EXPECT_TRUE(c.expression().isZero());
    EXPECT_TRUE(c.gap().isZero());
    EXPECT_TRUE(c.isHard());
    // A zero expression still prints as a full matrix, which keeps the dimension visible.
    EXPECT_EQ("[0, 0, 0; 0, 0, 0; 0, 0, 0] >= 0", text(c));
    EXPECT_EQ("\n\\begin{align*}\n\\left[\\begin{array}{ccc}0&0&0\\\\0&0&0\\\\0&0&0\\end{array}\\right] \\geq 0"
              "\n\\end{align*}\n",
              latex(c));
}

TEST(LMIConstraintTest, TermsOfAnotherSizeAreRefusedWhenAdded)
{
    // One 1x1 term is enough to spoil an expression. The "expression" case adds it to the fitting
    // 2x2 terms of the sample, so looking at the first term alone would miss it.
    const Expression wrong(Term(q, make({{1}})));
    const std::vector<std::pair<const char*, std::function<void(LMIConstraint&)>>> writers = {
        {"addTerm", [](LMIConstraint& c) { c.addTerm(Term(make({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}))); }},
        {"addGapTerm", [](LMIConstraint& c) { c.addGapTerm(Term(r, make({{1}}))); }},
        {"expression", [&](LMIConstraint& c) { c.expression(sample().expression() + wrong); }},
        {"gap", [&](LMIConstraint& c) { c.gap(wrong); }},
    };
    for (const auto& [what, writer] : writers) {
        // A structured binding cannot be captured in C++17.
        const auto& write = writer;
        LMIConstraint c = sample();
        const std::string message = messageOf<math::MatrixException>([&] { write(c); });
        EXPECT_NE(std::string::npos, message.find("does not fit a constraint of dimension 2")) << what << message;
        // The size has to be checked before anything is written, otherwise the refused term would
        // show up in this text.
        EXPECT_EQ(text(sample()), text(c)) << what;
    }
}

TEST(LMIConstraintTest, TextFormShowsANonZeroGap)
{
    LMIConstraint c = sample();
    EXPECT_EQ("[1, 0; 0, 0]+p*[1, 0; 0, 1]+q*[0, 1; 1, 0] >= 0", text(c));
    c.addGapTerm(Term(r, identity));
    EXPECT_EQ("[1, 0; 0, 0]+p*[1, 0; 0, 1]+q*[0, 1; 1, 0] (+ r*[1, 0; 0, 1]) >= 0", text(c));
    EXPECT_EQ("\n\\begin{align*}\n\\left[\\begin{array}{cc}1&0\\\\0&0\\end{array}\\right]+\\mathsf{p}"
              "\\left[\\begin{array}{cc}1&0\\\\0&1\\end{array}\\right]+\\mathsf{q}"
              "\\left[\\begin{array}{cc}0&1\\\\1&0\\end{array}\\right] (+ \\mathsf{r}"
              "\\left[\\begin{array}{cc}1&0\\\\0&1\\end{array}\\right]) \\geq 0\n\\end{align*}\n",
              latex(c));
    std::set<Parameter> parameters;
    // r occurs only in the gap, so its presence shows that parameters are collected from there as
    // well.
    EXPECT_EQ((std::set<Parameter>{p, q, r}), c.parameters(parameters));
}

TEST(LMIConstraintTest, WritersOfACopyLeaveTheOriginal)
{
    // The text form leaves out the necessity. Without appending it, the writer that changes only
    // the necessity would seem to do nothing.
    const auto state = [](const LMIConstraint& c) { return text(c) + " " + text(c.necessity()); };
    LMIConstraint original = sample();
    original.addGapTerm(Term(r, identity));
    const std::string before = state(original);
    const std::vector<std::function<void(LMIConstraint&)>> writers = {
        [](LMIConstraint& c) { c.addTerm(Term(identity)); },
        [](LMIConstraint& c) { c.addGapTerm(Term(identity)); },
        [](LMIConstraint& c) { c.expression(Expression(Term(2))); },
        [](LMIConstraint& c) { c.gap(Expression(Term(2))); },
        [](LMIConstraint& c) { c.substituteParam(Values{{p, make({{2}})}, {r, make({{1}})}}); },
        [](LMIConstraint& c) { c.necessity(ConstraintNecessity::NONE); },
    };
    for (std::size_t i = 0; i < writers.size(); ++i) {
        LMIConstraint copy(original);
        writers[i](copy);
        // A writer with no visible effect would make the check of the original below meaningless.
        EXPECT_NE(before, state(copy)) << i;
        EXPECT_EQ(before, state(original)) << i;
    }
}

TEST(LMIConstraintTest, SubstitutionInExpressionAndGap)
{
    LMIConstraint c = sample();
    c.addGapTerm(Term(r, identity));
    // Values are scalars given as 1x1 matrices. p = 2 turns the expression's known part into 2*I +
    // [1, 0; 0, 0] = [3, 0; 0, 2], and r = -1 turns the gap into -I. q has no value and stays
    // symbolic.
    c.substituteParam(Values{{p, make({{2}})}, {r, make({{-1}})}});
    EXPECT_EQ("[3, 0; 0, 2]+q*[0, 1; 1, 0] (+ [-1, 0; 0, -1]) >= 0", text(c));
    // A value that is no scalar leaves the constraint as it was.
    const std::string before = text(c);
    // Only the fact that an error is raised is checked here, not its wording.
    EXPECT_NE("no error", messageOf<math::MatrixException>([&] { c.substituteParam(Values{{q, identity}}); }));
    EXPECT_EQ(before, text(c));
}

TEST(LMIProblemTest, ConstraintsAreKeptAsAdded)
{
    LMIProblem problem;
    // Unlike the polynomial constraint system, the problem does not skip a duplicate: adding the
    // same constraint twice gives two entries.
    problem.addConstraint(sample());
    problem.addConstraint(sample());
    EXPECT_EQ(2u, problem.constraints().size());
    std::set<Parameter> parameters;
    EXPECT_EQ((std::set<Parameter>{p, q}), problem.parameters(parameters));
}

TEST(LMIProblemTest, SubstitutionLeavesCopiesAndTheirConstraintsAlone)
{
    LMIProblem problem;
    const LMIConstraint element = sample();
    problem.addConstraint(element);
    const LMIProblem copy(problem);
    // p = 1 gives I + [1, 0; 0, 0] = [2, 0; 0, 1], and q = 0 removes the remaining term, so no
    // parameter is left in the text.
    problem.substituteParam(Values{{p, make({{1}})}, {q, make({{0}})}});
    EXPECT_EQ("[2, 0; 0, 1] >= 0", text(problem.constraints().front()));
    EXPECT_EQ(text(sample()), text(copy.constraints().front()));
    EXPECT_EQ(text(sample()), text(element));
    // The substitution above tested the elements; this addition tests that the list itself is no
    // longer shared with the copy.
    problem.addConstraint(element);
    EXPECT_EQ(1u, copy.constraints().size());
}

TEST(LMIProblemTest, TextFormListsSignConstraintsAndTheObjective)
{
    LMIProblem problem;
    problem.addConstraint(sample(ConstraintNecessity::NONE));
    // Constraints of different dimensions may stand in one problem: this one is 1x1, the sample
    // 2x2.
    LMIConstraint second(1, ConstraintNecessity::HARD);
    second.addTerm(Term(r, make({{1}})));
    problem.addConstraint(second);
    // Numbering runs on from the two added constraints to the sign conditions of p and q. Those
    // are marked HARD although p and q come from a constraint marked NONE.
    EXPECT_EQ("Constraint #1 (NONE):\t[1, 0; 0, 0]+p*[1, 0; 0, 1]+q*[0, 1; 1, 0] >= 0\n"
              "Constraint #2 (HARD):\tr*[1] >= 0\n"
              "Constraint #3 (HARD):\tp >= 0 \n"
              "Constraint #4 (HARD):\tq > 0 \n"
              "Minimize: 0.5*q-2*r",
              text(problem));
    EXPECT_EQ("Minimize: 0", text(LMIProblem()));
}

TEST(LMIProblemTest, LaTeXFormSeparatesConstraints)
{
    LMIProblem problem;
    problem.addConstraint(LMIConstraint(1, ConstraintNecessity::HARD));
    problem.addConstraint(LMIConstraint(1, ConstraintNecessity::HARD));
    // The line break stands between the two constraints and not after the last one, and both share
    // a single align environment.
    EXPECT_EQ("\n\\begin{align*}\n\\left[\\begin{array}{c}0\\end{array}\\right] \\geq 0\\\\\n"
              "\\left[\\begin{array}{c}0\\end{array}\\right] \\geq 0\n\\end{align*}\n",
              latex(problem));
}

} // namespace
