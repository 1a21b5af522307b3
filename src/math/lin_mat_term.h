/*
 * Represents one matrix-valued term of a linear sum and plugs it into TLinExpr. A freshly built
 * term and a sum of two non-zero terms both pass through normalize(), which checks the shapes,
 * caches the zero flag and turns zero scalar and product terms into constants. Order places terms
 * that can be merged side by side, and TLinExpr then joins neighbours with isSummable() and
 * operator+=. TLinExpr finds zero terms through the is_zero specialisation, which reads the cached
 * flag.
 */
#ifndef KORVANTH_MATH_LIN_MAT_TERM_H
#define KORVANTH_MATH_LIN_MAT_TERM_H

#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "math/decimal.h"
#include "math/helpers.h"
#include "math/lin_expr.h"
#include "math/math_exception.h"
#include "math/matrix.h"
#include "math/order.h"
#include "math/parameter.h"
#include "utils/exception.h"
#include "utils/shared_data.h"
#include "writer/latex.h"

namespace math {

// The kind of a linear matrix term.
enum class TLinMatTermType : int {
    NONE = -1,    // no matrix; counts as zero
    CONSTANT = 0, // C
    SCALAR = 1,   // p*C for a scalar parameter p
    PRODUCT = 2   // A*P*B for a matrix parameter P
};

std::ostream& operator<<(std::ostream& os, TLinMatTermType type);

// Sorts kinds by their numeric values: NONE, CONSTANT, SCALAR, PRODUCT. Renumbering the enum would
// reorder the terms inside sums.
template<>
class Order<TLinMatTermType> {
public:
    bool operator()(TLinMatTermType a, TLinMatTermType b) const
    {
        return static_cast<int>(a) < static_cast<int>(b);
    }
};

// One matrix-valued term of a linear matrix inequality.
template<class P, class C>
class TLinMatTerm {
public:
    typedef TMatrix<C> Matrix;
    typedef TLinMatTermType Type;

    // The record behind a term. Its constructor sets the sizes to 0 and zero to true as
    // placeholders, so a record is complete only after normalize() has run on it.
    struct Data {
        Data(Type type, const P& parameter, const Matrix& first, const Matrix& second)
            : type(type)
            , parameter(parameter)
            , first(first)
            , second(second)
            , rows(0)
            , columns(0)
            , zero(true)
        {
        }

        Type type;
        // Holds the default parameter for NONE and CONSTANT terms, which is how a missing
        // parameter is marked.
        P parameter;
        Matrix first;  // A of a product term, empty otherwise
        Matrix second; // C of a constant or scalar term, B of a product term
        // Filled in by normalize() from the matrices; a NONE term keeps 0 for both sizes.
        std::uint32_t rows;
        std::uint32_t columns;
        // Set by normalize(), through which every change passes: sorting and
        // summing terms asks for it at every comparison, and scanning a
        // dense matrix each time cost most of building a large sum.
        bool zero;
    };

    // A NONE term has no shape, counts as zero and can be added to a term of whatever kind.
    // TLinExpr::normalize() puts one into an empty list.
    TLinMatTerm()
        : data_(Type::NONE, getDefaultParam(), Matrix(), Matrix())
    {
        normalize();
    }

    // The zero matrix of the given dimension. Unlike a NONE term it has a definite shape.
    explicit TLinMatTerm(std::uint32_t dimension)
        : data_(Type::CONSTANT, getDefaultParam(), Matrix(), Matrix(dimension, dimension, getZero<C>()))
    {
        normalize();
    }

    // The matrix must be square; otherwise normalize() throws MatrixException.
    explicit TLinMatTerm(const Matrix& matrix)
        : data_(Type::CONSTANT, getDefaultParam(), Matrix(), matrix)
    {
        normalize();
    }

    // The default parameter means that there is none, so the term starts as CONSTANT. A real
    // parameter with a zero matrix starts as SCALAR and is turned into CONSTANT by normalize().
    TLinMatTerm(const P& parameter, const Matrix& matrix)
        : data_(parameter == getDefaultParam() ? Type::CONSTANT : Type::SCALAR, parameter, Matrix(), matrix)
    {
        normalize();
    }

    // Moves copy on purpose: a moved-from handle must stay usable.
    TLinMatTerm(const TLinMatTerm& other) = default;
    TLinMatTerm& operator=(const TLinMatTerm& other) = default;
    ~TLinMatTerm() = default;

    // The default-constructed parameter is the marker for "no parameter". The static is built on
    // first use, so terms may be created during the initialisation of other static objects.
    static P getDefaultParam()
    {
        static const P parameter;
        return parameter;
    }

    Type type() const { return data_->type; }
    bool isTypeNone() const { return type() == Type::NONE; }
    bool isTypeConstant() const { return type() == Type::CONSTANT; }
    bool isTypeScalar() const { return type() == Type::SCALAR; }
    bool isTypeProduct() const { return type() == Type::PRODUCT; }

