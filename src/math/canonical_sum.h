#ifndef KORVANTH_MATH_CANONICAL_SUM_H
#define KORVANTH_MATH_CANONICAL_SUM_H

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "math/helpers.h"

namespace math {

namespace polynomial_details {

// What sums need of their summand type, specialised next to it:
// - `compare(a, b)`: three-way order of the keys (what decides whether two
//   summands can be added: the power product, and for parametric terms also
//   the parameter), coefficients aside; negative when a comes before b in
//   the summand type's DEG_REVLEX order;
// - `withCoefficient(s, c)`: the summand of s's key with coefficient c.
template<class Summand>
struct SummandTraits;

// Byte-wise order of two names (symbols and parameters compare by name);
// two handles of one record are equal at once.
template<class Named>
int compare_names(const Named& a, const Named& b)
{
    const std::string& x = a.name();
    const std::string& y = b.name();
    return &x == &y ? 0 : x.compare(y);
}

// A canonical sum: summands of one key added up, zero sums dropped, the rest
// in descending key order; nothing left is the zero summand (the
// default-constructed one). Since it depends only on the multiset of
// summands, a sum may be assembled from parts in any order and made
// canonical once. The functions below move the summands out of the ranges
// they are given.
template<class V_, class Summand>
void push_nonzero(std::vector<Summand>& out, Summand& s)
{
    if (!is_zero<V_>(s.coefficient())) {
        out.push_back(std::move(s));
    }
}

// The sum of summands of one key. The coefficients are added apart: adding
// the summands themselves would turn a partial sum of 0 into the zero
// summand, which has lost the key's parameter.
template<class V_, class Summand>
void push_sum(std::vector<Summand>& out, Summand* const* first, Summand* const* last)
{
    V_ sum = (*first)->coefficient();
    for (Summand* const* s = first + 1; s != last; ++s) {
        sum += (*s)->coefficient();
    }
    if (!is_zero<V_>(sum)) {
        out.push_back(SummandTraits<Summand>::withCoefficient(**first, sum));
    }
}

// The canonical sum of the summands in [first, last), in any order.
template<class V_, class Summand>
std::vector<Summand> sum_up(Summand* first, Summand* last)
{
    std::vector<Summand*> order;
    order.reserve(static_cast<std::size_t>(last - first));
    for (Summand* s = first; s != last; ++s) {
        order.push_back(s);
    }
    const auto before = [](const Summand* a, const Summand* b) { return SummandTraits<Summand>::compare(*b, *a) < 0; };
    // Parts that are canonical already need no sorting.
    if (!std::is_sorted(order.begin(), order.end(), before)) {
        std::sort(order.begin(), order.end(), before);
    }
    std::vector<Summand> result;
    result.reserve(order.size());
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i + 1;
        while (j < order.size() && SummandTraits<Summand>::compare(*order[i], *order[j]) == 0) {
            ++j;
        }
        if (j == i + 1) {
            push_nonzero<V_>(result, *order[i]);
        } else {
            push_sum<V_>(result, order.data() + i, order.data() + j);
        }
        i = j;
    }
    if (result.empty()) {
        result.emplace_back();
    }
    return result;
}

// The canonical sum of two canonical lists, merged in one pass. A lone
// summand counts as canonical (it may be a zero term with a parameter,
// which the sum drops).
template<class V_, class Summand>
std::vector<Summand> merge_sums(Summand* a, Summand* aLast, Summand* b, Summand* bLast)
{
    std::vector<Summand> result;
    result.reserve(static_cast<std::size_t>((aLast - a) + (bLast - b)));
    while (a != aLast && b != bLast) {
        const int c = SummandTraits<Summand>::compare(*a, *b);
        if (c > 0) {
            push_nonzero<V_>(result, *a++);
        } else if (c < 0) {
            push_nonzero<V_>(result, *b++);
        } else {
            Summand* pair[] = {a++, b++};
            push_sum<V_>(result, pair, pair + 2);
        }
    }
    for (; a != aLast; ++a) {
        push_nonzero<V_>(result, *a);
    }
    for (; b != bLast; ++b) {
        push_nonzero<V_>(result, *b);
    }
    if (result.empty()) {
        result.emplace_back();
    }
    return result;
}

// The summands of a polynomial: a canonical list, followed by the summands
// added since, which join it the next time the list is read. A loop of
// additions thus sorts once, not once per addition. Reading is const but
// settles the pending summands, so a polynomial must not be read from two
// threads at once (the system has one).
template<class V_, class Summand>
class SumList {
public:
    // The list is taken as it is (the caller passes a canonical one).
    explicit SumList(std::vector<Summand> summands) : summands_(std::move(summands)), canonical_(summands_.size())
    {
    }

    SumList(const SumList&) = default;
    SumList& operator=(const SumList&) = default;

    // A moved-from list is empty, as a moved-from vector would be.
    SumList(SumList&& other) noexcept : summands_(std::move(other.summands_)), canonical_(other.canonical_)
    {
        other.clear();
    }

    SumList& operator=(SumList&& other) noexcept
    {
        if (this != &other) {
            summands_ = std::move(other.summands_);
            canonical_ = other.canonical_;
            other.clear();
        }
        return *this;
    }

    const std::vector<Summand>& get() const
    {
        settle();
        return summands_;
    }

    void add(const Summand& s)
    {
        summands_.push_back(s);
        limitPending();
    }

    void add(const Summand* first, const Summand* last)
    {
        const std::less<const Summand*> before;
        if (first != last && !before(first, summands_.data()) && before(first, summands_.data() + summands_.size())) {
            // The summands are this list's own.
            const std::vector<Summand> own(first, last);
            summands_.insert(summands_.end(), own.begin(), own.end());
        } else {
            summands_.insert(summands_.end(), first, last);
        }
        limitPending();
    }

    // Changes every summand in place; the caller normalises afterwards.
    template<class Change>
    void forEach(Change change)
    {
        settle();
        for (Summand& s : summands_) {
            change(s);
        }
    }

    // The canonical form of the list as it stands, except that a lone
    // summand is left as it is.
    void normalize()
    {
        settle();
        if (summands_.size() != 1) {
            replace(sum_up<V_>(summands_.data(), summands_.data() + summands_.size()));
        }
    }

    // The canonical sum of the given summands, a lone one included.
    void assignSum(std::vector<Summand>&& summands)
    {
        replace(sum_up<V_>(summands.data(), summands.data() + summands.size()));
    }

private:
    void clear() noexcept
    {
        summands_.clear();
        canonical_ = 0;
    }

    void replace(std::vector<Summand>&& canonical) const
    {
        summands_.swap(canonical);
        canonical_ = summands_.size();
    }

    void settle() const
    {
        if (canonical_ == summands_.size()) {
            return;
        }
        Summand* first = summands_.data();
        std::vector<Summand> added = sum_up<V_>(first + canonical_, first + summands_.size());
        replace(merge_sums<V_>(first, first + canonical_, added.data(), added.data() + added.size()));
    }

    // Many pending summands that cancel would otherwise hold memory that the
    // sum does not need: they join once they outnumber the list twice over.
    void limitPending()
    {
        if (summands_.size() - canonical_ > 2 * canonical_ + 1024) {
            settle();
        }
    }

    mutable std::vector<Summand> summands_;
    mutable std::size_t canonical_;
};

} // namespace polynomial_details

} // namespace math

#endif
