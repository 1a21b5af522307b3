#ifndef KORVANTH_MATH_LIN_EXPR_H
#define KORVANTH_MATH_LIN_EXPR_H

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <ostream>
#include <set>
#include <vector>

#include "math/fwd.h"
#include "math/helpers.h"
#include "math/order.h"
#include "utils/shared_data.h"

namespace math {

// A sum of terms linear in parameters, kept in normal form: at least one
// term; no zero term unless it is the only one; sorted by Order<Term>; no two
// neighbours summable.
//
// The term type provides a default constructor giving its zero, isZero (for
// is_zero), isSummable, operator+=, Order and a static stream_impl printer
// with a first-term flag.
template<class P, class C, class Term>
class TLinExpr {
public:
    typedef std::vector<Term> Terms;
    typedef typename Terms::const_iterator const_iterator;

    struct Data {
        Terms terms;
    };

    TLinExpr() { normalize(); }
    explicit TLinExpr(const Term& term)
    {
        data_.write()->terms.push_back(term);
        normalize();
    }
    // The sum of all the terms, normalised once.
    explicit TLinExpr(const Terms& terms)
    {
        data_.write()->terms = terms;
        normalize();
    }
    // Moves copy on purpose: a moved-from handle must stay usable.
    TLinExpr(const TLinExpr& other) = default;
    TLinExpr& operator=(const TLinExpr& other) = default;
    ~TLinExpr() = default;

    const Terms& terms() const { return data_->terms; }
    const_iterator begin() const { return data_->terms.begin(); }
    const_iterator end() const { return data_->terms.end(); }

    TLinExpr& operator+=(const Term& term)
    {
        const Term added(term);
        if (!addToNormalForm(added)) {
            data_.write()->terms.push_back(added);
            normalize();
        }
        return *this;
    }

    // Appends all terms of other and normalises once: the way to build large
    // sums, since every single addition normalises the whole list.
    TLinExpr& operator+=(const TLinExpr& other)
    {
        // Held apart, so that adding an expression to itself is safe.
        const Terms added = other.data_->terms;
        Terms& terms = data_.write()->terms;
        terms.insert(terms.end(), added.begin(), added.end());
        normalize();
        return *this;
    }

    void normalize();

    // The operations below serve sums whose terms know isConstant,
    // parameters and substitute (the linear matrix terms).
    bool isZero() const
    {
        for (const Term& term : data_->terms) {
            if (!term.isZero()) {
                return false;
            }
        }
        return true;
    }

    bool isConstant() const
    {
        for (const Term& term : data_->terms) {
            if (!term.isConstant()) {
                return false;
            }
        }
        return true;
    }

    std::set<P>& parameters(std::set<P>& out) const
    {
        for (const Term& term : data_->terms) {
            term.parameters(out);
        }
        return out;
    }

    // Replaces the parameters that values maps. Nothing changes when one term
    // fails: the result is built apart and installed at the end.
    template<class Values>
    TLinExpr& substitute(const Values& values)
    {
        TLinExpr result;
        for (const Term& term : data_->terms) {
            Term substituted(term);
            substituted.substitute(values);
            // One by one: when everything cancels, the zero term left is
            // the one of the last sum that vanished.
            result += substituted;
        }
        *this = result;
        return *this;
    }

private:
    // Adds one non-zero term to a list in normal form without zero terms,
    // giving the list that appending and normalize() would give: in normal
    // form the terms summable with a non-zero term form at most one
    // neighbour of its sorted position. Returns false, leaving the list
    // alone, for the cases that take the general path.
    bool addToNormalForm(const Term& term)
    {
        Terms& terms = data_.write()->terms;
        if (terms.size() < 2 || is_zero<Term>(term)) {
            return false;
        }
        const auto position = std::lower_bound(terms.begin(), terms.end(), term, Order<Term>());
        auto partner = terms.end();
        if (position != terms.end() && position->isSummable(term)) {
            partner = position;
        } else if (position != terms.begin() && std::prev(position)->isSummable(term)) {
            partner = std::prev(position);
        }
        if (partner == terms.end()) {
            terms.insert(position, term);
            return true;
        }
        Term sum(*partner);
        sum += term;
        if (is_zero<Term>(sum)) {
            // At least two terms were there, so one remains.
            terms.erase(partner);
        } else {
            *partner = sum;
        }
        return true;
    }

    utils::SharedData<Data> data_;
};

template<class P, class C, class Term>
void TLinExpr<P, C, Term>::normalize()
{
    Terms& terms = data_.write()->terms;
    if (terms.size() == 1) {
        return;
    }
    if (terms.empty()) {
        terms.push_back(Term());
        return;
    }

    // Drop zero terms; when all are zero the last one stays.
    {
        Terms kept;
        kept.reserve(terms.size());
        std::size_t remaining = terms.size();
        for (const Term& term : terms) {
            if (remaining > 1 && is_zero<Term>(term)) {
                --remaining;
                continue;
            }
            kept.push_back(term);
        }
        terms.swap(kept);
    }

    // The list usually is a sorted one with a few terms appended: sort only
    // the unsorted tail and merge it in.
    const Order<Term> less;
    const auto unsorted = std::is_sorted_until(terms.begin(), terms.end(), less);
    if (unsorted != terms.end()) {
        const std::ptrdiff_t sortedPrefix = unsorted - terms.begin();
        std::sort(unsorted, terms.end(), less);
        std::inplace_merge(terms.begin(), terms.begin() + sortedPrefix, terms.end(), less);
    }

    // Add up runs of summable neighbours; a sum that came to zero goes,
    // unless it is the last term left.
    Terms merged;
    merged.reserve(terms.size());
    std::size_t next = 0;
    while (next < terms.size()) {
        Term current = terms[next++];
        while (next < terms.size() && current.isSummable(terms[next])) {
            current += terms[next++];
        }
        const std::size_t remaining = merged.size() + 1 + (terms.size() - next);
        if (remaining > 1 && is_zero<Term>(current)) {
            continue;
        }
        merged.push_back(current);
    }
    terms.swap(merged);
}

// The terms in list order, the first flagged as such; on a stream for the
// text form, on a LaTeX writer for the LaTeX form, which each term header
// offers for the sums that have one.
template<class Out, class P, class C, class Term>
Out& writeTerms(Out& out, const TLinExpr<P, C, Term>& expression)
{
    bool first = true;
    for (const Term& term : expression) {
        Term::stream_impl(out, term, first);
        first = false;
    }
    return out;
}

template<class P, class C, class Term>
std::ostream& operator<<(std::ostream& os, const TLinExpr<P, C, Term>& expression)
{
    return writeTerms(os, expression);
}

} // namespace math

#endif