    // Throws WrongUsage for NONE and CONSTANT terms, so test the kind first, as Order does. The
    // message names the kind, for example "CONSTANT-Matrix has no accessible parameter()".
    const P& parameter() const
    {
        switch (checkedType()) {
        case Type::SCALAR:
        case Type::PRODUCT:
            return data_->parameter;
        default:
            throw utils::WrongUsage(kindWord() + "-Matrix has no accessible parameter()");
        }
    }

    // Serves the two kinds with a single matrix, which is kept in second for both. A product term
    // has to be read through firstMatrix() and secondMatrix().
    const Matrix& matrix() const
    {
        switch (checkedType()) {
        case Type::CONSTANT:
        case Type::SCALAR:
            return data_->second;
        default:
            throw utils::WrongUsage(kindWord() + "-Matrix has no accessible matrix()");
        }
    }

    // Only a product term has a left factor; the other kinds leave first empty and throw here.
    const Matrix& firstMatrix() const
    {
        if (checkedType() != Type::PRODUCT) {
            throw utils::WrongUsage(kindWord() + "-Matrix has no accessible firstMatrix()");
        }
        return data_->first;
    }

    const Matrix& secondMatrix() const
    {
        if (checkedType() != Type::PRODUCT) {
            throw utils::WrongUsage(kindWord() + "-Matrix has no accessible secondMatrix()");
        }
        return data_->second;
    }

    // Costs no scan of the matrix, because normalize() has stored the answer. checkedType() is
    // called here just for the exception it throws on an invalid kind.
    bool isZero() const
    {
        checkedType();
        return data_->zero;
    }

    // A product keeps its kind even with the default parameter, since normalize() converts only
    // zero products. The parameter itself therefore has to be compared.
    bool isConstant() const
    {
        switch (checkedType()) {
        case Type::NONE:
        case Type::CONSTANT:
            return true;
        case Type::SCALAR:
        case Type::PRODUCT:
            return data_->parameter == getDefaultParam();
        }
        throw utils::InternalError("unhandled case");
    }

    // Tells whether operator+= can express the sum as one term. p*A and p*B of one shape can be
    // joined to p*(A+B), while p*A and q*A cannot.
    bool isSummable(const TLinMatTerm& other) const
    {
        // Zero is tested before kind and shape, so a zero term combines with a term of another
        // kind or size.
        if (isZero() || other.isZero()) {
            return true;
        }
        if (type() != other.type()) {
            return false;
        }
        switch (checkedType()) {
        case Type::NONE:
            return true;
        case Type::CONSTANT:
            return data_->second.isSummable(other.data_->second);
        case Type::SCALAR:
            return data_->parameter == other.data_->parameter && data_->second.isSummable(other.data_->second);
        case Type::PRODUCT:
            // Products can be joined only over an equal left factor: A*P*B + A*P*D = A*P*(B+D).
            // With different left factors no single product would hold the sum.
            return data_->parameter == other.data_->parameter && data_->first == other.data_->first
                && data_->second.isSummable(other.data_->second);
        }
        throw utils::InternalError("unhandled case");
    }

    TLinMatTerm& operator+=(const TLinMatTerm& other)
    {
        // Checked before anything is written, so a refused addition leaves this term as it was.
        if (!isSummable(other)) {
            std::ostringstream message;
            message << "Cannot add ";
            stream_impl(message, *this, false);
            message << " and ";
            stream_impl(message, other, false);
            throw LinearExpressionException(message.str());
        }
        // Taking over the whole of other brings along its kind, parameter and shape, which a zero
        // term need not share.
        if (isZero()) {
            *this = other;
            return *this;
        }
        if (other.isZero()) {
            return *this;
        }
        // Every kind that is left adds into its second matrix.
        const Matrix added(other.data_->second);
        // other may be this very term. The addend was copied first, so it does not change while
        // the sum is formed.
        data_.write()->second += added;
        // The sum may have cancelled: p*A plus p*(-A) leaves a zero matrix, and this call then
        // turns the term into a constant.
        normalize();
        return *this;
    }

