/*
 * Checks terms that are either a constant matrix or a parameter times a matrix, and the
 * expressions that add them up. A term settles its kind from its content: a zero matrix makes it a
 * constant, whatever parameter came with it. Expressions sort constants before parameter terms,
 * merge what can be summed and always keep at least one term. Substitution turns parameter terms
 * into constants, which then pass through the same merging. Expected results are mostly printed
 * text, and the last but one test compares random sums with a separate tally.
 */
#include "math/lin_mat_term.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "exact_test_helpers.h"
#include "writer/latex.h"

namespace {

using math::Decimal;
using math::Parameter;
using exact_test::make;
using exact_test::Matrix;
using exact_test::messageOf;
using exact_test::text;
typedef math::LinMatTerm Term;
typedef math::LinMatExpr Expr;
typedef std::map<Parameter, Matrix> Values;

const Parameter p("p", Parameter::NONE);
const Parameter q("q", Parameter::POSITIVE);

// Both matrices are shared by the tests and const, so a test that needs a negated one scales a
// copy.
const Matrix identity = make({{1, 0}, {0, 1}});
const Matrix swap = make({{0, 1}, {1, 0}});

TEST(LinMatTermTest, Kinds)
{
    // A default term has neither matrix nor parameter. It still counts as zero and as constant, so
    // code that tests isConstant() cannot assume that matrix() works.
    const Term none;
    EXPECT_TRUE(none.isTypeNone());
    EXPECT_TRUE(none.isZero());
    EXPECT_TRUE(none.isConstant());
    std::ostringstream asFirst;
    Term::stream_impl(asFirst, none, true);
    EXPECT_EQ("[]", asFirst.str());

    // The number is a size, not an entry: this is the 3 x 3 zero matrix.
    const Term zero3(3);
    EXPECT_TRUE(zero3.isTypeConstant());
    EXPECT_TRUE(zero3.isZero());
    EXPECT_EQ(Matrix(3, 3, Decimal(0)), zero3.matrix());

    // The zero matrix costs the term its parameter but not its size, so all nine zeros are still
    // printed.
    const Term zeroScalar(p, Matrix(3, 3, Decimal(0)));
    EXPECT_TRUE(zeroScalar.isTypeConstant());
    EXPECT_EQ("+[0, 0, 0; 0, 0, 0; 0, 0, 0]", text(zeroScalar));

    const Term scalar(p, identity);
    EXPECT_TRUE(scalar.isTypeScalar());
    EXPECT_FALSE(scalar.isZero());
    EXPECT_FALSE(scalar.isConstant());
    EXPECT_EQ(p, scalar.parameter());
    EXPECT_EQ(identity, scalar.matrix());
    EXPECT_EQ("+p*[1, 0; 0, 1]", text(scalar));

    // Giving the default parameter is the same as giving none: the term is a constant.
    const Term constant(Term::getDefaultParam(), swap);
    EXPECT_TRUE(constant.isTypeConstant());
    EXPECT_FALSE(constant.isZero());
    EXPECT_EQ("+[0, 1; 1, 0]", text(constant));

    // The shared zero is a constant with a 0 x 0 matrix, unlike a default term, which has no
    // matrix to return.
    EXPECT_TRUE(math::getZero<Term>().isTypeConstant());
    EXPECT_EQ(0u, math::getZero<Term>().matrix().rows());
    EXPECT_TRUE(math::is_zero(math::getZero<Term>()));

    EXPECT_EQ("SCALAR", text(math::TLinMatTermType::SCALAR));
    // Known kinds print their name; a value outside the enumeration raises an exception instead of
    // printing something misleading.
    EXPECT_EQ("unhandled case", messageOf<utils::InternalError>([] {
                  std::ostringstream out;
                  out << static_cast<math::TLinMatTermType>(7);
              }));
}

TEST(LinMatTermTest, AccessorsOfMissingParts)
{
    typedef utils::WrongUsage W;
    const Term none;
    const Term constant(identity);
    const Term scalar(p, identity);
    // Asking for a part that the kind lacks throws, and the message names both the kind and the
    // accessor. Callers have to check the kind first.
    EXPECT_EQ("NONE-Matrix has no accessible matrix()", messageOf<W>([&] { none.matrix(); }));
    EXPECT_EQ("NONE-Matrix has no accessible parameter()", messageOf<W>([&] { none.parameter(); }));
    EXPECT_EQ("CONSTANT-Matrix has no accessible parameter()", messageOf<W>([&] { constant.parameter(); }));
    EXPECT_EQ("CONSTANT-Matrix has no accessible firstMatrix()", messageOf<W>([&] { constant.firstMatrix(); }));
    EXPECT_EQ("SCALAR-Matrix has no accessible secondMatrix()", messageOf<W>([&] { scalar.secondMatrix(); }));
    EXPECT_EQ("SCALAR-Matrix has no accessible firstMatrix()", messageOf<W>([&] { scalar.firstMatrix(); }));
}

TEST(LinMatTermTest, DimensionMismatches)
{
    typedef math::MatrixException M;
    const Matrix wide(2, 3, Decimal(1));
    EXPECT_EQ("Dimension mismatch in linear matrix scalar term", messageOf<M>([&] { Term(p, wide); }));
    // The braces matter: Term(wide); as a statement would declare a new variable called wide
    // instead of building a term from the matrix.
    EXPECT_EQ("Dimension mismatch in linear matrix constant term", messageOf<M>([&] { Term{wide}; }));
    const Parameter matrixParameter("P", 2, Parameter::SYMMETRIC, 0.0, false, Parameter::ResolutionType::NONE);
    // The identity is accepted with p but refused with this parameter, so the constructor checks
    // the parameter as well as the matrix.
    EXPECT_EQ("Dimension mismatch in linear matrix scalar term",
              messageOf<M>([&] { Term(matrixParameter, identity); }));
}

TEST(LinMatTermTest, Addition)
{
    Term a(p, identity);
    // Terms of different parameters cannot be merged. The message shows both operands, and the
    // term on the left keeps its value.
    try {
        a += Term(q, identity);
        FAIL() << "no exception";
    } catch (const math::LinearExpressionException& e) {
        EXPECT_STREQ("Cannot add +p*[1, 0; 0, 1] and +q*[1, 0; 0, 1]", e.what());
    }
    EXPECT_EQ("+p*[1, 0; 0, 1]", text(a));

    const Term before(a);
    // The matrices add entry by entry, identity plus swap giving all ones, while the copy taken
    // before keeps the identity.
    a += Term(p, swap);
    EXPECT_EQ("+p*[1, 1; 1, 1]", text(a));
    EXPECT_EQ("+p*[1, 0; 0, 1]", text(before));

    Term b(p, identity);
    Matrix minus = identity;
    minus *= Decimal(-1);
    // When the matrices cancel, the term turns into a constant zero but remembers that it was 2 x
    // 2.
    b += Term(p, minus);
    EXPECT_TRUE(b.isTypeConstant());
    EXPECT_TRUE(b.isZero());
    EXPECT_EQ(2u, b.matrix().rows());

    // Zero terms add to anything; constants of different sizes do not.
    Term none;
    none += Term(q, identity);
    EXPECT_EQ("+q*[1, 0; 0, 1]", text(none));
    EXPECT_FALSE(Term(identity).isSummable(Term(make({{1}}))));
    EXPECT_TRUE(Term(2).isSummable(Term(make({{1}}))));
}

TEST(LinMatTermTest, Order)
{
    const math::Order<Term> less;
    const Term zero(2);
    const Term constant(identity);
    const Term scalarP(p, identity);
    const Term scalarQ(q, swap);
    // The order is zero, then other constants, then parameter terms by parameter. The matrix only
    // decides between equal parameters: swap starts with 0 and identity with 1, so swap is less.
    EXPECT_TRUE(less(zero, constant));
    EXPECT_FALSE(less(constant, zero));
    EXPECT_FALSE(less(Term(p, swap), zero));
    EXPECT_TRUE(less(constant, scalarP));
    EXPECT_TRUE(less(scalarP, scalarQ));
    EXPECT_TRUE(less(Term(p, swap), scalarP)); // same parameter: by matrix
    EXPECT_FALSE(less(scalarP, scalarP));
}

TEST(LinMatTermTest, Subterm)
{
    const Matrix m = make({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    // The indices select rows and columns alike, so {0, 2} keeps the four corner entries 1, 3, 7
    // and 9.
    const Term sub = Term(p, m).subterm({0, 2});
    EXPECT_TRUE(sub.isTypeScalar());
    EXPECT_EQ(make({{1, 3}, {7, 9}}), sub.matrix());
    EXPECT_TRUE(Term(p, m).subterm({1}).isTypeScalar());
    // The kind is settled anew for the part cut out. Entry (1,1) is 5 in m, which keeps the
    // parameter, but 0 here, which leaves a constant.
    EXPECT_TRUE(Term(p, make({{1, 0}, {0, 0}})).subterm({1}).isTypeConstant());
    EXPECT_EQ(make({{5}}), Term(m).subterm({1}).matrix());
    // With no matrix there is nothing to index, so the result is again an empty term and not an
    // error.
    EXPECT_TRUE(Term().subterm({0}).isTypeNone());
    EXPECT_EQ("Out of bounds (3,3) >= (3,3)",
              messageOf<math::MatrixException>([&] { Term(m).subterm({3}); }));
}

TEST(LinMatTermTest, Substitute)
{
    Term t(p, identity);
    // An empty map, or one without p, leaves the term as it is.
    t.substitute(Values());
    EXPECT_TRUE(t.isTypeScalar());
    t.substitute(Values{{q, make({{2}})}});
    EXPECT_TRUE(t.isTypeScalar());
    // A value multiplies the term's matrix, so it must be 1 x 1. The 2 x 2 identity is refused and
    // the term keeps its parameter.
    EXPECT_EQ("Can not convert to a scalar.",
              messageOf<math::MatrixException>([&] { t.substitute(Values{{p, identity}}); }));
    EXPECT_TRUE(t.isTypeScalar());
    t.substitute(Values{{p, make({{3}})}});
    EXPECT_TRUE(t.isTypeConstant());
    // 3 times the identity, now a constant with no parameter left to report.
    EXPECT_EQ(make({{3, 0}, {0, 3}}), t.matrix());
    std::set<Parameter> none;
    EXPECT_TRUE(t.parameters(none).empty());
}

TEST(LinMatExprTest, NormalForm)
{
    // The expression starts with a 2 x 2 zero, which gives way as soon as a nonzero term is added.
    Expr e{Term(2)};
    e += Term(p, identity);
    ASSERT_EQ(1u, e.terms().size());
    EXPECT_TRUE(e.terms()[0].isTypeScalar());
    // Added last, the constant still moves in front of the term with p.
    e += Term(swap);
    ASSERT_EQ(2u, e.terms().size());
    EXPECT_TRUE(e.terms()[0].isTypeConstant());
    EXPECT_EQ("[0, 1; 1, 0]+p*[1, 0; 0, 1]", text(e));

    Expr printed{Term(identity)};
    printed += Term(p, swap);
    EXPECT_EQ("[1, 0; 0, 1]+p*[0, 1; 1, 0]", text(printed));

    const Expr none;
    ASSERT_EQ(1u, none.terms().size());
    EXPECT_TRUE(none.terms()[0].isTypeNone());
    EXPECT_EQ("[]", text(none));
    EXPECT_TRUE(none.isZero());
    EXPECT_TRUE(none.isConstant());
}

TEST(LinMatExprTest, SumsOfExpressions)
{
    Expr a{Term(identity)};
    a += Term(p, swap);
    Expr b{Term(q, identity)};
    b += Term(p, identity);
    // Both sides have a term in p, so swap and identity merge into all ones; q comes from b alone.
    // The operands stay unchanged.
    const Expr sum = a + b;
    EXPECT_EQ("[1, 0; 0, 1]+p*[1, 1; 1, 1]+q*[1, 0; 0, 1]", text(sum));
    EXPECT_EQ("[1, 0; 0, 1]+p*[0, 1; 1, 0]", text(a));

    Expr twice(a);
    // The right side is the very object being changed, so each term must be doubled exactly once.
    twice += twice;
    EXPECT_EQ("[2, 0; 0, 2]+p*[0, 2; 2, 0]", text(twice));

    Matrix minusSwap = swap;
    minusSwap *= Decimal(-1);
    Expr cancel{Term(p, minusSwap)};
    EXPECT_EQ("[1, 0; 0, 1]", text(a + cancel));
}

TEST(LinMatExprTest, SubstituteAndParameters)
{
    Expr e{Term(identity)};
    e += Term(p, swap);
    e += Term(q, identity);
    std::set<Parameter> parameters;
    e.parameters(parameters);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((std::set<Parameter>{p, q}), parameters);
    EXPECT_FALSE(e.isConstant());
    EXPECT_FALSE(e.isZero());

    const Expr original(e);
    // The value for q is valid and the one for p is not. The exception must leave the whole
    // expression as it was, with no substitution half done.
    EXPECT_EQ("Can not convert to a scalar.",
              messageOf<math::MatrixException>([&] { e.substitute(Values{{q, make({{1}})}, {p, swap}}); }));
    EXPECT_EQ(text(original), text(e));

    Expr unchanged(e);
    unchanged.substitute(Values());
    EXPECT_EQ(text(original), text(unchanged));

    // Identity plus 3 times swap gives [1, 3; 3, 1], while q has no value yet and stays.
    e.substitute(Values{{p, make({{3}})}});
    EXPECT_EQ("[1, 3; 3, 1]+q*[1, 0; 0, 1]", text(e));
    // With q = -1 the identity is taken away again, leaving only the entries 3. A value for a
    // parameter that does not occur is ignored.
    e.substitute(Values{{q, make({{-1}})}, {Parameter("unused", Parameter::NONE), make({{5}})}});
    EXPECT_EQ("[0, 3; 3, 0]", text(e));
    EXPECT_TRUE(e.isConstant());
    ASSERT_EQ(1u, e.terms().size());

    Expr vanishing{Term(p, identity)};
    // 0 times the identity leaves nothing, yet one zero term remains and keeps the size 2 x 2.
    vanishing.substitute(Values{{p, make({{0}})}});
    EXPECT_TRUE(vanishing.isZero());
    ASSERT_EQ(1u, vanishing.terms().size());
    EXPECT_EQ(2u, vanishing.terms()[0].matrix().rows());

    // Substituted terms are added one by one, so when everything cancels
    // the zero left is that of the last sum to vanish (here the 2 x 2 one,
    // though the 3 x 3 terms sort last).
    const Matrix three = make({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    Expr mixed{Term(identity)};
    mixed += Term(three);
    mixed += Term(p, three * Decimal(-1));
    mixed += Term(q, identity * Decimal(-1));
    // Constants of different sizes cannot be summed, so the 2 x 2 and the 3 x 3 one stand side by
    // side next to the terms of p and q.
    ASSERT_EQ(4u, mixed.terms().size());
    mixed.substitute(Values{{p, make({{1}})}, {q, make({{1}})}});
    ASSERT_EQ(1u, mixed.terms().size());
    EXPECT_TRUE(mixed.isZero());
    EXPECT_EQ(2u, mixed.terms()[0].matrix().rows());
}

TEST(LinMatExprTest, NormalFormMatchesSumsPerKindAndSize)
{
    // Random sums of 1 x 1 constants, 2 x 2 constants and 2 x 2 scalar
    // terms of p and q, added one by one and all at once, against a tally.
    std::mt19937 random(11);
    // Entries are -1, 0 or 1, so zero matrices and full cancellation occur often. The fixed seed
    // repeats the same sums in every run.
    auto entry = [&] { return static_cast<int>(random() % 3) - 1; };
    for (int round = 0; round < 100; ++round) {
        Expr one;
        Expr batch;
        Expr parts;
        std::vector<Term> terms;
        Matrix small(1, 1, Decimal(0));
        Matrix constant(2, 2, Decimal(0));
        // Both keys start with 2 x 2 zeros; a 0 x 0 matrix created on first access would not match
        // the size of what is added.
        std::map<Parameter, Matrix> scalars{{p, Matrix(2, 2, Decimal(0))}, {q, Matrix(2, 2, Decimal(0))}};
        const int count = 1 + static_cast<int>(random() % 10);
        for (int i = 0; i < count; ++i) {
            const int kind = static_cast<int>(random() % 4);
            Term term;
            if (kind == 0) {
                const Matrix m = make({{entry()}});
                small += m;
                term = Term(m);
            } else {
                // Elements of a braced list are evaluated from left to right, so the random
                // entries land in the same places with every compiler.
                const Matrix m = make({{entry(), entry()}, {entry(), entry()}});
                if (kind == 1) {
                    constant += m;
                    term = Term(m);
                } else {
                    const Parameter& parameter = kind == 2 ? p : q;
                    scalars[parameter] += m;
                    term = Term(parameter, m);
                }
            }
            one += term;
            // Here each term arrives wrapped in its own expression; the finished sum is then added
            // to batch in one step.
            parts += Expr(term);
            terms.push_back(term);
        }
        batch += parts;
        // The constructor from a vector gets the terms in order of arrival, with repeats, and must
        // sort and merge them itself.
        EXPECT_EQ(text(one), text(Expr(terms))) << "round " << round;
        // The terms are listed in the order the normal form requires: the 1 x 1 constant, the 2 x
        // 2 constant, then p and q as the map yields them.
        std::vector<Term> expected;
        if (!small.isZero()) {
            expected.push_back(Term(small));
        }
        if (!constant.isZero()) {
            expected.push_back(Term(constant));
        }
        for (const auto& scalar : scalars) {
            if (!scalar.second.isZero()) {
                expected.push_back(Term(scalar.first, scalar.second));
            }
        }
        EXPECT_EQ(text(one), text(batch)) << "round " << round;
        // When everything cancels, the size of the zero left depends on which sum vanished last.
        // The tally does not know that, so only its being a single zero is checked.
        if (expected.empty()) {
            EXPECT_TRUE(one.isZero()) << "round " << round;
            EXPECT_EQ(1u, one.terms().size()) << "round " << round;
            continue;
        }
        std::ostringstream out;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            Term::stream_impl(out, expected[i], i == 0);
        }
        EXPECT_EQ(out.str(), text(one)) << "round " << round;
    }
}

TEST(LinMatExprTest, LaTeX)
{
    Expr e{Term(make({{1}}))};
    e += Term(p, make({{2}}));
    std::ostringstream out;
    {
        // The inner block ends the scope and then the writer, in reverse order of declaration, so
        // the closing line of the align block is in the stream before it is read.
        writer::LaTeX latex(out, false);
        // Inside an open align block the matrices open none of their own.
        const writer::LaTeXScope scope = latex.alignScope();
        latex << e;
    }
    EXPECT_EQ("\n\\begin{align*}\n\\left[\\begin{array}{c}1\\end{array}\\right]+\\mathsf{p}"
              "\\left[\\begin{array}{c}2\\end{array}\\right]\n\\end{align*}\n",
              out.str());
}

} // namespace
