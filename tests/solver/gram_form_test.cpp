/*
 * Checks the Gram form of a parametric polynomial: over a monomial basis v, one symmetric matrix M
 * per parameter, so that the products v^T M v, weighted with their parameters, add up to the
 * polynomial. Polynomials and bases are written as text, and the resulting matrices are compared
 * as text too. The later tests take the dependencies of a basis, which are matrices that can be
 * added to a Gram matrix without changing its polynomial, and join both classes by reversing such
 * matrices to zero. Bases that would need too much memory must end in an exception instead.
 */
#include "solver/sos_dependencies.h"
#include "solver/sums_of_squares.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "math/test_helpers.h"
#include "solver/solver_exception.h"
#include "solver/polynomial_text.h"
#include "support/error_message.h"

namespace gram_form_test {

using math::Decimal;
using math::Parameter;
using solver::SOSDependencies;
using solver::SumsOfSquares;
using polynomial_text::basis;
using polynomial_text::entries;
using polynomial_text::Monomial;
using polynomial_text::ParamPolynomial;
using polynomial_text::poly;
using test_support::messageOf;

typedef SumsOfSquares::Matrix Matrix;

// Joins one part per parameter in the iteration order of the object; without entries the result is
// empty. The inner call passes a matrix, so it goes to polynomial_text::entries and does not
// recurse.
std::string entries(const SumsOfSquares& sos)
{
    std::string out;
    for (const auto& entry : sos) {
        out += (out.empty() ? "" : "; ") + entry.first.name() + ": " + entries(entry.second);
    }
    return out;
}

const Parameter a("a", Parameter::NONE);
const Parameter b("b", Parameter::POSITIVE);
// Terms without a parameter are stored under this default parameter, so its name stands before
// their matrix in the expected texts.
const std::string dflt = ParamPolynomial::Term::getDefaultParameter().name();

TEST(SumsOfSquaresTest, TheConstantOneIsTheOneByOneMatrixOne)
{
    const SumsOfSquares sos(poly("1"), basis({"1"}));
    EXPECT_EQ(sos.dimension(), 1u);
    EXPECT_EQ(entries(sos), dflt + ": (0,0)=1");
    // One monomial has the single product 1 * 1, so no two products can be equal.
    EXPECT_EQ(SOSDependencies(basis({"1"})).entries().size(), 0u);
}

TEST(SumsOfSquaresTest, SplitsEveryTermByItsFixedHalves)
{
    // Basis 1, x, y, x^2, x*y, y^2 (indices 0 to 5). x^3*y: the first odd
    // exponent puts its larger part left (x^2 | x*y); x*y^3: x gives x | 1,
    // y's smaller part 1 goes left (x*y | y^2).
    const auto b6 = basis({"1", "x", "y", "x^2", "x*y", "y^2"});
    const SumsOfSquares sos(poly("2*x^3*y + a*x*y^3 - 3*x*y + a*x^4 + 5", {a}), b6);
    // Squares such as x^4 = x^2 * x^2 go undivided to the diagonal. Other terms are halved over
    // two mirrored entries: -3*x*y gives -3/2 at (1,2) and at (2,1).
    EXPECT_EQ(entries(sos), dflt + ": (0,0)=5 (1,2)=-3/2 (2,1)=-3/2 (3,4)=1 (4,3)=1; a: (3,3)=1 (4,5)=1/2 (5,4)=1/2");
}

TEST(SumsOfSquaresTest, ReverseGivesBackThePolynomial)
{
    const auto b6 = basis({"1", "x", "y", "x^2", "x*y", "y^2"});
    const ParamPolynomial p = poly("2*x^3*y + a*x*y^3 - 3*x*y + b*x^4 - 1/3*b*y^2 + a*y + 5", {a, b});
    const SumsOfSquares sos(p, b6);
    ParamPolynomial rebuilt;
    // The matrices know monomials only by index, so reverse needs the same basis in the same order
    // as the constructor.
    sos.reverse(b6, rebuilt);
    EXPECT_EQ(math_test::text(rebuilt), math_test::text(p));
    // Reverse adds to what is there.
    sos.reverse(b6, rebuilt);
    // A caller that wants the polynomial alone must therefore pass in a zero polynomial.
    EXPECT_EQ(math_test::text(rebuilt), math_test::text(p + p));
}

TEST(SumsOfSquaresTest, SearchesAPairWhenTheFixedSplitMisses)
{
    // x*y splits as x | y, neither in the basis; 1 * x*y is the pair.
    const SumsOfSquares sos(poly("x^2*y^2 + x*y + 1"), basis({"1", "x*y"}));
    EXPECT_EQ(entries(sos), dflt + ": (0,0)=1 (0,1)=1/2 (1,0)=1/2 (1,1)=1");
}

TEST(SumsOfSquaresTest, ATermWithoutAnyPairIsNamedWithItsHalvesAndTheBasis)
{
    // Products of 1 and x^2 are 1, x^2 and x^4, so the search finds no pair for x^3 either. The
    // message names both halves of the fixed split, x^2 and x.
    EXPECT_EQ(messageOf<solver::SolverException>([]() { SumsOfSquares(poly("3*x^3 + 1"), basis({"1", "x^2"})); }),
              "No SumsOfSquares for polynomial +3*x^3+1 failed monomial is +x^3. The polytope lacks the monomials "
              "+x^2 or +x. The polytope is {+1,+x^2,}");
}

TEST(SumsOfSquaresTest, TermsWithCoefficientZeroNeedNoPlace)
{
    // A lone term 0*a, which a parametric polynomial may keep.
    const SumsOfSquares sos(ParamPolynomial(Decimal(0), a), basis({"x"}));
    // The only product of this basis is x^2, so the constant monomial of 0*a would have no pair if
    // it were looked up.
    EXPECT_TRUE(sos.entries().empty());
}

TEST(SumsOfSquaresTest, AddEntrySplitsOffDiagonalValuesInHalves)
{
    SumsOfSquares sos(poly("0"), basis({"1", "x"}));
    sos.addEntry(a, 1, 1, Decimal(3));
    sos.addEntry(a, 0, 1, Decimal(1));
    sos.addEntry(a, 1, 0, Decimal(1));
    // The diagonal 3 is stored whole. Each off-diagonal call adds 1/2 to both mirrored entries, so
    // the calls for (0,1) and (1,0) together leave 1 in each.
    EXPECT_EQ(entries(sos), "a: (0,1)=1 (1,0)=1 (1,1)=3");
    const SumsOfSquares copy(sos);
    sos.addEntry(b, 0, 0, Decimal(1));
    // The copy has its own entries: b, added to the original afterwards, does not appear in it.
    EXPECT_EQ(copy.entries().size(), 1u);
}

TEST(SumsOfSquaresTest, LinearMatrixFormHasOneTermPerParameter)
{
    const SumsOfSquares sos(poly("b*x^2 + a*x + 1", {a, b}), basis({"1", "x"}));
    SumsOfSquares::LinMatExpr expression;
    sos.toLinMatrixExpr(expression);
    EXPECT_EQ(polynomial_text::terms(expression),
              (std::vector<std::string>{"C:(0,0)=1", "a:(0,1)=1/2 (1,0)=1/2", "b:(1,1)=1"}));
    // The matrix of the default parameter is printed first and without a factor; begin() finds it
    // because that parameter sorts before a and b.
    EXPECT_EQ(math_test::text(sos), "SumsOfSquares: " + math_test::text(sos.entries().begin()->second) + " + a*"
                                        + math_test::text(sos.entries().at(a)) + " + b*"
                                        + math_test::text(sos.entries().at(b)));
}

// Keeps the iteration order, so the tests also pin down the order in which dependencies are
// created.
std::vector<std::string> dependencyEntries(const SOSDependencies& dependencies)
{
    std::vector<std::string> out;
    for (const Matrix& d : dependencies) {
        out.push_back(entries(d));
    }
    return out;
}

TEST(SOSDependenciesTest, EveryTwoEqualProductsGiveOneMatrix)
{
    // x^2 is both 1 * x^2 and x * x. The first fills two mirrored entries with 1, so the diagonal
    // needs -2 to cancel them: 2*x^2 - 2*x^2 = 0.
    EXPECT_EQ(dependencyEntries(SOSDependencies(basis({"1", "x", "x^2"}))),
              std::vector<std::string>{"(0,2)=1 (1,1)=-2 (2,0)=1"});
    // x^4 is (0,4), (1,3) and (2,2): three matrices, not two. Ordered by
    // the earlier product, then the later one.
    EXPECT_EQ(dependencyEntries(SOSDependencies(basis({"1", "x", "x^2", "x^3", "x^4"}))),
              (std::vector<std::string>{
                  "(0,2)=1 (1,1)=-2 (2,0)=1",
                  "(0,3)=1 (1,2)=-1 (2,1)=-1 (3,0)=1",
                  "(0,4)=1 (1,3)=-1 (3,1)=-1 (4,0)=1",
                  "(0,4)=1 (2,2)=-2 (4,0)=1",
                  "(1,3)=1 (2,2)=-2 (3,1)=1",
                  "(1,4)=1 (2,3)=-1 (3,2)=-1 (4,1)=1",
                  "(2,4)=1 (3,3)=-2 (4,2)=1",
              }));
}

TEST(SOSDependenciesTest, EveryMatrixLeavesThePolynomialUnchanged)
{
    // b^T D b = 0 for every D: the Gram form of D reverses to zero.
    const auto b10 = basis({"1", "x", "y", "z", "x^2", "x*y", "y^2", "x*z", "y*z", "z^2"});
    const SOSDependencies dependencies(b10);
    EXPECT_EQ(dependencies.dimension(), 10u);
    // Eighteen monomials, such as x*y, x^2*y and x^2*y^2, have two pairs and give one matrix each.
    // x*y*z has three pairs and gives three more: 18 + 3 = 21.
    EXPECT_EQ(dependencies.entries().size(), 21u);
    for (const Matrix& d : dependencies) {
        SumsOfSquares sos(poly("0"), b10);
        for (unsigned i = 0; i < 10; ++i) {
            for (unsigned j = 0; j < 10; ++j) {
                // Visiting (i, j) and (j, i) adds up both halves.
                sos.addEntry(a, i, j, d.at(i, j));
            }
        }
        ParamPolynomial rebuilt;
        sos.reverse(b10, rebuilt);
        EXPECT_TRUE(rebuilt.isZero()) << entries(d);
    }
}

TEST(SOSDependenciesTest, RefusesTooManyEntriesBeforeAllocatingThem)
{
    // The basis of x^200: 84,575 matrices of 101 x 101 entries, about 14 GB.
    std::vector<std::string> powers;
    // With k pairs for one power there are k*(k-1)/2 matrices: x^100 has 51 pairs and gives 1275.
    for (unsigned k = 0; k <= 100; ++k) {
        powers.push_back("x^" + std::to_string(k));
    }
    // A matrix has four entries, or three if one product is a square, as in 2500 of them: 4 *
    // 84575 - 2500 = 335800.
    EXPECT_EQ(messageOf<solver::SolverException>([&]() { SOSDependencies d(basis(powers)); }),
              "Refusing 84575 dependency matrices over a Gram basis of 101 monomials: 335800 dependency entries "
              "(limit 200000), 862749575 entries in dense matrices (limit 20000000)");
}

TEST(SOSDependenciesTest, RefusesDenseMatricesBeyondTheMemoryLimit)
{
    // 99 dependencies (1 * x_i^2 against x_i * x_i) over 460 monomials: few
    // entries, but 99 * 460^2 dense ones.
    std::vector<std::string> texts{"1"};
    // These 360 plain variables mostly widen the basis: 1 + 360 + 99 = 460 monomials.
    for (unsigned i = 0; i < 360; ++i) {
        texts.push_back("x" + std::to_string(i));
    }
    for (unsigned i = 0; i < 99; ++i) {
        texts.push_back("x" + std::to_string(i) + "^2");
    }
    // With 3 * 99 = 297 entries the first limit is kept, so the dense limit has to refuse on its
    // own.
    EXPECT_EQ(messageOf<solver::SolverException>([&]() { SOSDependencies d(basis(texts)); }),
              "Refusing 99 dependency matrices over a Gram basis of 460 monomials: 297 dependency entries (limit "
              "200000), 20948400 entries in dense matrices (limit 20000000)");
}

} // namespace gram_form_test
