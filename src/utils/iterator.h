#ifndef KORVANTH_UTILS_ITERATOR_H
#define KORVANTH_UTILS_ITERATOR_H

// Read-only, forward-only ranges over collections of shared handles whose type
// names only the element: neither the container behind a range, nor how an
// element is taken out of a container entry, nor which elements a filter
// leaves out shows in the range's type.
//
// The element type T is a constant shared pointer (std::shared_ptr<X> const);
// a non-const T is treated the same way, elements are always handed out as
// constant references.

#include "utils/exception.h"
#include "utils/identity.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <set>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace utils {

template<class T>
class Iteratable;
template<class T>
class IteratorHolder;

namespace iterator_detail {

template<class A, class B>
inline constexpr bool same_element_v =
    std::is_same_v<std::remove_cv_t<A>, std::remove_cv_t<B>>;

// Ranges hold iterators into a collection that lives elsewhere, so a
// temporary range may serve as the source of another one; any other
// temporary is the collection itself and would be gone before the first step.
template<class C>
struct is_range : std::false_type {};
template<class T>
struct is_range<Iteratable<T>> : std::true_type {};
template<class T>
struct is_range<IteratorHolder<T>> : std::true_type {};

template<class C>
inline constexpr bool dangles_v = !is_range<std::remove_cv_t<C>>::value;

// Owning pointer to a polymorphic implementation, cloned on copy and
// assignment so that every copy steps or filters on its own. It is never
// empty: it has no move of its own, moving copies.
template<class Base>
class Cloned {
public:
    explicit Cloned(std::unique_ptr<Base> impl) : impl_(std::move(impl)) {}
    Cloned(const Cloned& other) : impl_(other.impl_->clone()) {}
    Cloned& operator=(const Cloned& other)
    {
        // Clone before letting go, so that assigning to itself is safe.
        std::unique_ptr<Base> copy = other.impl_->clone();
        impl_ = std::move(copy);
        return *this;
    }
    ~Cloned() = default;

    Base* operator->() const { return impl_.get(); }
    const Base* get() const { return impl_.get(); }

private:
    std::unique_ptr<Base> impl_;
};

} // namespace iterator_detail

// Keeps every element.
struct Unfiltered {
    template<class E>
    bool operator()(const E&) const noexcept
    {
        return true;
    }
};

// Takes the handle out of a container entry: a set entry (or the element of
// another range) is the handle itself, a map entry yields its key.
// Only entries that hold exactly a T are accepted, so that no converted
// temporary can be handed out by reference.
template<class T>
struct SmartGetter {
    using reference = const std::remove_cv_t<T>&;

    template<class E, class = std::enable_if_t<iterator_detail::same_element_v<E, T>>>
    reference operator()(const E& element) const noexcept
    {
        return element;
    }

    template<class K, class V, class = std::enable_if_t<iterator_detail::same_element_v<K, T>>>
    reference operator()(const std::pair<K, V>& entry) const noexcept
    {
        return entry.first;
    }
};

// Takes the mapped value out of a map entry.
struct ValueGetter {
    template<class K, class V>
    V& operator()(std::pair<K, V>& entry) const noexcept
    {
        return entry.second;
    }
    template<class K, class V>
    const V& operator()(const std::pair<K, V>& entry) const noexcept
    {
        return entry.second;
    }
};

// Forward iterator hiding an underlying iterator together with its getter.
template<class T>
class IteratorWrapper {
public:
    using value_type = std::remove_cv_t<T>;
    using reference = const value_type&;
    using pointer = const value_type*;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::forward_iterator_tag;

    class WrapperBase {
    public:
        virtual ~WrapperBase() = default;
        virtual std::unique_ptr<WrapperBase> clone() const { return innerClone(); }
        virtual const std::type_info& innerType() const = 0;
        virtual bool innerCompare(const WrapperBase* other) const = 0;
        virtual void innerAdvance() = 0;
        virtual reference innerGet() const = 0;
        virtual std::unique_ptr<WrapperBase> innerClone() const = 0;

        // Iterators over different kinds of collection, or with different
        // getters, are unequal; no error.
        bool compare(const WrapperBase* other) const
        {
            if (other == nullptr || other->innerType() != innerType()) {
                return false;
            }
            return innerCompare(other);
        }
        void advance() { innerAdvance(); }
        reference get() const { return innerGet(); }

