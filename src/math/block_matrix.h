#ifndef KORVANTH_MATH_BLOCK_MATRIX_H
#define KORVANTH_MATH_BLOCK_MATRIX_H

#include <cstdint>
#include <vector>

#include "math/matrix.h"
#include "utils/shared_data.h"

namespace writer {
class LaTeX;
}

namespace math {

// Matrices standing on a diagonal, each below and to the right of the one
// before it; blocks need be neither square nor of equal size.
class BlockMatrix {
public:
    typedef std::vector<TMatrix<Decimal> > Blocks;
    typedef Blocks::const_iterator const_iterator;

    struct Data {
        Blocks blocks;
    };

    BlockMatrix();
    // Moves copy on purpose: a moved-from handle must stay usable.
    BlockMatrix(const BlockMatrix& other) = default;
    BlockMatrix& operator=(const BlockMatrix& other) = default;
    ~BlockMatrix() = default;

    void addBlock(const TMatrix<Decimal>& matrix);
    const Blocks& blocks() const { return data_->blocks; }
    const_iterator begin() const { return data_->blocks.begin(); }
    const_iterator end() const { return data_->blocks.end(); }

    std::uint64_t rows() const;
    std::uint64_t columns() const;

    // The whole matrix, zero off the blocks.
    void toMatrix(TMatrix<Decimal>& out) const;

private:
    utils::SharedData<Data> data_;
};

writer::LaTeX& operator<<(writer::LaTeX& out, const BlockMatrix& matrix);

} // namespace math

#endif
