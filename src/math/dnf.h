#ifndef KORVANTH_MATH_DNF_H
#define KORVANTH_MATH_DNF_H

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "math/math_exception.h"
#include "math/operators.h"
#include "math/order.h"
#include "math/polynomial.h"

namespace math {

// Guards and invariants come from the user: an exclusive or of a dozen
// comparisons already multiplies out into thousands of conjuncts, and the
// redundancy test is quadratic. A form that would grow past this many
// conjuncts, or a conjunct past this many literals, is refused.
constexpr std::size_t MAX_DNF_SIZE = 1024;

[[noreturn]] void throwDNFTooLarge(const char* what);

inline void checkDNFSize(std::size_t size, const char* what)
{
    if (size > MAX_DNF_SIZE) {
        throwDNFTooLarge(what);
    }
}

template<class T>
class TDNFConjunct;
template<class T>
class TDNFDisjunct;

// One comparison "p c 0" of a polynomial p with zero.
template<class T>
class TDNFLiteral {
public:
    TDNFLiteral(const T& polynomial, Comparator comparator)
        : symbol_(polynomial), comparator_(comparator), contradiction_(false)
    {
    }

    const T& symbol() const { return symbol_; }
    Comparator comparator() const { return comparator_; }
    bool isContradiction() const { return contradiction_; }

    TDNFLiteral& negate()
    {
        comparator_ = negated(comparator_);
        return *this;
    }

    TDNFLiteral negate() const
    {
        TDNFLiteral copy(*this);
        copy.negate();
        return copy;
    }

    bool isMergeable(const TDNFLiteral& other) const { return symbol_ == other.symbol_; }

    // this := this AND other, for two literals on the same polynomial. A pair
    // that cannot hold together marks this literal as a contradiction and
    // leaves its comparator as it is.
    TDNFLiteral& merge(const TDNFLiteral& other, bool check)
    {
        if (check && !isMergeable(other)) {
            throw LogicException("not mergeable: differnet symbols");
        }
        if (other.contradiction_) {
            contradiction_ = true;
            return *this;
        }
        const int a = static_cast<int>(comparator_);
        const int b = static_cast<int>(other.comparator_);
        if (a < 0 || a > 5 || b < 0 || b > 5) {
            return *this;
        }
        const int cell = mergeTable()[a][b];
        if (cell == CONTRADICTION) {
            contradiction_ = true;
        } else if (cell != KEEP) {
            comparator_ = static_cast<Comparator>(cell);
        }
        return *this;
    }

    bool operator==(const TDNFLiteral& other) const
    {
        return comparator_ == other.comparator_ && symbol_ == other.symbol_;
    }

    bool operator!=(const TDNFLiteral& other) const { return !(*this == other); }

    bool operator<(const TDNFLiteral& other) const
    {
        static const Order<T> order(DEG_REVLEX);
        if (order(symbol_, other.symbol_)) {
            return true;
        }
        if (!(symbol_ == other.symbol_)) {
            return false;
        }
        return static_cast<int>(comparator_) < static_cast<int>(other.comparator_);
    }

private:
    static constexpr int KEEP = -1;
    static constexpr int CONTRADICTION = -2;

    static Comparator negated(Comparator c)
    {
        switch (c) {
        case Comparator::EQ: return Comparator::NE;
        case Comparator::LT: return Comparator::GE;
        case Comparator::LE: return Comparator::GT;
        case Comparator::GT: return Comparator::LE;
        case Comparator::GE: return Comparator::LT;
        case Comparator::NE: return Comparator::EQ;
        }
        return c;
    }

    // Row: this literal's comparator, column: the other one's; a cell holds
    // the comparator of the conjunction, KEEP or CONTRADICTION.
    static const int (&mergeTable())[6][6]
    {
        constexpr int K = KEEP;
        constexpr int C = CONTRADICTION;
        constexpr int EQ = static_cast<int>(Comparator::EQ);
        constexpr int LT = static_cast<int>(Comparator::LT);
        constexpr int GT = static_cast<int>(Comparator::GT);
        static const int table[6][6] = {
            //  ==  <   <=  >   >=  !=0
            {K, C, K, C, K, C},        // ==
            {C, K, K, C, C, K},        // <
            {EQ, LT, K, C, EQ, LT},    // <=
            {C, C, C, K, K, K},        // >
            {EQ, C, EQ, GT, K, GT},    // >=
            {C, LT, LT, GT, GT, K},    // !=0
        };
        return table;
    }

    T symbol_;
    Comparator comparator_;
    bool contradiction_;
};

// A conjunction of literals, sorted, with one literal per polynomial.
template<class T>
class TDNFConjunct {
public:
    using Literal = TDNFLiteral<T>;
    using const_iterator = typename std::vector<Literal>::const_iterator;

