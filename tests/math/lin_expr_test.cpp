/*
 * Checks linear terms, each a weight on a parameter, and the expressions that sum them.
 * Expressions keep a normal form: terms sorted by parameter, one per parameter, and a single zero
 * term when nothing is left. Most results are compared as printed text, so the expected strings
 * fix order, signs and number format together. The tests share only constant parameters and can
 * run in any order.
 */
#include "math/lin_expr.h"
#include "math/lin_term.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>
#include <string>

#include "exact_test_helpers.h"
#include "writer/latex.h"

namespace {

using math::Decimal;
using math::Parameter;
using exact_test::text;
typedef math::LinTerm Term;
typedef math::LinExpr Expr;
typedef math::DoubleLinTerm DoubleTerm;
typedef math::DoubleLinExpr DoubleExpr;

const Parameter p("p", Parameter::NONE);
const Parameter q("q", Parameter::NONE);
const Parameter r("r", Parameter::NONE);

// Prints a term as the opening one of a sum, where a positive weight gets no plus sign; text()
// gives the form used after another term.
template<class T>
std::string first(const T& term)
{
    std::ostringstream out;
    T::stream_impl(out, term, true);
    return out.str();
}

TEST(LinTermTest, ZeroTermsAreTheConstantZero)
{
    // A weight of zero drops the parameter: the term reports the default one instead of p. That is
    // what lets it be summed with a term of q in either direction.
    const Term zero(p, Decimal(0));
    EXPECT_TRUE(zero.isZero());
    EXPECT_EQ("#DUMMY PARAMETER", zero.parameter().name());
    EXPECT_EQ(Term::getDefaultParam(), Term().parameter());
    EXPECT_TRUE(zero.isSummable(Term(q, Decimal(3))));
    EXPECT_TRUE(Term(q, Decimal(3)).isSummable(zero));
    EXPECT_FALSE(Term(p, Decimal(2)).isSummable(Term(q, Decimal(3))));
    EXPECT_TRUE(Term(p, Decimal(2)).isSummable(Term(p, Decimal(3))));
    EXPECT_TRUE(math::is_zero(math::getZero<Term>()));
    // Equal addresses show that getZero hands out one shared object.
    EXPECT_EQ(&math::getZero<Term>(), &math::getZero<Term>());
}

TEST(LinTermTest, Printing)
{
    struct Case {
        Term term;
        const char* asFirst;
        const char* later;
    };
    // Weights of 1 and -1 are left out before a parameter but must stay in a constant, or Term(-1)
    // would print as a bare minus.
    const Case cases[] = {
        {Term(p, Decimal(-1)), "-p", "-p"},
        {Term(p, Decimal(1)), "p", "+p"},
        {Term(p, Decimal(0.5)), "1/2*p", "+1/2*p"},
        {Term(p, Decimal(-3)), "-3*p", "-3*p"},
        {Term(Decimal(-1)), "-1", "-1"},
        {Term(Decimal(3)), "3", "+3"},
        {Term(), "0", "+0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.asFirst, first(c.term));
        EXPECT_EQ(c.later, text(c.term));
    }
    EXPECT_EQ("+0.5*p", text(DoubleTerm(p, 0.5)));
    EXPECT_EQ("-p", first(DoubleTerm(p, -1.0)));
}

TEST(LinTermTest, Addition)
{
    Term a(p, Decimal(2));
    const Term copy(a);
    a += Term(p, Decimal(3));
    EXPECT_EQ(Decimal(5), a.value());
    EXPECT_EQ(Decimal(2), copy.value());

    // 5 - 5 leaves zero, so the term forgets p. Only because of this can the next sum bring in q
    // without an exception.
    a += Term(p, Decimal(-5));
    EXPECT_TRUE(a.isZero());
    EXPECT_EQ(Term::getDefaultParam(), a.parameter());

    a += Term(q, Decimal(4)); // a zero term takes the other's parameter
    EXPECT_EQ(q, a.parameter());
    EXPECT_EQ(Decimal(4), a.value());

    Term target(p, Decimal(2));
    // A refused sum must leave its target as it was; the checks after the catch block confirm both
    // weight and parameter.
    try {
        target += Term(q, Decimal(3));
        FAIL() << "no exception";
    } catch (const math::LinearExpressionException& e) {
        EXPECT_STREQ("Cannot sum up +2*p and +3*q", e.what());
    }
    EXPECT_EQ(Decimal(2), target.value());
    EXPECT_EQ(p, target.parameter());
}

TEST(LinTermTest, Order)
{
    const math::Order<Term> less;
    // Constants come first even with the larger weight, 7 against 1. Among the others the
    // parameter decides and the weight only breaks ties, so p with 9 precedes q with 1.
    EXPECT_TRUE(less(Term(Decimal(7)), Term(Parameter("_a", Parameter::NONE), Decimal(1))));
    EXPECT_TRUE(less(Term(Decimal(7)), Term(Parameter("0", Parameter::NONE), Decimal(1))));
    EXPECT_TRUE(less(Term(p, Decimal(9)), Term(q, Decimal(1))));
    EXPECT_TRUE(less(Term(p, Decimal(1)), Term(p, Decimal(2))));
    EXPECT_FALSE(less(Term(p, Decimal(2)), Term(p, Decimal(2))));
}

TEST(LinExprTest, NormalForm)
{
    const Expr empty;
    // An empty expression still holds one zero term, so terms()[0] can be read without a size
    // check.
    ASSERT_EQ(1u, empty.terms().size());
    EXPECT_TRUE(empty.terms()[0].isZero());
    EXPECT_EQ("0", text(empty));

    Expr e;
    // Added as q, p, constant, the terms come out as constant, p, q, and the zero term the
    // expression started with is gone.
    e += Term(q, Decimal(1));
    e += Term(p, Decimal(2));
    e += Term(Decimal(3));
    EXPECT_EQ("3+2*p+q", text(e));
    ASSERT_EQ(3u, e.terms().size());
    EXPECT_EQ(Term::getDefaultParam(), e.terms()[0].parameter());

    Expr f;
    f += Term(p, Decimal(2));
    f += Term(q, Decimal(-1));
    f += Term(Decimal(1.5));
    EXPECT_EQ("3/2+2*p-q", text(f));

    Expr g;
    g += Term(p, Decimal(-1));
    EXPECT_EQ("-p", text(g));
}

TEST(LinExprTest, CancellingTermsLeaveZero)
{
    Expr e;
    e += Term(p, Decimal(2));
    e += Term(p, Decimal(-2));
    ASSERT_EQ(1u, e.terms().size());
    EXPECT_TRUE(e.terms()[0].isZero());
    EXPECT_EQ("0", text(e));

    Expr mixed;
    mixed += Term(q, Decimal(1));
    mixed += Term(p, Decimal(2));
    // The p terms cancel while q remains, so no zero may be kept beside it. When q cancels as
    // well, the zero term has to come back.
    mixed += Term(p, Decimal(-2));
    EXPECT_EQ("q", text(mixed));
    mixed += Term(q, Decimal(-1));
    EXPECT_EQ("0", text(mixed));
}

TEST(LinExprTest, CopiesShareUntilChanged)
{
    Expr a;
    a += Term(p, Decimal(1));
    // The copy is taken between two additions; the second must not show up in it.
    const Expr b(a);
    a += Term(q, Decimal(1));
    EXPECT_EQ("p", text(b));
    EXPECT_EQ("p+q", text(a));
}

TEST(LinExprTest, ManyTermsSumPerParameter)
{
    // Terms arrive in descending and repeating order; the normal form keeps
    // one term per parameter.
    Expr e;
    for (int i = 0; i < 200; ++i) {
        // (199 - i) % 50 runs from 49 down to 0 four times, giving v149 to v100 with a total
        // weight of 4 each. All names have three digits, so text order and numeric order agree.
        e += Term(Parameter("v" + std::to_string(100 + (199 - i) % 50), Parameter::NONE), Decimal(1));
    }
    ASSERT_EQ(50u, e.terms().size());
    for (std::size_t i = 0; i < e.terms().size(); ++i) {
        EXPECT_EQ("v" + std::to_string(100 + i), e.terms()[i].parameter().name());
        EXPECT_EQ(Decimal(4), e.terms()[i].value());
    }
}

TEST(LinExprTest, NormalFormMatchesSumsPerParameter)
{
    // Random sums with many cancellations against an independent tally.
    std::mt19937 random(7);
    const Parameter parameters[] = {Term::getDefaultParam(), p, q, r};
    for (int round = 0; round < 50; ++round) {
        Expr one;
        Expr batch;
        std::map<Parameter, int> tally;
        const int count = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) {
            const Parameter& parameter = parameters[random() % 4];
            // Weights lie between -2 and 2, so zero terms and cancelling sums turn up often.
            const int value = static_cast<int>(random() % 5) - 2;
            one += Term(parameter, Decimal(value));
            // The same term goes in as a one-term expression, so adding terms and adding
            // expressions must end in the same text.
            batch += Expr(Term(parameter, Decimal(value)));
            tally[parameter] += value;
        }
        std::ostringstream out;
        bool first = true;
        // The map walks the parameters in their own sort order, which has to match the order
        // inside an expression. If every tally is 0, first stays true and the expected text is
        // "0".
        for (const auto& entry : tally) {
            if (entry.second != 0) {
                Term::stream_impl(out, Term(entry.first, Decimal(entry.second)), first);
                first = false;
            }
        }
        const std::string text_ = first ? "0" : out.str();
        EXPECT_EQ(text_, text(one)) << "round " << round;
        EXPECT_EQ(text_, text(batch)) << "round " << round;
        ASSERT_FALSE(one.terms().empty());
        // A lone term may be the zero that stands for an empty sum; beside other terms a zero is
        // not allowed.
        if (one.terms().size() > 1) {
            for (const Term& term : one) {
                EXPECT_FALSE(term.isZero());
            }
        }
    }
}

TEST(LinExprTest, DoubleWeightsAndLaTeX)
{
    DoubleExpr e;
    // A weight as small as 1e-7 is kept and not rounded away to zero.
    e += DoubleTerm(q, 1e-7);
    e += DoubleTerm(p, -1.0);
    e += DoubleTerm(r, 0.5);
    EXPECT_EQ("-p+1e-07*q+0.5*r", text(e));

    const Parameter sub("x_1", Parameter::NONE);
    DoubleExpr f;
    f += DoubleTerm(sub, 2.0);
    f += DoubleTerm(p, 1e-7);
    std::ostringstream out;
    writer::LaTeX latex(out, false);
    latex << f;
    // The exponent is rewritten as a power of ten, and the part of x_1 after the underscore
    // becomes a subscript.
    EXPECT_EQ("1*10^{-07}*\\mathsf{p}+2*\\mathsf{x_{1}}", out.str());
}

} // namespace
