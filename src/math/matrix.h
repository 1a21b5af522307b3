#ifndef KORVANTH_MATH_MATRIX_H
#define KORVANTH_MATH_MATRIX_H

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <vector>

#include "math/decimal.h"
#include "math/fwd.h"
#include "math/helpers.h"
#include "math/math_exception.h"
#include "math/order.h"
#include "utils/shared_data.h"

namespace writer {
class LaTeX;
}

namespace math {

// An exact matrix that stores only its non-zero entries, keyed by their
// position row by row, in one record that copies share until one of them
// changes. The Gram and dependency matrices of the solver chain hold a
// handful of non-zero entries among thousands of zeros, so neither memory
// nor time grows with rows times columns; every operation below visits the
// stored entries only, except printing, which writes every entry.
//
// An entry written through the writable accessors stays stored even when it
// is (or becomes) zero; every reader treats a stored zero like an absent
// entry.
template<class T>
class TMatrix {
public:
    typedef std::map<std::uint64_t, T> Entries;

    struct Data {
        Data() = default;
        Data(const Data& other) = default;

        Entries entries;
    };

    TMatrix();
    // Stores rows x columns entries only when value is not zero.
    TMatrix(std::uint32_t rows, std::uint32_t columns, const T& value);
    TMatrix(const TMatrix& other);
    TMatrix& operator=(const TMatrix& other);
    virtual ~TMatrix();

    std::uint32_t rows() const { return rows_; }
    std::uint32_t columns() const { return columns_; }
    bool transposed() const { return transposed_; }
    // The stored entries, keyed by row * columns + column.
    const Entries& data() const { return data_->entries; }

    bool isScalar() const { return rows_ == 1 && columns_ == 1; }
    bool isZero() const;

    // Calls f(row, column, entry) for every entry that is not zero, row by
    // row.
    template<class F>
    void forEachNonZero(F f) const
    {
        for (const auto& entry : data_->entries) {
            if (!is_zero<T>(entry.second)) {
                f(rowOf(entry.first), columnOf(entry.first), entry.second);
            }
        }
    }

    void checkBounds(std::uint32_t r, std::uint32_t c) const;
    // A copy of the entry; zero when none is stored.
    T at(std::uint32_t r, std::uint32_t c) const;
    // Stores a zero entry first when none is there. The reference stays
    // valid through further writes of single entries, not through other
    // changes of the matrix (a sum that cancels the entry, a product).
    T& at(std::uint32_t r, std::uint32_t c);
    T& operator()(std::uint32_t r, std::uint32_t c);

    bool isSummable(const TMatrix& other) const;
    bool isMultipliable(const TMatrix& other) const;
    void assertSameDimensions(const TMatrix& other) const;
    void assertMultipliable(const TMatrix& other) const;

    TMatrix& operator+=(const TMatrix& other);
    TMatrix& operator-=(const TMatrix& other);
    TMatrix& operator*=(const T& d);
    // A 1 x 1 factor on either side acts as a scalar.
    TMatrix& operator*=(const TMatrix& other);

    T toScalar() const;

    // All bounds inclusive.
    TMatrix submatrix(std::uint32_t firstRow, std::uint32_t lastRow, std::uint32_t firstColumn,
                      std::uint32_t lastColumn) const;
    TMatrix submatrix(const std::vector<std::uint32_t>& rowIndices,
                      const std::vector<std::uint32_t>& columnIndices) const;
    TMatrix row(std::uint32_t i) const;
    TMatrix column(std::uint32_t j) const;

    bool operator==(const TMatrix& other) const;
    // By shape first, then by the entries row by row.
    bool operator<(const TMatrix& other) const;

private:
    // Adds or subtracts other's entries, after the dimension check.
    TMatrix& addEntries(const TMatrix& other, bool subtract);

    std::uint64_t key(std::uint32_t r, std::uint32_t c) const { return std::uint64_t(r) * columns_ + c; }
    std::uint32_t rowOf(std::uint64_t key) const { return static_cast<std::uint32_t>(key / columns_); }
    std::uint32_t columnOf(std::uint64_t key) const { return static_cast<std::uint32_t>(key % columns_); }

    std::uint32_t rows_;
    std::uint32_t columns_;
    // No operation sets it: the storage is always row by row.
    bool transposed_;
    utils::SharedData<Data> data_;
};

template<class T>
TMatrix<T> operator*(const TMatrix<T>& a, const TMatrix<T>& b);
template<class T>
TMatrix<T> operator*(const TMatrix<T>& a, const T& d);
template<class T>
TMatrix<T> operator*(const T& d, const TMatrix<T>& a);

template<class T>
std::ostream& operator<<(std::ostream& os, const TMatrix<T>& matrix);

writer::LaTeX& operator<<(writer::LaTeX& out, const TMatrix<Decimal>& matrix);

template<class T>
class Order<TMatrix<T> > {
public:
    bool operator()(const TMatrix<T>& a, const TMatrix<T>& b) const
    {
        static const std::less<TMatrix<T> > less;
        return less(a, b);
    }
};

template<>
const TMatrix<Decimal>& getZero<TMatrix<Decimal> >();
template<>
bool is_zero<TMatrix<Decimal> >(const TMatrix<Decimal>& value);
template<>
bool is_summable<TMatrix<Decimal> >(const TMatrix<Decimal>& a, const TMatrix<Decimal>& b);

extern template class TMatrix<Decimal>;
extern template TMatrix<Decimal> operator*(const TMatrix<Decimal>& a, const TMatrix<Decimal>& b);
extern template TMatrix<Decimal> operator*(const TMatrix<Decimal>& a, const Decimal& d);
extern template TMatrix<Decimal> operator*(const Decimal& d, const TMatrix<Decimal>& a);
extern template std::ostream& operator<<(std::ostream& os, const TMatrix<Decimal>& matrix);

} // namespace math

#endif
