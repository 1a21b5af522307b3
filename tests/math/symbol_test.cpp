/*
 * Checks symbols, parameters and the generator that numbers new parameters. Symbols and parameters
 * are compared by name alone, while their other fields stay with the object they were given to.
 * Copies of a parameter share one record, so a weight set through one copy is seen through the
 * others, even inside sets and map keys. The generator shares its counter among copies in the same
 * way, which keeps the names of one family distinct.
 */
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "test_helpers.h"
#include "math/math_exception.h"
#include "math/parameter.h"
#include "math/symbol.h"
#include "writer/latex.h"

namespace {

using math_test::latex;
using math_test::text;
using math::Parameter;
using math::ParameterGenerator;
using math::Symbol;
using math::SymbolType;

TEST(SymbolTest, IdentifiedByNameAlone)
{
    const Symbol x("x", false, SymbolType::STATE);
    const Symbol sameName("x", true, SymbolType::INPUT);
    const Symbol y("y", false, SymbolType::STATE);
    EXPECT_TRUE(x == sameName);
    EXPECT_FALSE(x != sameName);
    EXPECT_TRUE(x < y && x <= y && y > x && y >= x && x != y);
    std::set<Symbol> symbols{x};
    // The set holds x, yet sameName is found despite its other flag and type. Its own fields are
    // not replaced by those of x.
    EXPECT_EQ(symbols.count(sameName), 1u);
    EXPECT_TRUE(sameName.convergent());
    EXPECT_EQ(sameName.type(), SymbolType::INPUT);
    // Byte order: capitals and "_" before lower case.
    EXPECT_TRUE(math::Order<Symbol>()(Symbol("Z", false, SymbolType::STATE), x));
    // The byte values are 0x5A for Z, 0x5F for the underscore and 0x78 for x.
    EXPECT_TRUE(math::Order<Symbol>()(Symbol("_", false, SymbolType::STATE), x));
    EXPECT_FALSE(math::Order<Symbol>()(x, sameName));
}

TEST(SymbolTest, PlaceholderIsShared)
{
    const Symbol a;
    const Symbol b;
    EXPECT_EQ(text(a), "#DUMMY SYMBOL");
    EXPECT_EQ(a.type(), SymbolType::NONE);
    EXPECT_FALSE(a.convergent());
    // Equal addresses show one shared name for default symbols, not two equal strings.
    EXPECT_EQ(&a.name(), &b.name());
    Symbol moved(std::move(Symbol("m", false, SymbolType::OUTPUT)));
    EXPECT_EQ(text(moved), "m");
}

TEST(SymbolTest, LaTeXForm)
{
    EXPECT_EQ(latex(Symbol("x", false, SymbolType::STATE)), "\\mathtt{x}");
    // An underscore opens a subscript that reaches to the end of the name, so a second one nests
    // inside the first.
    EXPECT_EQ(latex(Symbol("x_1_a", false, SymbolType::STATE)), "\\mathtt{x_{1_{a}}}");
}

TEST(ParameterTest, TypeFlags)
{
    const Parameter both("p", Parameter::POSITIVE | Parameter::SYMMETRIC);
    // With false the asked flags need only be among those set; with true they must be the whole
    // set. So POSITIVE alone passes the first test and fails the second, and asking for no flags
    // passes with false.
    EXPECT_TRUE(both.isType(Parameter::POSITIVE, false));
    EXPECT_FALSE(both.isType(Parameter::POSITIVE, true));
    EXPECT_TRUE(both.isType(Parameter::POSITIVE | Parameter::SYMMETRIC, true));
    EXPECT_TRUE(both.isType(0, false));
    EXPECT_TRUE(both.isSymmetric());
    EXPECT_TRUE(both.isPositive());
    EXPECT_FALSE(both.isStrictlyPositive());
    EXPECT_FALSE(both.isNoneType());

    const Parameter strict("s", Parameter::STRICTLY_POSITIVE);
    // Strictly positive implies positive, but a parameter that is merely positive does not count
    // as strictly positive.
    EXPECT_TRUE(strict.isPositive());
    EXPECT_TRUE(strict.isStrictlyPositive());
    EXPECT_FALSE(strict.isSymmetric());

    const Parameter none("n", Parameter::NONE);
    EXPECT_TRUE(none.isNoneType());
    EXPECT_FALSE(none.isPositive());
}

TEST(ParameterTest, FieldsAndDefaults)
{
    const Parameter p("V_1", Parameter::POSITIVE);
    EXPECT_EQ(p.name(), "V_1");
    EXPECT_EQ(p.dimension(), 1u);
    EXPECT_TRUE(p.isScalar());
    EXPECT_EQ(p.weight(), 0.0);
    EXPECT_FALSE(p.isAlwaysFree());
    EXPECT_EQ(p.resolutionType(), Parameter::ResolutionType::NONE);

    const Parameter q("q", Parameter::NONE, 2.5, true, Parameter::ResolutionType::HALVING);
    EXPECT_EQ(q.weight(), 2.5);
    EXPECT_TRUE(q.isAlwaysFree());
    EXPECT_EQ(q.resolutionType(), Parameter::ResolutionType::HALVING);

    // The dimension stands before the flags in this form. A dimension of 1 makes a scalar, so the
    // placeholder, with dimension 0, is not one.
    const Parameter matrix("M", 3u, Parameter::SYMMETRIC, 0.0, false, Parameter::ResolutionType::SLACK);
    EXPECT_EQ(matrix.dimension(), 3u);
    EXPECT_FALSE(matrix.isScalar());

    const Parameter placeholder;
    EXPECT_EQ(placeholder.name(), "#DUMMY PARAMETER");
    EXPECT_EQ(placeholder.dimension(), 0u);
    EXPECT_FALSE(placeholder.isScalar());
    EXPECT_TRUE(placeholder.isNoneType());
}

TEST(ParameterTest, ComparedByName)
{
    // Type and weight differ between a and a2, and neither affects equality or order.
    const Parameter a("a", Parameter::POSITIVE, 1.0);
    const Parameter a2("a", Parameter::NONE, 7.0);
    const Parameter b("b", Parameter::NONE);
    EXPECT_TRUE(a == a2);
    EXPECT_TRUE(a < b && a <= b && b > a && b >= a && a != b);
    EXPECT_TRUE(math::Order<Parameter>()(a, b));
    EXPECT_FALSE(math::Order<Parameter>()(a, a2));
}

TEST(ParameterTest, WeightIsSharedByEveryCopy)
{
    const Parameter p("w", Parameter::NONE, 1.0);
    std::set<Parameter> stored{p};
    std::map<Parameter, int> keyed{{p, 1}};
    const Parameter copy = p;
    // The weight can be set through a const copy. This is harmless to the set and the map, because
    // their order looks at the name and not at the weight.
    copy.weight(4.0);
    EXPECT_EQ(p.weight(), 4.0);
    EXPECT_EQ(stored.begin()->weight(), 4.0);
    EXPECT_EQ(keyed.begin()->first.weight(), 4.0);
    // A parameter of the same name but its own record keeps its weight.
    EXPECT_EQ(Parameter("w", Parameter::NONE, 1.0).weight(), 1.0);

    const Parameter placeholder1;
    const Parameter placeholder2;
    // Default parameters share one record that outlives this test, so the old weight is put back
    // at the end; otherwise later tests would see 9.
    const double saved = placeholder1.weight();
    placeholder1.weight(9.0);
    EXPECT_EQ(placeholder2.weight(), 9.0);
    EXPECT_EQ(Parameter().weight(), 9.0);
    placeholder1.weight(saved);
}

TEST(ParameterTest, PrintedForms)
{
    EXPECT_EQ(text(Parameter("Alpha", Parameter::NONE)), "Alpha");
    EXPECT_EQ(latex(Parameter("V_12", Parameter::NONE)), "\\mathsf{V_{12}}");
    EXPECT_EQ(text(Parameter::NONE), "NONE");
    EXPECT_EQ(text(Parameter::SYMMETRIC), "SYMMETRIC");
    EXPECT_EQ(text(Parameter::POSITIVE), "POSITIVE");
    EXPECT_EQ(text(Parameter::STRICTLY_POSITIVE), "STRICTLY_POSITIVE");
    // The value 3 is none of the named types, and the printer gives empty text for it instead of
    // an error.
    EXPECT_EQ(text(static_cast<Parameter::Type>(3)), "");
}

TEST(ParameterGeneratorTest, CopiesDrawFromOneCounter)
{
    ParameterGenerator g1("SOS_");
    // g2 continues the numbering of g1, which is why the third name below is SOS_3 although g1
    // itself made just one parameter before it. A generator constructed anew starts at 1.
    ParameterGenerator g2 = g1;
    const Parameter first = g1.newParameter(Parameter::NONE);
    const Parameter second = g2.newParameter(Parameter::POSITIVE, 2.0, true, Parameter::ResolutionType::ROUNDING);
    EXPECT_EQ(first.name(), "SOS_1");
    EXPECT_EQ(second.name(), "SOS_2");
    EXPECT_TRUE(second.isPositive());
    EXPECT_EQ(second.weight(), 2.0);
    EXPECT_TRUE(second.isAlwaysFree());
    EXPECT_EQ(second.resolutionType(), Parameter::ResolutionType::ROUNDING);
    EXPECT_EQ(first.weight(), 0.0);

    ParameterGenerator var("Var");
    EXPECT_EQ(var.newParameter(Parameter::NONE).name(), "Var1");
    EXPECT_EQ(g1.newParameter(Parameter::NONE).name(), "SOS_3");
}

TEST(ParameterGeneratorTest, AWeightAloneIsTheObjectiveWeight)
{
    ParameterGenerator g("Theta_");
    const double w = 2.0;
    const float f = 0.25f;
    // A number could also be converted to type flags, where 2.0 would become 2 and 0.25 would
    // become 0. Literals, a const variable and floats are tried so that each form is taken as a
    // weight, with no type set.
    for (const Parameter& p : {g.newParameter(2.0), g.newParameter(w), g.newParameter(-0.5), g.newParameter(2.0f),
                               g.newParameter(f)}) {
        EXPECT_TRUE(p.isNoneType()) << p.name();
        EXPECT_FALSE(p.isPositive()) << p.name();
    }
    EXPECT_EQ(g.newParameter(3.0).weight(), 3.0);
    // 1.5 has an exact float value, so the comparison needs no tolerance.
    EXPECT_EQ(g.newParameter(1.5f).weight(), 1.5);
    EXPECT_EQ(g.newParameter(Parameter::POSITIVE).type(), Parameter::POSITIVE);
}

} // namespace
