#ifndef KORVANTH_UTILS_VARIANT_H
#define KORVANTH_UTILS_VARIANT_H

#include <istream>
#include <memory>
#include <ostream>
#include <type_traits>

namespace utils {

namespace VariantDetail {

// The value types a Variant can hold; holders of other types are never made.
// Enumerations come with their own stream operators (the configuration's
// do), which the holder's text input and output use.
template<class T>
struct is_held_type
    : std::integral_constant<bool, std::is_same<T, bool>::value || std::is_same<T, int>::value
                                       || std::is_same<T, unsigned int>::value
                                       || std::is_same<T, double>::value || std::is_enum<T>::value> {};

class BaseVariantImpl {
public:
    virtual ~BaseVariantImpl();
    virtual std::istream& read(std::istream& stream);
    virtual std::ostream& write(std::ostream& stream) const;
};

// Text forms: booleans as words whatever the stream's setting; everything
// else but doubles uses its stream operators. A double is written as
// utils::exactText writes it: a finite one with the digits that read back
// here as the same double, not-a-number as "nan" and the infinities as "inf"
// and "-inf". Those three words do not read back: standard extraction knows
// none of them, so the stream fails and the value becomes 0. The one word
// read here besides numbers is the exact "NaN", as not-a-number; no text
// reads as an infinity.
std::istream& readValue(std::istream& stream, bool& value);
std::istream& readValue(std::istream& stream, double& value);
std::ostream& writeValue(std::ostream& stream, const bool& value);
std::ostream& writeValue(std::ostream& stream, const double& value);

template<class T>
std::istream& readValue(std::istream& stream, T& value)
{
    return stream >> value;
}

template<class T>
std::ostream& writeValue(std::ostream& stream, const T& value)
{
    return stream << value;
}

template<class T>
class VariantImpl : public BaseVariantImpl {
public:
    explicit VariantImpl(T value) : value_(value) {}
    VariantImpl(const VariantImpl&) = delete;
    VariantImpl& operator=(const VariantImpl&) = delete;

    std::istream& read(std::istream& stream) override { return readValue(stream, value_); }
    std::ostream& write(std::ostream& stream) const override { return writeValue(stream, value_); }

    const T& value() const { return value_; }

private:
    T value_;
};

// Builds the "could not cast <value> to requested type" error; out of line
// so that the message is formatted in one place.
[[noreturn]] void throwWrongType(const BaseVariantImpl& held);
[[noreturn]] void throwNoValue();

} // namespace VariantDetail

// A typed value of one of the configuration's types (a number, a boolean or
// an enumeration), with text input and output. Copies share the held value:
// `read` changes it for every copy, `value(v)` gives only this Variant a new
// one.
class Variant {
public:
    template<class T>
    struct remove_cvref {
        using type = typename std::remove_cv<typename std::remove_reference<T>::type>::type;
    };

    template<class T, typename std::enable_if<VariantDetail::is_held_type<T>::value, int>::type = 0>
    Variant(T value) : impl_(std::make_shared<VariantDetail::VariantImpl<T>>(value))
    {
    }

    Variant(const Variant& other) = default;
    Variant& operator=(const Variant& other) = default;
    ~Variant() = default;

    bool isValid() const { return static_cast<bool>(impl_); }

    template<class T>
    bool isType() const
    {
        return dynamic_cast<const VariantDetail::VariantImpl<T>*>(impl_.get()) != nullptr;
    }

    template<class T>
    const typename remove_cvref<T>::type& value() const
    {
        using V = typename remove_cvref<T>::type;
        if (!impl_) {
            VariantDetail::throwNoValue();
        }
        auto held = dynamic_cast<const VariantDetail::VariantImpl<V>*>(impl_.get());
        if (held == nullptr) {
            VariantDetail::throwWrongType(*impl_);
        }
        return held->value();
    }

    template<class T>
    void value(const T& value)
    {
        static_assert(VariantDetail::is_held_type<T>::value, "type cannot be held by a Variant");
        impl_ = std::make_shared<VariantDetail::VariantImpl<T>>(value);
    }

    std::istream& read(std::istream& stream) { return impl_->read(stream); }
    std::ostream& write(std::ostream& stream) const { return impl_->write(stream); }

private:
    std::shared_ptr<VariantDetail::BaseVariantImpl> impl_;
};

} // namespace utils

#endif
