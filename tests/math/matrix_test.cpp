/*
 * Checks matrices that store only their nonzero entries and share storage between copies until one
 * is written, and block matrices that line up such matrices along a diagonal. Arithmetic, cutting
 * and comparing are tried on small matrices with results worked out by hand, then on one far too
 * large to hold densely. Failures are compared by message, which names the offending index or both
 * shapes. Operands must survive a failed operation unchanged.
 */
#include "math/block_matrix.h"
#include "math/matrix.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <utility>

#include "exact_test_helpers.h"
#include "writer/latex.h"

namespace {

using math::Decimal;
using exact_test::make;
using exact_test::Matrix;
using exact_test::text;

// Fixes the expected type to MatrixException; an exception of another type passes through and
// fails the test.
template<class F>
std::string messageOf(F f)
{
    return exact_test::messageOf<math::MatrixException>(f);
}

TEST(MatrixTest, ConstructionAndPrinting)
{
    // A default matrix has no rows and no stored entries, and counts as zero.
    const Matrix empty;
    EXPECT_EQ(0u, empty.rows());
    EXPECT_TRUE(empty.data().empty());
    EXPECT_TRUE(empty.isZero());
    EXPECT_EQ("[]", text(empty));

    EXPECT_EQ("[1, 0; 0, 1]", text(make({{1, 0}, {0, 1}})));
    const Matrix filled(2, 3, Decimal(0.5));
    EXPECT_EQ("[1/2, 1/2, 1/2; 1/2, 1/2, 1/2]", text(filled));
    EXPECT_FALSE(filled.isZero());
    EXPECT_FALSE(filled.transposed());
    EXPECT_TRUE(Matrix(3, 2, Decimal(0)).isZero());
}

TEST(MatrixTest, BoundsAndDimensionMessages)
{
    Matrix a = make({{1, 2}, {3, 4}});
    const Matrix b(2, 3, Decimal(1));
    EXPECT_EQ("Out of bounds (2,0) >= (2,2)", messageOf([&] { a.at(2, 0); }));
    // The cast picks the const overload of at(), which has its own bounds check to prove; the line
    // before uses the writing one.
    EXPECT_EQ("Out of bounds (0,2) >= (2,2)", messageOf([&] { static_cast<const Matrix&>(a).at(0, 2); }));
    EXPECT_EQ("Dimensions miss match (2x2) and (2x3)", messageOf([&] { a += b; }));
    EXPECT_EQ("Dimensions miss match (2x2) and (2x3)", messageOf([&] { a -= b; }));
    EXPECT_EQ(make({{1, 2}, {3, 4}}), a); // unchanged by the failed sums
    Matrix c(b);
    // A product needs as many columns on the left as rows on the right, here 3 against 2. The
    // target still equals b afterwards.
    EXPECT_EQ("Can not multiply. Dimensions miss match (2x3) and (2x3)", messageOf([&] { c *= b; }));
    EXPECT_EQ(b, c);
    EXPECT_EQ("Can not convert to a scalar.", messageOf([&] { a.toScalar(); }));
    EXPECT_EQ(Decimal(7), make({{7}}).toScalar());
}

TEST(MatrixTest, ScalarRuleOfOneByOneProducts)
{
    const Matrix b = make({{1, 2, 3}, {4, 5, 6}});
    Matrix left(b);
    // A 1 x 1 factor scales the other one, although the inner sizes 3 and 1 do not match.
    left *= make({{5}});
    EXPECT_EQ(make({{5, 10, 15}, {20, 25, 30}}), left);

    Matrix scalar = make({{2}});
    // On the left the scalar takes over the shape of its factor, growing from 1 x 1 to 2 x 3.
    scalar *= b;
    EXPECT_EQ(make({{2, 4, 6}, {8, 10, 12}}), scalar);

    EXPECT_EQ(make({{6}}), make({{2}}) * make({{3}}));
    EXPECT_EQ(make({{3, 6, 9}, {12, 15, 18}}), b * Decimal(3));
    EXPECT_EQ(b * Decimal(3), Decimal(3) * b);
}

TEST(MatrixTest, Product)
{
    const Matrix a = make({{1, 2}, {3, 4}, {5, 6}});
    const Matrix b = make({{1, 0, -1}, {2, 1, 0}});
    const Matrix product = a * b;
    EXPECT_EQ(3u, product.rows());
    EXPECT_EQ(3u, product.columns());
    // First row: 1*1 + 2*2 = 5, 1*0 + 2*1 = 2 and 1*(-1) + 2*0 = -1.
    EXPECT_EQ(make({{5, 2, -1}, {11, 4, -3}, {17, 6, -5}}), product);
    EXPECT_EQ(make({{-4, -4}, {5, 8}}), b * a);

    Matrix half(1, 2, Decimal(0.5));
    // The target changes shape from 1 x 2 to 1 x 3, each entry being half a column sum: 2/2, 2/2
    // and 6/2.
    half *= make({{1, 0, 3}, {1, 2, 3}});
    EXPECT_EQ("[1, 1, 3]", text(half));

    Matrix square = make({{1, 1}, {0, 1}});
    // Target and factor are one object, so the product must not read entries it has already
    // overwritten.
    square *= square;
    EXPECT_EQ(make({{1, 2}, {0, 1}}), square);
}

TEST(MatrixTest, CopiesShareUntilWritten)
{
    const Matrix original = make({{1, 2}, {3, 4}});
    Matrix copy(original);
    // The same address shows that copying duplicates no entries; the write that follows must
    // separate the two.
    EXPECT_EQ(&original.data(), &copy.data());
    copy.at(0, 0) = Decimal(9);
    EXPECT_EQ(Decimal(1), original.at(0, 0));
    EXPECT_EQ(Decimal(9), copy.at(0, 0));

    Matrix sum(original);
    sum += original;
    EXPECT_EQ(make({{2, 4}, {6, 8}}), sum);
    EXPECT_EQ(make({{1, 2}, {3, 4}}), original);
    Matrix self = make({{1, 2}});
    // as_const changes only the type of the reference. The operand is still the matrix being
    // written, so each entry has to be read before it is replaced.
    self += std::as_const(self);
    EXPECT_EQ(make({{2, 4}}), self);
    self -= std::as_const(self);
    EXPECT_TRUE(self.isZero());
}

TEST(MatrixTest, Submatrices)
{
    const Matrix m = make({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    // The four numbers are first and last row, then first and last column, both ends included.
    EXPECT_EQ(make({{4, 5, 6}}), m.submatrix(1, 1, 0, 2));
    // Index lists may be in any order and may repeat: rows 2 and 0 of column 1 give 8 above 2.
    EXPECT_EQ(make({{8}, {2}}), m.submatrix({2, 0}, {1}));
    EXPECT_EQ(make({{1, 3}, {7, 9}}), m.submatrix({0, 2}, {0, 2}));
    EXPECT_EQ(make({{5, 5}, {5, 5}}), m.submatrix({1, 1}, {1, 1}));
    EXPECT_EQ(make({{7, 8, 9}}), m.row(2));
    EXPECT_EQ(make({{2}, {5}, {8}}), m.column(1));
    EXPECT_EQ("Out of bounds (3,0) >= (3,3)", messageOf([&] { m.submatrix(2, 3, 0, 0); }));
    EXPECT_EQ("Out of bounds (0,5) >= (3,3)", messageOf([&] { m.submatrix({0}, {5}); }));
    EXPECT_EQ("Out of bounds (3,0) >= (3,3)", messageOf([&] { m.row(3); }));
    // A range reaching far past the matrix fails before it allocates.
    EXPECT_EQ("Out of bounds (0,3) >= (3,3)", messageOf([&] { m.submatrix(0, 4000000000u, 0, 4000000000u); }));
    // A last row before the first one means an empty result, not an error.
    EXPECT_EQ(0u, m.submatrix(1, 0, 0, 2).rows());
}

TEST(MatrixTest, EqualityAndOrder)
{
    const Matrix a = make({{1, 2}});
    const Matrix b = make({{1, 3}});
    // Two zero matrices of different shape are not equal.
    EXPECT_FALSE(Matrix(2, 2, Decimal(0)) == Matrix(2, 3, Decimal(0)));
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a < a);
    EXPECT_FALSE(a == b);

    // Shapes first: nowhere larger is less, nowhere smaller is not.
    const Matrix small(1, 1, Decimal(9));
    const Matrix wide(1, 3, Decimal(0));
    const Matrix tall(3, 1, Decimal(0));
    EXPECT_TRUE(small < wide);
    EXPECT_FALSE(wide < small);
    EXPECT_TRUE(small < tall);
    // Incomparable shapes still order strictly one way.
    EXPECT_NE(wide < tall, tall < wide);

    // Six are listed, but a occurs twice and the order treats equal matrices as one. The 1 x 1
    // matrix leads despite its 9, since shapes count before entries.
    std::set<Matrix, math::Order<Matrix> > sorted{b, wide, a, small, tall, a};
    EXPECT_EQ(5u, sorted.size());
    EXPECT_EQ(small, *sorted.begin());
}

TEST(MatrixTest, Helpers)
{
    EXPECT_EQ(&math::getZero<Matrix>(), &math::getZero<Matrix>());
    EXPECT_EQ(0u, math::getZero<Matrix>().rows());
    EXPECT_TRUE(math::is_zero(Matrix(2, 2, Decimal(0))));
    EXPECT_FALSE(math::is_zero(make({{0, 1}})));
    EXPECT_TRUE(math::is_summable(make({{0, 1}}), make({{4, 5}})));
    EXPECT_FALSE(math::is_summable(make({{0, 1}}), make({{4}, {5}})));
}

TEST(MatrixTest, NonZeroEntries)
{
    // A zero computed into an entry is skipped like the zeros it was made with.
    Matrix m = make({{0, 5, 0}, {-1, 0, 2}});
    const Matrix before(m);
    // 5 - 5 puts a zero into m alone; the copy made before still lists its 5.
    m.at(0, 1) -= Decimal(5);
    std::ostringstream seen;
    auto list = [&seen](std::uint32_t r, std::uint32_t c, const Decimal& v) {
        seen << "(" << r << "," << c << ")=" << v << " ";
    };
    // Entries are visited row by row and by column within a row.
    m.forEachNonZero(list);
    EXPECT_EQ("(1,0)=-1 (1,2)=2 ", seen.str());
    seen.str("");
    before.forEachNonZero(list);
    EXPECT_EQ("(0,1)=5 (1,0)=-1 (1,2)=2 ", seen.str());
    seen.str("");
    Matrix().forEachNonZero(list);
    EXPECT_EQ("", seen.str());
}

TEST(MatrixTest, OnlyNonZeroEntriesAreStored)
{
    // Far too large to hold densely: every operation here must visit the
    // few stored entries only.
    const std::uint32_t n = 1000000;
    const std::uint32_t last = n - 1;
    Matrix big(n, n, Decimal(0));
    EXPECT_TRUE(big.data().empty());
    EXPECT_TRUE(big.isZero());
    // Row 999999 is written before row 2, yet the visit below must list row 2 first.
    big.at(last, 0) = Decimal(3);
    big.at(2, last) = Decimal(-1);
    big.at(5, 5) = Decimal(0); // a stored zero counts as absent
    // An absent entry reads as 0 through the const overload.
    EXPECT_EQ(Decimal(0), std::as_const(big).at(7, 7));
    std::ostringstream seen;
    big.forEachNonZero([&seen](std::uint32_t r, std::uint32_t c, const Decimal& v) {
        seen << "(" << r << "," << c << ")=" << v << " ";
    });
    EXPECT_EQ("(2,999999)=-1 (999999,0)=3 ", seen.str());

    Matrix same(n, n, Decimal(0));
    // The same entries written in the opposite order and without the stored zero at (5, 5):
    // neither may affect equality or order.
    same.at(2, last) = Decimal(-1);
    same.at(last, 0) = Decimal(3);
    EXPECT_EQ(same, big);
    EXPECT_FALSE(same < big);
    EXPECT_FALSE(big < same);
    // The first difference row by row decides, an absent entry being 0.
    Matrix less(same);
    less.at(0, 1) = Decimal(-7);
    // The first difference is at (0, 1), where -7 stands against an absent 0, so less comes first.
    EXPECT_TRUE(less < big);
    EXPECT_FALSE(big < less);
    Matrix more(same);
    more.at(2, last) = Decimal(0);
    // At (2, 999999) -1 stands against 0, which makes big the smaller one.
    EXPECT_TRUE(big < more);
    EXPECT_FALSE(more == big);

    // Cancelled sums leave nothing stored; a zero factor clears.
    Matrix sum(same);
    sum -= big;
    EXPECT_TRUE(sum.data().empty());
    Matrix scaled(big);
    scaled *= Decimal(0);
    EXPECT_TRUE(scaled.data().empty());

    Matrix column(n, 1, Decimal(0));
    column.at(0, 0) = Decimal(5);
    // Row 999999 of big times the column: 3 * 5 at (999999, 0) only.
    const Matrix product = big * column;
    EXPECT_EQ(n, product.rows());
    EXPECT_EQ(1u, product.columns());
    // The -1 in row 2 meets an absent entry of the column and must leave nothing stored.
    EXPECT_EQ(1u, product.data().size());
    EXPECT_EQ(Decimal(15), product.at(last, 0));

    const Matrix row = big.row(2);
    EXPECT_EQ(1u, row.rows());
    EXPECT_EQ(n, row.columns());
    EXPECT_EQ(Decimal(-1), row.at(0, last));
    EXPECT_EQ(1u, row.data().size());
    // Row 999999 has its 3 in column 0 and row 2 its -1 in column 999999. With the columns listed
    // in reverse that gives {0, 3} and {-1, 0}, the first of them twice.
    EXPECT_EQ(make({{0, 3}, {-1, 0}, {0, 3}}), big.submatrix({last, 2, last}, {last, 0}));
    // The index reported is the one a walk row by row would meet first. Row 0 is fine here, so the
    // bad row shows with column 0; two lines below, column 1000000 already fails in row 0.
    EXPECT_EQ("Out of bounds (1000000,0) >= (1000000,1000000)", messageOf([&] { big.submatrix({0, n}, {0, 1}); }));
    EXPECT_EQ("Out of bounds (1000000,1000000) >= (1000000,1000000)", messageOf([&] { big.submatrix({n}, {n, 0}); }));
    EXPECT_EQ("Out of bounds (0,1000000) >= (1000000,1000000)", messageOf([&] { big.submatrix({0, n}, {0, n}); }));
}

TEST(MatrixTest, LaTeX)
{
    std::ostringstream out;
    {
        writer::LaTeX latex(out, false);
        // Outside an align block the matrix opens and closes one of its own.
        latex << make({{1, 0}, {0, -1}});
    }
    EXPECT_EQ("\n\\begin{align*}\n\\left[\\begin{array}{cc}1&0\\\\0&-1\\end{array}\\right]\n\\end{align*}\n",
              out.str());
}

TEST(BlockMatrixTest, BlocksOnTheDiagonal)
{
    math::BlockMatrix blocks;
    EXPECT_EQ(0u, blocks.rows());
    blocks.addBlock(make({{1, 2}, {3, 4}}));
    // Copied between the two additions, so it must keep a single block.
    math::BlockMatrix copy(blocks);
    blocks.addBlock(make({{5}}));
    EXPECT_EQ(1u, copy.blocks().size());
    EXPECT_EQ(3u, blocks.rows());
    EXPECT_EQ(3u, blocks.columns());

    Matrix whole;
    // Cells outside the blocks are filled with 0, and the size is the sum of the block sizes: 2 +
    // 1.
    blocks.toMatrix(whole);
    EXPECT_EQ(make({{1, 2, 0}, {3, 4, 0}, {0, 0, 5}}), whole);

    math::BlockMatrix uneven;
    uneven.addBlock(make({{1, 2}}));
    // Blocks need not be square. This one starts at row 1 and column 2, where the 1 x 2 block
    // ends, so the whole is 3 x 3.
    uneven.addBlock(make({{3}, {4}}));
    EXPECT_EQ(3u, uneven.rows());
    EXPECT_EQ(3u, uneven.columns());
    // The matrix still holds the previous result; its 3 at (1, 0) must not show through.
    uneven.toMatrix(whole);
    EXPECT_EQ(make({{1, 2, 0}, {0, 0, 3}, {0, 0, 4}}), whole);
}

TEST(BlockMatrixTest, LaTeX)
{
    math::BlockMatrix blocks;
    blocks.addBlock(make({{1}}));
    // A block of zeros is printed as a single 0, whatever its size, and the cells off the diagonal
    // stay blank.
    blocks.addBlock(Matrix(2, 2, Decimal(0)));
    std::ostringstream out;
    {
        writer::LaTeX latex(out, false);
        latex << blocks;
    }
    EXPECT_EQ("\n\\begin{align*}\n\\left[\\begin{array}{cc}\\left[\\begin{array}{c}1\\end{array}\\right]"
              "\\\\&0\\end{array}\\right]\n\\end{align*}\n",
              out.str());
}

} // namespace
