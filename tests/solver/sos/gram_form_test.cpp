#include "solver/sos/sos_dependencies.h"
#include "solver/sos/sums_of_squares.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "math/test_helpers.h"
#include "solver/base/solver_exception.h"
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
const std::string dflt = ParamPolynomial::Term::getDefaultParameter().name();

TEST(SumsOfSquaresTest, TheConstantOneIsTheOneByOneMatrixOne)
{
    const SumsOfSquares sos(poly("1"), basis({"1"}));
    EXPECT_EQ(sos.dimension(), 1u);
    EXPECT_EQ(entries(sos), dflt + ": (0,0)=1");
    EXPECT_EQ(SOSDependencies(basis({"1"})).entries().size(), 0u);
}

TEST(SumsOfSquaresTest, SplitsEveryTermByItsFixedHalves)
{
    // Basis 1, x, y, x^2, x*y, y^2 (indices 0 to 5). x^3*y: the first odd
    // exponent puts its larger part left (x^2 | x*y); x*y^3: x gives x | 1,
    // y's smaller part 1 goes left (x*y | y^2).
    const auto b6 = basis({"1", "x", "y", "x^2", "x*y", "y^2"});
    const SumsOfSquares sos(poly("2*x^3*y + a*x*y^3 - 3*x*y + a*x^4 + 5", {a}), b6);
    EXPECT_EQ(entries(sos), dflt + ": (0,0)=5 (1,2)=-3/2 (2,1)=-3/2 (3,4)=1 (4,3)=1; a: (3,3)=1 (4,5)=1/2 (5,4)=1/2");
}

TEST(SumsOfSquaresTest, ReverseGivesBackThePolynomial)
{
    const auto b6 = basis({"1", "x", "y", "x^2", "x*y", "y^2"});
    const ParamPolynomial p = poly("2*x^3*y + a*x*y^3 - 3*x*y + b*x^4 - 1/3*b*y^2 + a*y + 5", {a, b});
    const SumsOfSquares sos(p, b6);
    ParamPolynomial rebuilt;
    sos.reverse(b6, rebuilt);
    EXPECT_EQ(math_test::text(rebuilt), math_test::text(p));
    // Reverse adds to what is there.
    sos.reverse(b6, rebuilt);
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
    EXPECT_EQ(messageOf<solver::SolverException>([]() { SumsOfSquares(poly("3*x^3 + 1"), basis({"1", "x^2"})); }),
              "No SumsOfSquares for polynomial +3*x^3+1 failed monomial is +x^3. The polytope lacks the monomials "
              "+x^2 or +x. The polytope is {+1,+x^2,}");
}

TEST(SumsOfSquaresTest, TermsWithCoefficientZeroNeedNoPlace)
{
    // A lone term 0*a, which a parametric polynomial may keep.
    const SumsOfSquares sos(ParamPolynomial(Decimal(0), a), basis({"x"}));
    EXPECT_TRUE(sos.entries().empty());
}

TEST(SumsOfSquaresTest, AddEntrySplitsOffDiagonalValuesInHalves)
{
    SumsOfSquares sos(poly("0"), basis({"1", "x"}));
    sos.addEntry(a, 1, 1, Decimal(3));
    sos.addEntry(a, 0, 1, Decimal(1));
    sos.addEntry(a, 1, 0, Decimal(1));
    EXPECT_EQ(entries(sos), "a: (0,1)=1 (1,0)=1 (1,1)=3");
    const SumsOfSquares copy(sos);
    sos.addEntry(b, 0, 0, Decimal(1));
    EXPECT_EQ(copy.entries().size(), 1u);
}

TEST(SumsOfSquaresTest, LinearMatrixFormHasOneTermPerParameter)
{
    const SumsOfSquares sos(poly("b*x^2 + a*x + 1", {a, b}), basis({"1", "x"}));
    SumsOfSquares::LinMatExpr expression;
    sos.toLinMatrixExpr(expression);
    EXPECT_EQ(polynomial_text::terms(expression),
              (std::vector<std::string>{"C:(0,0)=1", "a:(0,1)=1/2 (1,0)=1/2", "b:(1,1)=1"}));
    EXPECT_EQ(math_test::text(sos), "SumsOfSquares: " + math_test::text(sos.entries().begin()->second) + " + a*"
                                        + math_test::text(sos.entries().at(a)) + " + b*"
                                        + math_test::text(sos.entries().at(b)));
}

