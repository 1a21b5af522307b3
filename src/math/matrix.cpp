/*
 * Implements a sparse matrix whose entries lie in an ordered map under one 64-bit key per
 * position, row after row. A position without an entry reads as zero, yet an entry may also hold a
 * zero, so the comparing and copying code skips such entries. The shape is kept beside the shared
 * entry record and not in it, which is why shapes are checked before entries are combined or
 * compared. Linear matrix terms use these operations to add, order, substitute and print.
 */
#include "math/matrix.h"

#include <iterator>
#include <ostream>
#include <sstream>

#include "writer/latex.h"

namespace math {

namespace {

// Gives the shape for error messages, for example "(2x3)".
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
    , data_()
{
}

template<class T>
TMatrix<T>::TMatrix(std::uint32_t rows, std::uint32_t columns, const T& value)
    : rows_(rows)
    , columns_(columns)
    , transposed_(false)
    , data_()
{
    // Zeros need no entries, so a large zero matrix costs no more than an empty one.
    if (is_zero<T>(value)) {
        return;
    }
    Entries& entries = data_.write()->entries;
    // Multiplied in 64 bits: 70000 rows by 70000 columns are 4900000000 positions, more than 32
    // bits can count.
    const std::uint64_t count = std::uint64_t(rows) * columns;
    for (std::uint64_t at = 0; at < count; ++at) {
        // The keys come in ascending order, so the hint at the end saves a search for each
        // insertion.
        entries.emplace_hint(entries.end(), at, value);
    }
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
    // A non-empty map does not prove a non-zero matrix, because the writable at() can leave stored
    // zeros behind. The values have to be looked at.
    for (const auto& entry : data_->entries) {
        if (!is_zero<T>(entry.second)) {
            return false;
        }
    }
    return true;
}

template<class T>
void TMatrix<T>::checkBounds(std::uint32_t r, std::uint32_t c) const
{
    // The indices are unsigned, so only the upper limits need a test. For a matrix without rows or
    // columns each position is out of bounds.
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
    const auto found = data_->entries.find(key(r, c));
    // Returns a value and not a reference, since an absent entry has nothing to refer to.
    return found == data_->entries.end() ? getZero<T>() : found->second;
}

template<class T>
T& TMatrix<T>::at(std::uint32_t r, std::uint32_t c)
{
    checkBounds(r, c);
    // The caller gets a reference to write through, so a missing entry is created as zero first.
    // Merely reading through this overload therefore also stores an entry.
    return data_.write()->entries.try_emplace(key(r, c), getZero<T>()).first->second;
}

template<class T>
T& TMatrix<T>::operator()(std::uint32_t r, std::uint32_t c)
{
    return at(r, c);
}

// Only the shapes count for addition; the entries are not looked at.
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
TMatrix<T>& TMatrix<T>::addEntries(const TMatrix& other, bool subtract)
{
    // Throws before the record is touched, so a failed addition changes nothing.
    assertSameDimensions(other);
    // Hold other's record: it may be this very record.
    const TMatrix right(other);
    Entries& entries = data_.write()->entries;
    // Both maps are sorted by key, so the place for the next entry is never before the hint. This
    // makes the addition a single forward walk.
    auto hint = entries.begin();
    for (const auto& added : right.data_->entries) {
        if (is_zero<T>(added.second)) {
            continue;
        }
        // Gives the existing entry, or a new zero to add to. Subtracting entries 5 and 1 at keys 0
        // and 2 from a lone 5 at key 0 removes key 0 and creates -1 at key 2.
        hint = entries.try_emplace(hint, added.first, getZero<T>());
        if (subtract) {
            hint->second -= added.second;
        } else {
            hint->second += added.second;
        }
        // Sums that cancel leave no entry behind.
        hint = is_zero<T>(hint->second) ? entries.erase(hint) : std::next(hint);
    }
    return *this;
}

template<class T>
TMatrix<T>& TMatrix<T>::operator+=(const TMatrix& other)
{
    return addEntries(other, false);
}

template<class T>
TMatrix<T>& TMatrix<T>::operator-=(const TMatrix& other)
{
    return addEntries(other, true);
}

template<class T>
TMatrix<T>& TMatrix<T>::operator*=(const T& d)
{
    // d may refer to an entry of this matrix. Scaling [2, 3] by its own first entry must give [4,
    // 6]; reading d again after that entry had become 4 would spoil the second one.
    const T factor(d);
    if (is_zero<T>(factor)) {
        // Removing the entries gives the zero matrix without storing zeros.
        data_.write()->entries.clear();
        return *this;
    }
    for (auto& entry : data_.write()->entries) {
        entry.second *= factor;
    }
    return *this;
}

template<class T>
TMatrix<T>& TMatrix<T>::operator*=(const TMatrix& other)
{
    // Scalar operands are handled before the shape check, which would reject a 1x1 matrix times a
    // 3x4 one.
    if (other.isScalar()) {
        return *this *= other.toScalar();
    }
    if (isScalar()) {
        // Taken before this matrix is overwritten with other on the next line.
        const T factor = toScalar();
        *this = other;
        return *this *= factor;
    }
    assertMultipliable(other);
    // Row k of other, for every k with a stored entry. The sums run on the
    // GMP rationals themselves (the one instance is over Decimal): the
    // handles would clone an implementation object on every single addition.
    std::map<std::uint32_t, std::vector<std::pair<std::uint32_t, mpq_class> > > otherRows;
    // All of other is read into otherRows before this matrix changes, so a matrix can be
    // multiplied by itself.
    other.forEachNonZero([&otherRows](std::uint32_t k, std::uint32_t j, const T& value) {
        otherRows[k].emplace_back(j, value.toGMPRational());
    });
    // This matrix row by row, so that every row of the product is complete
    // before the next one starts.
    std::map<std::uint64_t, mpq_class> sums;
    const std::uint32_t C = other.columns_;
    mpq_class term;
    // Each entry (i, k) meets only the stored entries of row k in other, so the work depends on
    // the non-zero entries and not on the full shapes.
    forEachNonZero([&](std::uint32_t i, std::uint32_t k, const T& value) {
        const auto row = otherRows.find(k);
        if (row == otherRows.end()) {
            return;
        }
        const mpq_class left = value.toGMPRational();
        for (const auto& right : row->second) {
            mpq_mul(term.get_mpq_t(), left.get_mpq_t(), right.second.get_mpq_t());
            // The key belongs to the shape of the product, whose width is C. For a 2x3 times a 3x4
            // matrix, position (1, 2) has the key 1*4 + 2 = 6. A new sum starts at zero.
            mpq_class& sum = sums[std::uint64_t(i) * C + right.first];
            mpq_add(sum.get_mpq_t(), sum.get_mpq_t(), term.get_mpq_t());
        }
    });
    utils::SharedData<Data> product;
    Entries& entries = product.write()->entries;
    for (const auto& sum : sums) {
        // Contributions can cancel, as 2*3 + (-6)*1 does, and such a position gets no entry.
        if (sum.second != 0) {
            entries.emplace_hint(entries.end(), sum.first, T(sum.second));
        }
    }
    // The product is installed only when it is complete. rows_ stays as it is, because the product
    // has the rows of the left operand.
    data_ = product;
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
    return at(0, 0);
}

template<class T>
TMatrix<T> TMatrix<T>::submatrix(std::uint32_t firstRow, std::uint32_t lastRow, std::uint32_t firstColumn,
                                 std::uint32_t lastColumn) const
{
    // The counts wrap like the bounds do, so that row() and column() of a
    // matrix without columns (rows) give an empty result.
    const std::uint32_t resultRows = lastRow - firstRow + 1;
    // Unsigned arithmetic makes this exact even when lastColumn has wrapped: 4294967295 - 0 + 1 is
    // 0 columns.
    const std::uint32_t resultColumns = lastColumn - firstColumn + 1;
    TMatrix result;
    if (resultRows == 0 || resultColumns == 0) {
        result.rows_ = resultRows;
        result.columns_ = resultColumns;
        return result;
    }
    // The first entry that a row-by-row copy would miss, named as reading
    // it would name it, before anything is allocated.
    const std::uint64_t endRow = std::uint64_t(firstRow) + resultRows;
    // Added in 64 bits so that the end cannot wrap around and slip below the real size. Columns 1
    // to 4294967295 end at 4294967296.
    const std::uint64_t endColumn = std::uint64_t(firstColumn) + resultColumns;
    checkBounds(firstRow, firstColumn);
    // Columns are tested before rows, since a row-by-row copy leaves the first row before it
    // reaches a missing row. Asking a 2x2 matrix for rows and columns 0 to 2 reports (0,2).
    if (endColumn > columns_) {
        checkBounds(firstRow, columns_);
    }
    if (endRow > rows_) {
        checkBounds(rows_, firstColumn);
    }
    // The shape has to be set before the loop, because result.key() below depends on it.
    result.rows_ = resultRows;
    result.columns_ = resultColumns;
    Entries& entries = result.data_.write()->entries;
    const auto last = data_->entries.upper_bound(key(lastRow, lastColumn));
    // The key range runs from the first to the last corner and also holds positions outside the
    // block. In a 3x4 matrix, rows 1 to 2 and columns 1 to 2 span the keys 5 to 10, where 7 is
    // (1,3) and 8 is (2,0). The column test drops these.
    for (auto entry = data_->entries.lower_bound(key(firstRow, firstColumn)); entry != last; ++entry) {
        const std::uint32_t r = rowOf(entry->first);
        const std::uint32_t c = columnOf(entry->first);
        if (c >= firstColumn && c <= lastColumn && !is_zero<T>(entry->second)) {
            entries.emplace_hint(entries.end(), result.key(r - firstRow, c - firstColumn), entry->second);
        }
    }
    return result;
}

template<class T>
TMatrix<T> TMatrix<T>::submatrix(const std::vector<std::uint32_t>& rowIndices,
                                 const std::vector<std::uint32_t>& columnIndices) const
{
    TMatrix result;
    result.rows_ = static_cast<std::uint32_t>(rowIndices.size());
    result.columns_ = static_cast<std::uint32_t>(columnIndices.size());
    // An empty list gives an empty result that still has the requested counts. No index of the
    // other list is checked in this case.
    if (rowIndices.empty() || columnIndices.empty()) {
        return result;
    }
    // The first pair that a row-by-row copy would miss, named as reading it
    // would name it.
    for (std::uint32_t c : columnIndices) {
        checkBounds(rowIndices.front(), c);
    }
    // Together with the loop above this covers each index once, without testing all the pairs: row
    // and column limits are independent of each other.
    for (std::uint32_t r : rowIndices) {
        checkBounds(r, columnIndices.front());
    }
    // Where each row and column of this matrix goes; indices may repeat.
    std::map<std::uint32_t, std::vector<std::uint32_t> > rowsTo;
    std::map<std::uint32_t, std::vector<std::uint32_t> > columnsTo;
    for (std::uint32_t i = 0; i < rowIndices.size(); ++i) {
        // With the row list 2, 0, 2, source row 2 goes to result rows 0 and 2, and source row 0
        // goes to result row 1.
        rowsTo[rowIndices[i]].push_back(i);
    }
    for (std::uint32_t j = 0; j < columnIndices.size(); ++j) {
        columnsTo[columnIndices[j]].push_back(j);
    }
    Entries& entries = result.data_.write()->entries;
    forEachNonZero([&](std::uint32_t r, std::uint32_t c, const T& value) {
        const auto toRows = rowsTo.find(r);
        const auto toColumns = columnsTo.find(c);
        if (toRows == rowsTo.end() || toColumns == columnsTo.end()) {
            return;
        }
        for (std::uint32_t i : toRows->second) {
            for (std::uint32_t j : toColumns->second) {
                // Inserted without a hint, because unsorted or repeated indices make the result
                // keys arrive out of order. Each target position is reached at most once.
                entries.emplace(result.key(i, j), value);
            }
        }
    });
    return result;
}

template<class T>
TMatrix<T> TMatrix<T>::row(std::uint32_t i) const
{
    // Without columns, columns_ - 1 wraps to 4294967295, which submatrix() counts as 0 columns.
    // The result is then a 1x0 matrix.
    return submatrix(i, i, 0, columns_ - 1);
}

template<class T>
TMatrix<T> TMatrix<T>::column(std::uint32_t j) const
{
    return submatrix(0, rows_ - 1, j, j);
}

namespace {

// Walks the entries of a matrix that are not zero, in storage order.
template<class Entries>
class NonZeros {
public:
    explicit NonZeros(const Entries& entries) : at_(entries.begin()), end_(entries.end()) { skipZeros(); }

