#ifndef KORVANTH_MATH_MATRIX_H
#define KORVANTH_MATH_MATRIX_H

#include <cstdint>
#include <functional>
#include <iosfwd>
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

// A dense exact matrix. The entries live in one contiguous row-major array
// that copies share until one of them changes.
template<class T>
class TMatrix {
public:
    struct Data {
        explicit Data(std::size_t count) : entries(count) {}
        Data(std::size_t count, const T& value) : entries(count, value) {}
        explicit Data(const std::vector<T>& array) : entries(array) {}
        explicit Data(std::vector<T>&& array) : entries(std::move(array)) {}
        Data(const Data& other) = default;

        std::vector<T> entries;
    };

    TMatrix();
    TMatrix(std::uint32_t rows, std::uint32_t columns, const T& value);
    TMatrix(const TMatrix& other);
    TMatrix& operator=(const TMatrix& other);
    virtual ~TMatrix();

    std::uint32_t rows() const { return rows_; }
    std::uint32_t columns() const { return columns_; }
    bool transposed() const { return transposed_; }
    const std::vector<T>& data() const { return data_->entries; }

    bool isScalar() const { return rows_ == 1 && columns_ == 1; }
    bool isZero() const;

    // Calls f(row, column, entry) for every entry that is not zero, in the
    // order of the storage: the dependency and Gram matrices of the solver
    // chain hold a handful of them among thousands of zeros.
    template<class F>
    void forEachNonZero(F f) const
    {
        const T& zero = getZero<T>();
        const std::vector<T>& values = data_->entries;
        for (std::size_t at = 0; at < values.size(); ++at) {
            if (!(values[at] == zero)) {
                const std::size_t r = transposed_ ? at % rows_ : at / columns_;
                const std::size_t c = transposed_ ? at / rows_ : at % columns_;
                f(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c), values[at]);
            }
        }
    }

    void checkBounds(std::uint32_t r, std::uint32_t c) const;
    T at(std::uint32_t r, std::uint32_t c) const;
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
    TMatrix(std::uint32_t rows, std::uint32_t columns, std::vector<T>&& entries);

    // Applies op(entry, other's entry) to every pair of entries, row by row,
    // after the dimension check.
    template<class Op>
    TMatrix& combineEntries(const TMatrix& other, Op op);

    std::size_t position(std::uint32_t r, std::uint32_t c) const
    {
        return transposed_ ? r + std::size_t(c) * rows_ : c + std::size_t(r) * columns_;
    }

    std::uint32_t rows_;
    std::uint32_t columns_;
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