    // Restores the rules the other methods rely on: consistent shapes, an up-to-date zero flag,
    // and no zero term of kind SCALAR or PRODUCT. Code that changes a record has to end here,
    // otherwise isZero() and Order work with an outdated flag.
    void normalize()
    {
        Data& d = *data_.write();
        switch (checkedType()) {
        case Type::NONE:
            d.zero = true;
            return;
        case Type::CONSTANT:
            // Constant terms have to be square, and the same holds for the result of the scalar
            // and product kinds below.
            if (d.second.rows() != d.second.columns()) {
                throw MatrixException("Dimension mismatch in linear matrix constant term");
            }
            d.rows = d.second.rows();
            d.columns = d.second.columns();
            d.zero = d.second.isZero();
            return;
        case Type::SCALAR:
            if (d.second.rows() != d.second.columns() || !d.parameter.isScalar()) {
                throw MatrixException("Dimension mismatch in linear matrix scalar term");
            }
            d.rows = d.second.rows();
            d.columns = d.second.columns();
            d.zero = d.second.isZero();
            // Either condition leaves nothing for the parameter to do. The matrix stays in second,
            // so the constant keeps the shape of the scalar term.
            if (d.zero || d.parameter == getDefaultParam()) {
                d.parameter = getDefaultParam();
                d.type = Type::CONSTANT;
            }
            return;
        case Type::PRODUCT:
            // The inner sizes must meet at the parameter and the outer sizes must give a square
            // result. For example, a 2x3 matrix, a parameter of dimension 3 and a 3x2 matrix give
            // a 2x2 term.
            if (d.first.columns() != d.parameter.dimension() || d.parameter.dimension() != d.second.rows()
                || d.second.columns() != d.first.rows() || !(d.parameter.isSymmetric() || d.parameter.isScalar())) {
                throw MatrixException("Dimension mismatch in linear matrix product term");
            }
            // The sizes are read before the zero case below empties first, because the replacement
            // matrix is built from them.
            d.rows = d.first.rows();
            d.columns = d.second.columns();
            // One zero factor makes the whole product zero, whatever value the parameter takes.
            d.zero = d.first.isZero() || d.second.isZero();
            if (d.zero) {
                d.type = Type::CONSTANT;
                d.first = Matrix();
                d.parameter = getDefaultParam();
                // The zero constant gets the shape of the product, not that of the old right
                // factor: 2x2 in the example above, where second was 3x2.
                d.second = Matrix(d.rows, d.columns, getZero<C>());
            }
            return;
        }
        throw utils::InternalError("unhandled case");
    }

    // The principal subterm on the listed rows and columns.
    TLinMatTerm subterm(const std::vector<std::uint32_t>& indices) const
    {
        switch (checkedType()) {
        case Type::NONE:
            return *this;
        case Type::CONSTANT:
            // Using one index list for rows and columns keeps the result square, as the
            // constructor demands.
            return TLinMatTerm(data_->second.submatrix(indices, indices));
        case Type::SCALAR:
            return TLinMatTerm(data_->parameter, data_->second.submatrix(indices, indices));
        case Type::PRODUCT:
            throw utils::NotYetImplementedException("NotYetImplemented");
        }
        throw utils::InternalError("unhandled case");
    }

    // Replaces the parameter by its value when values maps it; a scalar
    // term needs a 1 x 1 value.
    TLinMatTerm& substitute(const std::map<P, Matrix>& values)
    {
        switch (checkedType()) {
        case Type::NONE:
        case Type::CONSTANT:
            return *this;
        case Type::SCALAR: {
            // A parameter that values does not map leaves the term unchanged, so a sum can be
            // substituted in several steps.
            const auto found = values.find(data_->parameter);
            if (found != values.end()) {
                // toScalar() throws before the assignment, so the term survives a value of the
                // wrong shape. With the value 2, p*C becomes the constant 2*C.
                const C factor = found->second.toScalar();
                *this = TLinMatTerm(factor * data_->second);
            }
            return *this;
        }
        case Type::PRODUCT: {
            // The value takes the place of P between the two factors. Both products and the new
            // term are finished before the assignment, so the old term remains if one of them
            // throws.
            const auto found = values.find(data_->parameter);
            if (found != values.end()) {
                *this = TLinMatTerm(data_->first * (found->second * data_->second));
            }
            return *this;
        }
        }
        throw utils::InternalError("unhandled case");
    }

    // Adds to out without clearing it, which lets TLinExpr::parameters() collect from all its
    // terms into one set.
    std::set<P>& parameters(std::set<P>& out) const
    {
        switch (checkedType()) {
        case Type::SCALAR:
        case Type::PRODUCT:
            out.insert(data_->parameter);
            break;
        default:
            break;
        }
        return out;
    }