    bool done() const { return at_ == end_; }
    std::uint64_t key() const { return at_->first; }
    const typename Entries::mapped_type& value() const { return at_->second; }
    void next()
    {
        ++at_;
        skipZeros();
    }

private:
    // Leaves at_ on a non-zero entry or at the end. The constructor and next() both call it, so
    // key() and value() may be used whenever done() is false.
    void skipZeros()
    {
        while (at_ != end_ && is_zero(at_->second)) {
            ++at_;
        }
    }

    typename Entries::const_iterator at_;
    typename Entries::const_iterator end_;
};

// The first position at which two matrices of one shape differ, compared
// as mine < theirs; 0 when they are equal. Absent entries are zero.
template<class T, class Entries>
int compareEntries(const Entries& mine, const Entries& theirs)
{
    NonZeros<Entries> a(mine);
    NonZeros<Entries> b(theirs);
    // Walks both lists in step. The smaller key is the first position that only one matrix fills,
    // so its value is compared with zero. With a lone 1 at key 0 against 1 at key 0 and -2 at key
    // 3, the result is 1, because 0 is greater than -2.
    while (!a.done() || !b.done()) {
        if (!b.done() && (a.done() || b.key() < a.key())) {
            return getZero<T>() < b.value() ? -1 : 1;
        }
        if (b.done() || a.key() < b.key()) {
            return a.value() < getZero<T>() ? -1 : 1;
        }
        if (!(a.value() == b.value())) {
            return a.value() < b.value() ? -1 : 1;
        }
        a.next();
        b.next();
    }
    return 0;
}

} // namespace

template<class T>
bool TMatrix<T>::operator==(const TMatrix& other) const
{
    // The entries alone do not tell the shape: a 2x3 and a 3x2 zero matrix both have none. Keys
    // also stand for the same position only if the widths agree.
    if (rows_ != other.rows_ || columns_ != other.columns_) {
        return false;
    }
    // Two handles on one record are equal without a walk through the entries.
    return data_.sameRecord(other.data_) || compareEntries<T>(data_->entries, other.data_->entries) == 0;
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
    // Agrees with operator==: for one shape neither matrix is less than the other exactly when
    // they are equal, which sorting terms depends on.
    return !data_.sameRecord(other.data_) && compareEntries<T>(data_->entries, other.data_->entries) < 0;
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

// The factors may be swapped because the entries are plain numbers, so this gives the same result
// as scaling from the right.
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
    // The stored entries come in the order they are written.
    const typename TMatrix<T>::Entries& entries = matrix.data();
    auto stored = entries.begin();
    // Counts positions the way the keys do, row by row. A 2x2 matrix with entries 1 at keys 0 and
    // 3 is written as "[1, 0; 0, 1]" in the text form.
    std::uint64_t at = 0;
    for (std::uint32_t r = 0; r < matrix.rows(); ++r) {
        if (r != 0) {
            out << rowSeparator;
        }
        for (std::uint32_t c = 0; c < matrix.columns(); ++c, ++at) {
            if (c != 0) {
                out << entrySeparator;
            }
            if (stored != entries.end() && stored->first == at) {
                out << stored->second;
                // Moves on only after a match, so the positions up to the next stored key are
                // filled with zeros.
                ++stored;
            } else {
                out << getZero<T>();
            }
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
    // The scope object lives until the function returns and so spans everything written below.
    const writer::LaTeXScope scope = out.alignScope();
    out << "\\left[\\begin{array}{";
    // The array environment needs one column letter for each column, here c for centred.
    for (std::uint32_t c = 0; c < matrix.columns(); ++c) {
        out << "c";
    }
    out << "}";
    writeEntries(out, matrix, "\\\\", "&");
    out << "\\end{array}\\right]";
    return out;
}

// A 0x0 matrix, which is also what a NONE term prints. It cannot be added to a matrix of another
// shape, as isSummable() compares the sizes.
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

// The template bodies are in this source file, so other files can link only to what is
// instantiated here. A further entry type needs its own lines and a toGMPRational() for the
// product.
template class TMatrix<Decimal>;
template TMatrix<Decimal> operator*(const TMatrix<Decimal>& a, const TMatrix<Decimal>& b);
template TMatrix<Decimal> operator*(const TMatrix<Decimal>& a, const Decimal& d);
template TMatrix<Decimal> operator*(const Decimal& d, const TMatrix<Decimal>& a);
template std::ostream& operator<<(std::ostream& os, const TMatrix<Decimal>& matrix);

} // namespace math