    explicit TDNFConjunct(const Literal& literal) : literals_{literal} { normalize(); }

    const std::vector<Literal>& literals() const { return literals_; }
    const_iterator begin() const { return literals_.begin(); }
    const_iterator end() const { return literals_.end(); }
    std::size_t size() const { return literals_.size(); }

    // Unsatisfiable: two of its comparisons on one polynomial exclude each other.
    bool isContradiction() const
    {
        return std::any_of(literals_.begin(), literals_.end(),
                           [](const Literal& l) { return l.isContradiction(); });
    }

    void normalize()
    {
        std::sort(literals_.begin(), literals_.end());
        for (std::size_t i = 0; i < literals_.size(); ++i) {
            while (i + 1 < literals_.size() && literals_[i].isMergeable(literals_[i + 1])) {
                literals_[i].merge(literals_[i + 1], false);
                literals_.erase(literals_.begin() + static_cast<std::ptrdiff_t>(i + 1));
            }
        }
    }

    // Every literal of this conjunct occurs in b, so b implies this one.
    bool dominates(const TDNFConjunct& b) const
    {
        if (b.literals_.size() < literals_.size()) {
            return false;
        }
        std::size_t i = 0;
        for (std::size_t j = 0; j < b.literals_.size() && i < literals_.size(); ++j) {
            if (b.literals_[j] == literals_[i]) {
                ++i;
            } else if (literals_[i] < b.literals_[j]) {
                return false;
            }
        }
        return i == literals_.size();
    }

    TDNFConjunct& conjunct(const std::vector<Literal>& literals)
    {
        checkDNFSize(literals_.size() + literals.size(), "literals in a conjunct");
        const std::vector<Literal> added(literals);
        literals_.insert(literals_.end(), added.begin(), added.end());
        normalize();
        return *this;
    }

    TDNFConjunct conjunct(const std::vector<Literal>& literals) const
    {
        TDNFConjunct copy(*this);
        copy.conjunct(literals);
        return copy;
    }

    TDNFConjunct conjunct(const TDNFConjunct& other) const { return conjunct(other.literals_); }

    TDNFDisjunct<T> negate() const;

    bool operator<(const TDNFConjunct& other) const
    {
        if (literals_.size() != other.literals_.size()) {
            return literals_.size() < other.literals_.size();
        }
        for (std::size_t i = 0; i < literals_.size(); ++i) {
            if (literals_[i] != other.literals_[i]) {
                return literals_[i] < other.literals_[i];
            }
        }
        return false;
    }

private:
    friend class TDNFDisjunct<T>;

    // The empty conjunction, "true"; only the disjunct builds it.
    TDNFConjunct() = default;

    std::vector<Literal> literals_;
};

// A disjunction of conjuncts, sorted and free of redundant conjuncts.
//
// A conjunct that contains a contradiction is unsatisfiable and never kept:
// left in place it would count as a subset of satisfiable conjuncts and
// remove them. So the disjunct without conjuncts is "false", and "true" is
// the disjunct holding the single empty conjunct.
//
// The combining operations work on a copy and take it over at the end, so a
// form that grows too large leaves the disjunct as it was.
template<class T>
class TDNFDisjunct {
public:
    using Literal = TDNFLiteral<T>;
    using Conjunct = TDNFConjunct<T>;
    using const_iterator = typename std::vector<Conjunct>::const_iterator;

    explicit TDNFDisjunct(const Literal& literal) : conjuncts_{Conjunct(literal)} { normalize(); }

    explicit TDNFDisjunct(const std::vector<Conjunct>& conjuncts) : conjuncts_(conjuncts)
    {
        checkDNFSize(conjuncts_.size(), "conjuncts");
        normalize();
    }

    const std::vector<Conjunct>& conjuncts() const { return conjuncts_; }
    const_iterator begin() const { return conjuncts_.begin(); }
    const_iterator end() const { return conjuncts_.end(); }
    std::size_t size() const { return conjuncts_.size(); }

    void normalize()
    {
        conjuncts_.erase(std::remove_if(conjuncts_.begin(), conjuncts_.end(),
                                        [](const Conjunct& c) { return c.isContradiction(); }),
                         conjuncts_.end());
        std::sort(conjuncts_.begin(), conjuncts_.end());
        // A conjunct dominates one of its own size only when the two are
        // equal, and equal conjuncts stand together after sorting; so only
        // larger conjuncts need the subset test.
        conjuncts_.erase(std::unique(conjuncts_.begin(), conjuncts_.end(),
                                     [](const Conjunct& a, const Conjunct& b) { return !(a < b); }),
                         conjuncts_.end());
        for (std::size_t i = 0; i < conjuncts_.size(); ++i) {
            std::size_t j = i + 1;
            while (j < conjuncts_.size() && conjuncts_[j].size() == conjuncts_[i].size()) {
                ++j;
            }
            while (j < conjuncts_.size()) {
                if (conjuncts_[i].dominates(conjuncts_[j])) {
                    conjuncts_.erase(conjuncts_.begin() + static_cast<std::ptrdiff_t>(j));
                } else {
                    ++j;
                }
            }
        }
    }