std::vector<std::string> dependencyEntries(const SOSDependencies& dependencies)
{
    std::vector<std::string> out;
    for (const Matrix& d : dependencies) {
        out.push_back(entries(d));
    }
    return out;
}

TEST(SOSDependenciesTest, EachProductMovesAgainstTheFirstOfItsEqualProducts)
{
    EXPECT_EQ(dependencyEntries(SOSDependencies(basis({"1", "x", "x^2"}))),
              std::vector<std::string>{"(0,2)=1 (1,1)=-2 (2,0)=1"});
    // x^4 is (0,4), (1,3) and (2,2): two directions, both against (0,4).
    // Ordered by the earlier product, then the later one.
    EXPECT_EQ(dependencyEntries(SOSDependencies(basis({"1", "x", "x^2", "x^3", "x^4"}))),
              (std::vector<std::string>{
                  "(0,2)=1 (1,1)=-2 (2,0)=1",
                  "(0,3)=1 (1,2)=-1 (2,1)=-1 (3,0)=1",
                  "(0,4)=1 (1,3)=-1 (3,1)=-1 (4,0)=1",
                  "(0,4)=1 (2,2)=-2 (4,0)=1",
                  "(1,4)=1 (2,3)=-1 (3,2)=-1 (4,1)=1",
                  "(2,4)=1 (3,3)=-2 (4,2)=1",
              }));
}

TEST(SOSDependenciesTest, WithBlocksOnlyProductsWithinABlockMove)
{
    // Blocks by parity: 1, x^2, x^4 and x, x^3. x^3 and x^5 are products
    // across blocks and have no direction; x^4 moves within the first block
    // and, once, against the second.
    EXPECT_EQ(dependencyEntries(SOSDependencies(basis({"1", "x", "x^2", "x^3", "x^4"}), {0, 1, 0, 1, 0})),
              (std::vector<std::string>{
                  "(0,2)=1 (1,1)=-2 (2,0)=1",
                  "(0,4)=1 (1,3)=-1 (3,1)=-1 (4,0)=1",
                  "(0,4)=1 (2,2)=-2 (4,0)=1",
                  "(2,4)=1 (3,3)=-2 (4,2)=1",
              }));
}

// The rank of matrices taken as vectors of their entries, by exact
// elimination.
std::size_t rank(const std::vector<Matrix>& matrices)
{
    std::vector<std::map<std::uint64_t, Decimal> > rows;
    for (const Matrix& m : matrices) {
        std::map<std::uint64_t, Decimal> row;
        m.forEachNonZero([&row, &m](std::uint32_t r, std::uint32_t c, const Decimal& v) {
            row.emplace(std::uint64_t(r) * m.columns() + c, v);
        });
        rows.push_back(row);
    }
    std::size_t rank = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].empty()) {
            continue;
        }
        ++rank;
        const auto [pivot, value] = *rows[i].begin();
        for (std::size_t k = i + 1; k < rows.size(); ++k) {
            const auto found = rows[k].find(pivot);
            if (found == rows[k].end()) {
                continue;
            }
            const Decimal factor = found->second / value;
            for (const auto& [at, v] : rows[i]) {
                Decimal& entry = rows[k][at];
                entry = entry - factor * v;
                if (entry == Decimal(0)) {
                    rows[k].erase(at);
                }
            }
        }
    }
    return rank;
}

// Every difference of two equal products that differ in both indices: the
// directions the spanning set has to reach.
std::vector<Matrix> allDifferences(const std::vector<Monomial>& b)
{
    const std::uint32_t n = static_cast<std::uint32_t>(b.size());
    std::vector<std::pair<std::uint32_t, std::uint32_t> > products;
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t j = i; j < n; ++j) {
            products.emplace_back(i, j);
        }
    }
    std::vector<Matrix> out;
    for (std::size_t p = 0; p < products.size(); ++p) {
        for (std::size_t q = p + 1; q < products.size(); ++q) {
            const auto [i, j] = products[p];
            const auto [k, l] = products[q];
            if (i == k || j == l || !(b[i] * b[j] == b[k] * b[l])) {
                continue;
            }
            Matrix d(n, n, Decimal(0));
            d.at(i, j) += Decimal(1);
            d.at(j, i) += Decimal(1);
            d.at(k, l) -= Decimal(1);
            d.at(l, k) -= Decimal(1);
            out.push_back(d);
        }
    }
    return out;
}

