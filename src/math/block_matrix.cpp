/*
 * Strings decimal matrices along a diagonal and turns them into one full matrix or a LaTeX array.
 * Blocks are kept in the order they were added, and that order alone fixes their positions; the
 * total size is summed afresh on each call.
 */
#include "math/block_matrix.h"

#include "writer/latex.h"

namespace math {

BlockMatrix::BlockMatrix() = default;

void BlockMatrix::addBlock(const TMatrix<Decimal>& matrix)
{
    data_.write()->blocks.push_back(matrix);
}

std::uint64_t BlockMatrix::rows() const
{
    // Summed in 64 bits, since block sizes that fit 32 bits each may not do so together: twice
    // 3000000000 rows make 6000000000.
    std::uint64_t sum = 0;
    for (const TMatrix<Decimal>& block : data_->blocks) {
        sum += block.rows();
    }
    return sum;
}

std::uint64_t BlockMatrix::columns() const
{
    std::uint64_t sum = 0;
    for (const TMatrix<Decimal>& block : data_->blocks) {
        sum += block.columns();
    }
    return sum;
}

void BlockMatrix::toMatrix(TMatrix<Decimal>& out) const
{
    const std::uint64_t allRows = rows();
    const std::uint64_t allColumns = columns();
    // Must precede the casts below, which would cut 4294967297 rows down to 1.
    if (allRows > UINT32_MAX || allColumns > UINT32_MAX) {
        throw MatrixException("Block matrix too large for one matrix");
    }
    TMatrix<Decimal> result(static_cast<std::uint32_t>(allRows), static_cast<std::uint32_t>(allColumns),
                            getZero<Decimal>());
    std::uint32_t rowOffset = 0;
    std::uint32_t columnOffset = 0;
    for (const TMatrix<Decimal>& block : data_->blocks) {
        // Only nonzero entries are copied, as the result starts out filled with zeros. After a 2
        // by 3 block, entry (0,1) of the next one lands at (2,4).
        block.forEachNonZero([&](std::uint32_t i, std::uint32_t j, const Decimal& value) {
            result(rowOffset + i, columnOffset + j) = value;
        });
        rowOffset += block.rows();
        columnOffset += block.columns();
    }
    // Assigned last, so an exception thrown earlier leaves the caller's matrix untouched.
    out = result;
}

writer::LaTeX& operator<<(writer::LaTeX& out, const BlockMatrix& matrix)
{
    const writer::LaTeXScope scope = out.alignScope();
    out << "\\left[\\begin{array}{";
    for (std::size_t i = 0; i < matrix.blocks().size(); ++i) {
        out << "c";
    }
    out << "}";
    std::size_t i = 0;
    for (const TMatrix<Decimal>& block : matrix) {
        if (i != 0) {
            out << "\\\\";
        }
        // Block i skips i cells to reach its own column, so the third row starts with "&&"; cells
        // off the diagonal stay blank.
        for (std::size_t k = 0; k < i; ++k) {
            out << "&";
        }
        if (block.isZero()) {
            out << "0";
        } else {
            out << block;
        }
        ++i;
    }
    out << "\\end{array}\\right]";
    return out;
}

} // namespace math