    protected:
        WrapperBase() = default;
        WrapperBase(const WrapperBase&) = default;
        WrapperBase& operator=(const WrapperBase&) = default;
    };

    template<class It, class Getter>
    class Wrapper : public WrapperBase {
    public:
        Wrapper(It it, Getter getter) : it_(std::move(it)), getter_(std::move(getter)) {}

        const std::type_info& innerType() const override { return typeid(It); }
        bool innerCompare(const WrapperBase* other) const override
        {
            const auto* o = dynamic_cast<const Wrapper*>(other);
            return o != nullptr && o->it_ == it_;
        }
        void innerAdvance() override { ++it_; }
        reference innerGet() const override { return getter_(*it_); }
        std::unique_ptr<WrapperBase> innerClone() const override
        {
            return std::make_unique<Wrapper>(it_, getter_);
        }

    private:
        It it_;
        Getter getter_;
    };

    template<class It, class Getter>
    IteratorWrapper(It it, Getter getter)
        : impl_(std::make_unique<Wrapper<It, Getter>>(std::move(it), std::move(getter)))
    {
        using Entry = decltype(*std::declval<const It&>());
        using Got = decltype(std::declval<const Getter&>()(std::declval<Entry>()));
        static_assert(std::is_lvalue_reference_v<Got>
                          && iterator_detail::same_element_v<std::remove_reference_t<Got>, T>,
                      "the getter must hand out a reference to an element stored in the collection");
    }

    bool operator==(const IteratorWrapper& other) const { return impl_->compare(other.impl_.get()); }
    bool operator!=(const IteratorWrapper& other) const { return !(*this == other); }

    IteratorWrapper& operator++()
    {
        advance();
        return *this;
    }
    reference operator*() const { return get(); }

    void advance() { impl_->advance(); }
    reference get() const { return impl_->get(); }

private:
    iterator_detail::Cloned<WrapperBase> impl_;
};

// Element filter hiding any predicate; the predicate says which elements to
// keep.
template<class T>
class FilterWrapper {
public:
    using reference = const std::remove_cv_t<T>&;

    class FilterBase {
    public:
        virtual ~FilterBase() = default;
        virtual std::unique_ptr<FilterBase> clone() const { return innerClone(); }
        virtual bool skip(reference element) const { return innerSkip(element); }
        virtual std::unique_ptr<FilterBase> innerClone() const = 0;
        virtual bool innerSkip(reference element) const = 0;

    protected:
        FilterBase() = default;
        FilterBase(const FilterBase&) = default;
        FilterBase& operator=(const FilterBase&) = default;
    };

    template<class F>
    class Filter : public FilterBase {
    public:
        explicit Filter(F predicate) : predicate_(std::move(predicate)) {}
        std::unique_ptr<FilterBase> innerClone() const override
        {
            return std::make_unique<Filter>(predicate_);
        }
        bool innerSkip(reference element) const override { return !predicate_(element); }

    private:
        F predicate_;
    };

    template<class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, FilterWrapper>>>
    explicit FilterWrapper(F predicate)
        : impl_(std::make_unique<Filter<std::decay_t<F>>>(std::move(predicate)))
    {
    }

    bool skip(reference element) const { return impl_->skip(element); }

private:
    iterator_detail::Cloned<FilterBase> impl_;
};

// Forward iterator that visits, in the underlying order, only the elements its
// filter accepts. It never stands on a rejected element.
template<class T>
class FilterIterator {
public:
    using value_type = std::remove_cv_t<T>;
    using reference = const value_type&;
    using pointer = const value_type*;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::forward_iterator_tag;

    template<class It, class Pred, class Getter>
    FilterIterator(It begin, It end, Pred predicate, Getter getter)
        : current_(std::move(begin), getter), end_(std::move(end), getter),
          filter_(std::move(predicate))
    {
        init();
    }

    // The new predicate replaces the other iterator's filter; the two are not
    // combined. The scan starts where the other iterator stands.
    template<class Pred>
    FilterIterator(const FilterIterator& other, Pred predicate)
        : current_(other.current_), end_(other.end_), filter_(std::move(predicate))
    {
        init();
    }

    FilterIterator(const FilterIterator&) = default;
    // Each part clones before it lets go, so assigning to itself is safe.
    FilterIterator& operator=(const FilterIterator&) = default;
    ~FilterIterator() = default;

    // Only the positions count: the end and the filter take no part.
    bool operator==(const FilterIterator& other) const { return current_ == other.current_; }
    bool operator!=(const FilterIterator& other) const { return !(*this == other); }