TEST(SOSDependenciesTest, TheDirectionsSpanEveryDifferenceOfEqualProducts)
{
    // Each case: basis, number of independent directions. With distinct
    // monomials that is the number of products minus the number of distinct
    // products. A repeated monomial gives products that share an index with
    // the first of their group: in [x, x, x] they join it through the other
    // members; in [1, x, x, x^2] the two products 1*x (and the two x*x^2)
    // share an index and can never move against each other.
    const std::vector<std::pair<std::vector<std::string>, std::size_t> > cases{
        {{"1", "x", "x^2"}, 6 - 5},
        {{"1", "x", "y", "x^2", "x*y", "y^2"}, 21 - 15},
        {{"1", "x", "y", "z", "x^2", "x*y", "y^2", "x*z", "y*z", "z^2"}, 55 - 35},
        {{"x", "x", "x"}, 6 - 1},
        {{"1", "x", "x", "x^2"}, 3},
    };
    for (const auto& [texts, independent] : cases) {
        const auto b = basis(texts);
        const SOSDependencies dependencies(b);
        const std::vector<Matrix> directions(dependencies.begin(), dependencies.end());
        const std::vector<Matrix> all = allDifferences(b);
        std::vector<Matrix> both(all);
        both.insert(both.end(), directions.begin(), directions.end());
        EXPECT_EQ(directions.size(), independent) << texts.size();
        EXPECT_EQ(rank(directions), independent) << texts.size();
        EXPECT_EQ(rank(all), independent) << texts.size();
        EXPECT_EQ(rank(both), independent) << texts.size();
    }
}

TEST(SOSDependenciesTest, EveryMatrixLeavesThePolynomialUnchanged)
{
    // b^T D b = 0 for every D: the Gram form of D reverses to zero.
    const auto b10 = basis({"1", "x", "y", "z", "x^2", "x*y", "y^2", "x*z", "y*z", "z^2"});
    const SOSDependencies dependencies(b10);
    EXPECT_EQ(dependencies.dimension(), 10u);
    EXPECT_EQ(dependencies.entries().size(), 20u);
    for (const Matrix& d : dependencies) {
        SumsOfSquares sos(poly("0"), b10);
        d.forEachNonZero([&sos](std::uint32_t i, std::uint32_t j, const Decimal& v) {
            // Visiting (i, j) and (j, i) adds up both halves.
            sos.addEntry(a, i, j, v);
        });
        ParamPolynomial rebuilt;
        sos.reverse(b10, rebuilt);
        EXPECT_TRUE(rebuilt.isZero()) << entries(d);
    }
}

TEST(SOSDependenciesTest, RefusesTooManyDirectionsBeforeMakingThem)
{
    // The basis of x^298: 11325 products with 299 distinct values.
    std::vector<std::string> powers;
    for (unsigned k = 0; k < 150; ++k) {
        powers.push_back("x^" + std::to_string(k));
    }
    EXPECT_EQ(messageOf<solver::SolverException>([&]() { SOSDependencies d(basis(powers)); }),
              "Refusing 11026 dependency matrices over a Gram basis of 150 monomials (limit 10000)");
}

TEST(SOSDependenciesTest, ALargeBasisWithFewDirectionsIsCheap)
{
    // 99 directions (1 * x_i^2 against x_i * x_i) over 460 monomials: each
    // stores its three entries, not 460^2.
    std::vector<std::string> texts{"1"};
    for (unsigned i = 0; i < 360; ++i) {
        texts.push_back("x" + std::to_string(i));
    }
    for (unsigned i = 0; i < 99; ++i) {
        texts.push_back("x" + std::to_string(i) + "^2");
    }
    const SOSDependencies dependencies(basis(texts));
    ASSERT_EQ(dependencies.entries().size(), 99u);
    for (const Matrix& d : dependencies) {
        EXPECT_EQ(d.rows(), 460u);
        EXPECT_EQ(d.data().size(), 3u);
    }
}

} // namespace gram_form_test
