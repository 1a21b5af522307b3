#include "math/matrix.h"

#include <algorithm>
#include <ostream>
#include <sstream>

#include "writer/latex.h"

namespace math {

namespace {

std::string shapeText(std::uint32_t rows, std::uint32_t columns)
{
    std::ostringstream text;
    text << "(" << rows << "x" << columns << ")";
    return text.str();
}

} // namespace

template<class T>
TMatrix<T>::TMatrix()
    : rows_(0)
    , columns_(0)
    , transposed_(false)
    , data_(std::size_t(0))
{
}

template<class T>
TMatrix<T>::TMatrix(std::uint32_t rows, std::uint32_t columns, const T& value)
    : rows_(rows)
    , columns_(columns)
    , transposed_(false)
    , data_(std::size_t(rows) * columns, value)
{
}

template<class T>
TMatrix<T>::TMatrix(std::uint32_t rows, std::uint32_t columns, std::vector<T>&& entries)
    : rows_(rows)
    , columns_(columns)
    , transposed_(false)
    , data_(std::move(entries))
{
}

template<class T>
TMatrix<T>::TMatrix(const TMatrix& other) = default;

template<class T>
TMatrix<T>& TMatrix<T>::operator=(const TMatrix& other) = default;

template<class T>
TMatrix<T>::~TMatrix() = default;

template<class T>
bool TMatrix<T>::isZero() const
{
    const T& zero = getZero<T>();
    for (const T& entry : data_->entries) {
        if (!(entry == zero)) {
            return false;
        }
    }
    return true;
}

template<class T>
void TMatrix<T>::checkBounds(std::uint32_t r, std::uint32_t c) const
{
    if (r >= rows_ || c >= columns_) {
        std::ostringstream message;
        message << "Out of bounds (" << r << "," << c << ") >= (" << rows_ << "," << columns_ << ")";
        throw MatrixException(message.str());
    }
}

template<class T>
T TMatrix<T>::at(std::uint32_t r, std::uint32_t c) const
{
    checkBounds(r, c);
    return data_->entries[position(r, c)];
}

template<class T>
T& TMatrix<T>::at(std::uint32_t r, std::uint32_t c)
{
    checkBounds(r, c);
    data_.prepareWrite();
    return data_->entries[position(r, c)];
}

template<class T>
T& TMatrix<T>::operator()(std::uint32_t r, std::uint32_t c)
{
    return at(r, c);
}

template<class T>
bool TMatrix<T>::isSummable(const TMatrix& other) const
{
    return rows_ == other.rows_ && columns_ == other.columns_;
}

template<class T>
bool TMatrix<T>::isMultipliable(const TMatrix& other) const
{
    return columns_ == other.rows_;
}

template<class T>
void TMatrix<T>::assertSameDimensions(const TMatrix& other) const
{
    if (!isSummable(other)) {
        throw MatrixException("Dimensions miss match " + shapeText(rows_, columns_) + " and "
                              + shapeText(other.rows_, other.columns_));
    }
}

template<class T>
void TMatrix<T>::assertMultipliable(const TMatrix& other) const
{
    if (!isMultipliable(other)) {
        throw MatrixException("Can not multiply. Dimensions miss match " + shapeText(rows_, columns_) + " and "
                              + shapeText(other.rows_, other.columns_));
    }
}

template<class T>
template<class Op>
TMatrix<T>& TMatrix<T>::combineEntries(const TMatrix& other, Op op)
{
    assertSameDimensions(other);
    // Hold other's record: it may be this very record.
    const TMatrix right(other);
    data_.prepareWrite();
    for (std::uint32_t r = 0; r < rows_; ++r) {
        for (std::uint32_t c = 0; c < columns_; ++c) {
            op(data_->entries[position(r, c)], right.data_->entries[right.position(r, c)]);
        }
    }
    return *this;
}

template<class T>
TMatrix<T>& TMatrix<T>::operator+=(const TMatrix& other)
{
    return combineEntries(other, [](T& entry, const T& added) { entry += added; });
}

template<class T>
TMatrix<T>& TMatrix<T>::operator-=(const TMatrix& other)
{
    return combineEntries(other, [](T& entry, const T& subtracted) { entry -= subtracted; });
}

template<class T>
TMatrix<T>& TMatrix<T>::operator*=(const T& d)
{
    const T factor(d);
    data_.prepareWrite();
    for (T& entry : data_->entries) {
        entry *= factor;
    }
    return *this;
}

template<class T>
TMatrix<T>& TMatrix<T>::operator*=(const TMatrix& other)
{
    if (other.isScalar()) {
        return *this *= other.toScalar();
    }
    if (isScalar()) {
        const T factor = toScalar();
        *this = other;
        return *this *= factor;
    }
    assertMultipliable(other);
    const std::uint32_t R = rows_;
    const std::uint32_t K = columns_;
    const std::uint32_t C = other.columns_;
    std::vector<T> product;
    product.reserve(std::size_t(R) * C);
    // Work on the GMP rationals themselves (the one instance is over Decimal):
    // the handles would clone an implementation object on every single addition.
    std::vector<mpq_class> left(std::size_t(R) * K);
    std::vector<mpq_class> right(std::size_t(K) * C);
    for (std::uint32_t i = 0; i < R; ++i) {
        for (std::uint32_t k = 0; k < K; ++k) {
            left[std::size_t(i) * K + k] = data_->entries[position(i, k)].toGMPRational();
        }
    }
    for (std::uint32_t k = 0; k < K; ++k) {
        for (std::uint32_t j = 0; j < C; ++j) {
            right[std::size_t(k) * C + j] = other.data_->entries[other.position(k, j)].toGMPRational();
        }
    }
    mpq_class sum;
    mpq_class term;
    for (std::uint32_t i = 0; i < R; ++i) {
        for (std::uint32_t j = 0; j < C; ++j) {
            sum = 0;
            for (std::uint32_t k = 0; k < K; ++k) {
                mpq_mul(term.get_mpq_t(), left[std::size_t(i) * K + k].get_mpq_t(),
                        right[std::size_t(k) * C + j].get_mpq_t());
                mpq_add(sum.get_mpq_t(), sum.get_mpq_t(), term.get_mpq_t());
            }
            product.emplace_back(sum);
        }
    }
    data_ = utils::SharedData<Data>(std::move(product));
    rows_ = R;
    columns_ = C;
    transposed_ = false;
    return *this;
}

template<class T>
T TMatrix<T>::toScalar() const
{
    if (!isScalar()) {
        throw MatrixException("Can not convert to a scalar.");
    }
    return data_->entries[0];
}

template<class T>
TMatrix<T> TMatrix<T>::submatrix(std::uint32_t firstRow, std::uint32_t lastRow, std::uint32_t firstColumn,
                                 std::uint32_t lastColumn) const
{
    // The counts wrap like the bounds do, so that row() and column() of a
    // matrix without columns (rows) give an empty result.
    const std::uint32_t resultRows = lastRow - firstRow + 1;
    const std::uint32_t resultColumns = lastColumn - firstColumn + 1;
    // Entries are read before the result is allocated: a range reaching past
    // this matrix fails at its first missing entry, before it can ask for
    // more memory than this matrix holds.
    std::vector<T> entries;
    if (resultRows != 0 && resultColumns != 0) {
        entries.reserve(std::min<std::size_t>(std::size_t(resultRows) * resultColumns, data_->entries.size()));
    }
    for (std::uint32_t i = 0; i < resultRows; ++i) {
        for (std::uint32_t j = 0; j < resultColumns; ++j) {
            entries.push_back(at(firstRow + i, firstColumn + j));
        }
    }
    return TMatrix(resultRows, resultColumns, std::move(entries));
}

template<class T>
TMatrix<T> TMatrix<T>::submatrix(const std::vector<std::uint32_t>& rowIndices,
                                 const std::vector<std::uint32_t>& columnIndices) const
{
    std::vector<T> entries;
    entries.reserve(rowIndices.size() * columnIndices.size());
    for (std::uint32_t r : rowIndices) {
        for (std::uint32_t c : columnIndices) {
            entries.push_back(at(r, c));
        }
    }
    return TMatrix(static_cast<std::uint32_t>(rowIndices.size()), static_cast<std::uint32_t>(columnIndices.size()),
                   std::move(entries));
}

template<class T>
TMatrix<T> TMatrix<T>::row(std::uint32_t i) const
{
    return submatrix(i, i, 0, columns_ - 1);
}

template<class T>
TMatrix<T> TMatrix<T>::column(std::uint32_t j) const
{
    return submatrix(0, rows_ - 1, j, j);
}

template<class T>
bool TMatrix<T>::operator==(const TMatrix& other) const
{
    if (rows_ != other.rows_ || columns_ != other.columns_) {
        return false;
    }
    for (std::uint32_t r = 0; r < rows_; ++r) {
        for (std::uint32_t c = 0; c < columns_; ++c) {
            if (!(data_->entries[position(r, c)] == other.data_->entries[other.position(r, c)])) {
                return false;
            }
        }
    }
    return true;
}

template<class T>
bool TMatrix<T>::operator<(const TMatrix& other) const
{
    if (rows_ != other.rows_ || columns_ != other.columns_) {
        // Shapes in lexicographic order: a shape that is nowhere larger comes
        // first, one that is nowhere smaller last, and shapes that are larger
        // in one direction and smaller in the other are still ordered
        // consistently.
        return rows_ < other.rows_ || (rows_ == other.rows_ && columns_ < other.columns_);
    }
    for (std::uint32_t r = 0; r < rows_; ++r) {
        for (std::uint32_t c = 0; c < columns_; ++c) {
            const T& mine = data_->entries[position(r, c)];
            const T& theirs = other.data_->entries[other.position(r, c)];
            if (!(mine == theirs)) {
                return mine < theirs;
            }
        }
    }
    return false;
}

template<class T>
TMatrix<T> operator*(const TMatrix<T>& a, const TMatrix<T>& b)
{
    TMatrix<T> result(a);
    result *= b;
    return result;
}

template<class T>
TMatrix<T> operator*(const TMatrix<T>& a, const T& d)
{
    TMatrix<T> result(a);
    result *= d;
    return result;
}

template<class T>
TMatrix<T> operator*(const T& d, const TMatrix<T>& a)
{
    TMatrix<T> result(a);
    result *= d;
    return result;
}

namespace {

// The entries row by row with the given separators; the text and the LaTeX
// form differ only in these and in what surrounds the rows.
template<class Out, class T>
void writeEntries(Out& out, const TMatrix<T>& matrix, const char* rowSeparator, const char* entrySeparator)
{
    for (std::uint32_t r = 0; r < matrix.rows(); ++r) {
        if (r != 0) {
            out << rowSeparator;
        }
        for (std::uint32_t c = 0; c < matrix.columns(); ++c) {
            if (c != 0) {
                out << entrySeparator;
            }
            out << matrix.at(r, c);
        }
    }
}

} // namespace

template<class T>
std::ostream& operator<<(std::ostream& os, const TMatrix<T>& matrix)
{
    os << "[";
    writeEntries(os, matrix, "; ", ", ");
    return os << "]";
}

writer::LaTeX& operator<<(writer::LaTeX& out, const TMatrix<Decimal>& matrix)
{
    const writer::LaTeXScope scope = out.alignScope();
    out << "\\left[\\begin{array}{";
    for (std::uint32_t c = 0; c < matrix.columns(); ++c) {
        out << "c";
    }
    out << "}";
    writeEntries(out, matrix, "\\\\", "&");
    out << "\\end{array}\\right]";
    return out;
}

template<>
const TMatrix<Decimal>& getZero<TMatrix<Decimal> >()
{
    static const TMatrix<Decimal> zero;
    return zero;
}

template<>
bool is_zero<TMatrix<Decimal> >(const TMatrix<Decimal>& value)
{
    return value.isZero();
}

template<>
bool is_summable<TMatrix<Decimal> >(const TMatrix<Decimal>& a, const TMatrix<Decimal>& b)
{
    return a.isSummable(b);
}

template class TMatrix<Decimal>;
template TMatrix<Decimal> operator*(const TMatrix<Decimal>& a, const TMatrix<Decimal>& b);
template TMatrix<Decimal> operator*(const TMatrix<Decimal>& a, const Decimal& d);
template TMatrix<Decimal> operator*(const Decimal& d, const TMatrix<Decimal>& a);
template std::ostream& operator<<(std::ostream& os, const TMatrix<Decimal>& matrix);

} // namespace math