    // Text joins the factors with "*"; LaTeX sets them side by side.
    template<class Out>
    static Out& stream_impl(Out& out, const TLinMatTerm& term, bool first)
    {
        const char* const times = std::is_same_v<Out, writer::LaTeX> ? "" : "*";
        // Signs stay inside the matrix entries, so the joining character is '+' even before a
        // matrix with negative entries.
        if (!first) {
            out << '+';
        }
        switch (term.checkedType()) {
        case Type::NONE:
            // Prints the empty matrix, which is "[]" in the text form.
            out << getZero<Matrix>();
            return out;
        case Type::CONSTANT:
            out << term.data_->second;
            return out;
        case Type::SCALAR:
            out << term.data_->parameter;
            out << times;
            out << term.data_->second;
            return out;
        case Type::PRODUCT:
            out << term.data_->first;
            out << times;
            out << term.data_->parameter;
            out << times;
            out << term.data_->second;
            return out;
        }
        throw utils::InternalError("unhandled case");
    }

private:
    // The kind, after making sure it is one of the table.
    Type checkedType() const
    {
        switch (data_->type) {
        case Type::NONE:
        case Type::CONSTANT:
        case Type::SCALAR:
        case Type::PRODUCT:
            return data_->type;
        }
        // Reached only when the stored value matches none of the enumerators, for instance after a
        // cast from an integer.
        throw utils::InternalError("unhandled case");
    }

    std::string kindWord() const
    {
        std::ostringstream word;
        word << data_->type;
        return word.str();
    }

    utils::SharedData<Data> data_;
};

// Passes false for the first-term flag, so a term printed on its own begins with '+'. In a sum,
// writeTerms() sets the flag for the leading term.
template<class P, class C>
std::ostream& operator<<(std::ostream& os, const TLinMatTerm<P, C>& term)
{
    return TLinMatTerm<P, C>::stream_impl(os, term, false);
}

template<class P, class C>
writer::LaTeX& operator<<(writer::LaTeX& out, const TLinMatTerm<P, C>& term)
{
    return TLinMatTerm<P, C>::stream_impl(out, term, false);
}

// Zero terms first, then by kind; within a kind by parameter, then by the
// matrices.
template<class P, class C>
class Order<TLinMatTerm<P, C> > {
public:
    // A strict weak ordering, as std::sort and std::lower_bound require. It compares in the same
    // sequence as isSummable() does, which brings terms that can be merged together.
    bool operator()(const TLinMatTerm<P, C>& a, const TLinMatTerm<P, C>& b) const
    {
        const bool aZero = a.isZero();
        const bool bZero = b.isZero();
        if (aZero != bZero) {
            // When exactly one of the two is zero, that one comes first, whatever its kind.
            return aZero;
        }
        if (a.type() != b.type()) {
            return Order<TLinMatTermType>()(a.type(), b.type());
        }
        const Order<TMatrix<C> > matrixLess;
        switch (a.type()) {
        // NONE terms carry nothing to compare, so they are equivalent to each other.
        case TLinMatTermType::NONE:
            return false;
        case TLinMatTermType::CONSTANT:
            return matrixLess(a.matrix(), b.matrix());
        case TLinMatTermType::SCALAR:
            // The parameter decides before the matrix, so the terms of one parameter form a run
            // that TLinExpr::normalize() can add up.
            if (a.parameter() != b.parameter()) {
                return Order<P>()(a.parameter(), b.parameter());
            }
            return matrixLess(a.matrix(), b.matrix());
        case TLinMatTermType::PRODUCT:
            if (a.parameter() != b.parameter()) {
                return Order<P>()(a.parameter(), b.parameter());
            }
            // The left factor ranks above the right one because products merge only when their
            // left factors are equal.
            if (!(a.firstMatrix() == b.firstMatrix())) {
                return matrixLess(a.firstMatrix(), b.firstMatrix());
            }
            return matrixLess(a.secondMatrix(), b.secondMatrix());
        }
        throw utils::InternalError("unhandled case");
    }
};

// The argument 0 is a dimension, so this is a constant term with a 0x0 matrix and not a NONE term.
template<>
inline const TLinMatTerm<Parameter, Decimal>& getZero<TLinMatTerm<Parameter, Decimal> >()
{
    static const TLinMatTerm<Parameter, Decimal> zero(0);
    return zero;
}

// TLinExpr asks is_zero<Term>, and this specialisation leads that question to the flag cached in
// the term.
template<>
inline bool is_zero<TLinMatTerm<Parameter, Decimal> >(const TLinMatTerm<Parameter, Decimal>& term)
{
    return term.isZero();
}

// Copies a and appends b in one step, so the combined list is normalised once and not for each
// term.
template<class P, class C>
TLinExpr<P, C, TLinMatTerm<P, C> > operator+(const TLinExpr<P, C, TLinMatTerm<P, C> >& a,
                                             const TLinExpr<P, C, TLinMatTerm<P, C> >& b)
{
    TLinExpr<P, C, TLinMatTerm<P, C> > sum(a);
    sum += b;
    return sum;
}

// Goes through writeTerms(), which flags the leading term, so the printed sum does not start with
// '+'.
template<class P, class C>
writer::LaTeX& operator<<(writer::LaTeX& out, const TLinExpr<P, C, TLinMatTerm<P, C> >& expression)
{
    return writeTerms(out, expression);
}

} // namespace math

#endif