    // De Morgan: NOT (C1 OR C2 OR ...) is the product of the negated
    // conjuncts, starting from "true" so that NOT false is true.
    TDNFDisjunct& negate() { return assign(negated()); }

    TDNFDisjunct negate() const { return negated(); }

    TDNFDisjunct& conjunct(const TDNFDisjunct& other) { return conjunct(other.conjuncts()); }

    TDNFDisjunct& conjunct(const std::vector<Conjunct>& conjuncts)
    {
        if (!conjuncts.empty() && conjuncts_.size() > MAX_DNF_SIZE / conjuncts.size()) {
            throwDNFTooLarge("conjuncts");
        }
        std::vector<Conjunct> product;
        product.reserve(conjuncts_.size() * conjuncts.size());
        for (const Conjunct& a : conjuncts_) {
            for (const Conjunct& b : conjuncts) {
                product.push_back(a.conjunct(b));
            }
        }
        conjuncts_.swap(product);
        normalize();
        return *this;
    }

    TDNFDisjunct& disjunct(const TDNFDisjunct& other) { return disjunct(other.conjuncts()); }

    TDNFDisjunct& disjunct(const std::vector<Conjunct>& conjuncts)
    {
        checkDNFSize(conjuncts_.size() + conjuncts.size(), "conjuncts");
        const std::vector<Conjunct> added(conjuncts);
        conjuncts_.insert(conjuncts_.end(), added.begin(), added.end());
        normalize();
        return *this;
    }

    // (NOT this) OR (NOT b)
    TDNFDisjunct& nand(const TDNFDisjunct& b)
    {
        TDNFDisjunct result = negated();
        result.disjunct(b.negate());
        return assign(std::move(result));
    }

    // (NOT this) AND (NOT b)
    TDNFDisjunct& nor(const TDNFDisjunct& b)
    {
        TDNFDisjunct result = negated();
        result.conjunct(b.negate());
        return assign(std::move(result));
    }

    // (NOT this AND b) OR (this AND NOT b)
    TDNFDisjunct& exclusiveOr(const TDNFDisjunct& b)
    {
        TDNFDisjunct t(*this);
        t.conjunct(b.negate());
        TDNFDisjunct result = negated();
        result.conjunct(b);
        result.disjunct(t);
        return assign(std::move(result));
    }

    // (NOT this AND NOT b) OR (this AND b)
    TDNFDisjunct& aquiv(const TDNFDisjunct& b)
    {
        TDNFDisjunct t(*this);
        t.conjunct(b);
        TDNFDisjunct result = negated();
        result.conjunct(b.negate());
        result.disjunct(t);
        return assign(std::move(result));
    }

    // (NOT this) OR b
    TDNFDisjunct& implies(const TDNFDisjunct& b)
    {
        TDNFDisjunct result = negated();
        result.disjunct(b);
        return assign(std::move(result));
    }

private:
    friend class TDNFConjunct<T>;

    TDNFDisjunct() = default;

    static TDNFDisjunct truth()
    {
        TDNFDisjunct result;
        result.conjuncts_.push_back(Conjunct());
        return result;
    }

    TDNFDisjunct negated() const
    {
        TDNFDisjunct result = truth();
        for (const Conjunct& c : conjuncts_) {
            result.conjunct(c.negate());
        }
        return result;
    }

    TDNFDisjunct& assign(TDNFDisjunct&& result)
    {
        conjuncts_.swap(result.conjuncts_);
        return *this;
    }

    std::vector<Conjunct> conjuncts_;
};

template<class T>
TDNFDisjunct<T> TDNFConjunct<T>::negate() const
{
    // An unsatisfiable conjunct is false, and its negation true.
    if (isContradiction()) {
        return TDNFDisjunct<T>::truth();
    }
    std::vector<TDNFConjunct> negated;
    negated.reserve(literals_.size());
    for (const Literal& l : literals_) {
        negated.push_back(TDNFConjunct(l.negate()));
    }
    return TDNFDisjunct<T>(negated);
}

extern template class TDNFLiteral<TPolynomial<Symbol, Decimal>>;
extern template class TDNFConjunct<TPolynomial<Symbol, Decimal>>;
extern template class TDNFDisjunct<TPolynomial<Symbol, Decimal>>;

} // namespace math

#endif