    reference operator*() const
    {
        if (atEnd_) {
            throw InternalError("range iterator dereferenced at its end");
        }
        return *current_;
    }
    FilterIterator& operator++()
    {
        advance();
        return *this;
    }

    void init() { settle(); }

    // Moves at least once; at the end there is nothing to move to.
    void advance()
    {
        if (atEnd_) {
            throw InternalError("range iterator advanced past its end");
        }
        ++current_;
        settle();
    }

private:
    // Steps on to the first accepted element, or to the end. The end test it
    // makes anyway is kept, so that a step or a dereference at the end is
    // refused without a further comparison of the wrapped iterators.
    void settle()
    {
        for (;;) {
            atEnd_ = current_ == end_;
            if (atEnd_ || !filter_.skip(*current_)) {
                return;
            }
            ++current_;
        }
    }

    IteratorWrapper<T> current_;
    IteratorWrapper<T> end_;
    FilterWrapper<T> filter_;
    bool atEnd_ = true;
};

// Number of increments that take a copy of first to last.
template<class T>
std::int64_t distance(const FilterIterator<T>& first, const FilterIterator<T>& last)
{
    std::int64_t count = 0;
    for (FilterIterator<T> it(first); it != last; ++it) {
        ++count;
    }
    return count;
}

// Unfiltered range over a collection; a set (or another range) yields its
// elements, a map its keys.
template<class T>
class Iteratable {
public:
    using iterator = IteratorWrapper<T>;
    using const_iterator = IteratorWrapper<T>;

    template<class C, class = std::enable_if_t<!std::is_base_of_v<Iteratable, std::decay_t<C>>>>
    explicit Iteratable(const C& collection)
        : begin_(collection.begin(), SmartGetter<T>()), end_(collection.end(), SmartGetter<T>())
    {
    }
    template<class C, class = std::enable_if_t<iterator_detail::dangles_v<C>>>
    Iteratable(const C&& collection) = delete;

    Iteratable(const Iteratable&) = default;
    Iteratable& operator=(const Iteratable&) = default;
    ~Iteratable() = default;

    IteratorWrapper<T> begin() const { return begin_; }
    IteratorWrapper<T> end() const { return end_; }

private:
    IteratorWrapper<T> begin_;
    IteratorWrapper<T> end_;
};

// Filtered range over a collection, with an element count.
template<class T>
class IteratorHolder {
public:
    using iterator = FilterIterator<T>;
    using const_iterator = FilterIterator<T>;

    using DummySet = std::set<std::remove_cv_t<T>, IdentityLess>;

    // Never filled: the collection behind the default, empty range.
    static const DummySet& dummy;

    // Reached through a function so that an empty range made while static
    // objects are still being initialised already finds the set built.
    IteratorHolder()
        : begin_(emptySet().begin(), emptySet().end(), Unfiltered(), SmartGetter<T>()),
          end_(emptySet().end(), emptySet().end(), Unfiltered(), SmartGetter<T>())
    {
    }

    template<class C, class Pred, class Getter>
    IteratorHolder(const C& collection, Pred predicate, Getter getter)
        : begin_(collection.begin(), collection.end(), predicate, getter),
          end_(collection.end(), collection.end(), predicate, getter)
    {
    }
    template<class C, class Pred, class Getter, class = std::enable_if_t<iterator_detail::dangles_v<C>>>
    IteratorHolder(const C&& collection, Pred predicate, Getter getter) = delete;

    // The new predicate replaces the other range's filter.
    template<class Pred>
    IteratorHolder(const IteratorHolder& other, Pred predicate)
        : begin_(other.begin_, predicate), end_(other.end_, predicate)
    {
    }

    IteratorHolder(const IteratorHolder&) = default;
    IteratorHolder& operator=(const IteratorHolder&) = default;
    ~IteratorHolder() = default;

    FilterIterator<T> begin() const { return begin_; }
    FilterIterator<T> end() const { return end_; }
    std::int64_t size() const { return utils::distance(begin_, end_); }

private:
    static const DummySet& emptySet()
    {
        static const DummySet set;
        return set;
    }

    FilterIterator<T> begin_;
    FilterIterator<T> end_;
};

template<class T>
const typename IteratorHolder<T>::DummySet& IteratorHolder<T>::dummy = IteratorHolder<T>::emptySet();

} // namespace utils

#endif
