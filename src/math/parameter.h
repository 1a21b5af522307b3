#ifndef KORVANTH_MATH_PARAMETER_H
#define KORVANTH_MATH_PARAMETER_H

#include <cstdint>
#include <iosfwd>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "math/order.h"
#include "utils/shared_data.h"

namespace writer {
class LaTeX;
}

namespace math {

// An undetermined coefficient that the solver chain has to determine.
// Parameters are identified by their name alone. Only the weight changes
// after construction, and it changes in the shared record, so that every copy
// sees it.
class Parameter {
public:
    // Bit flags; the type of a parameter is their bitwise or.
    enum Type : int {
        NONE = 0,
        SYMMETRIC = 1,
        POSITIVE = 2,
        STRICTLY_POSITIVE = 4
    };

    // How a validator may repair a violated (negative) value.
    enum class ResolutionType : int {
        NONE = 0,
        SLACK = 1,
        ROUNDING = 2,
        DOUBLING = 3,
        HALVING = 4
    };

    struct Data {
        Data(std::string name, std::uint32_t dimension, int type, double weight, bool alwaysFree,
             ResolutionType resolutionType);

        std::string name;
        std::uint32_t dimension;
        int type;
        double weight;
        bool alwaysFree;
        ResolutionType resolutionType;
    };

    // The placeholder parameter "#DUMMY PARAMETER" (dimension 0); every
    // default-constructed parameter shares its one record.
    Parameter();
    Parameter(const std::string& name, int type, double weight = 0.0, bool alwaysFree = false,
              ResolutionType resolution = ResolutionType::NONE);
    Parameter(const std::string& name, unsigned dimension, int type, double weight, bool alwaysFree,
              ResolutionType resolution);
    // Moves copy on purpose: a moved-from handle must stay usable.
    Parameter(const Parameter& other) = default;
    Parameter& operator=(const Parameter& other) = default;
    ~Parameter() = default;

    const std::string& name() const { return data_->name; }
    std::uint32_t dimension() const { return data_->dimension; }
    int type() const { return data_->type; }
    ResolutionType resolutionType() const { return data_->resolutionType; }
    double weight() const { return data_->weight; }
    // The weight is the one field meant to change for every copy at once
    // (the objective reads it through whichever copy it holds), so it is
    // written in the shared record.
    void weight(double w) const { data_.shared()->weight = w; }

    bool isScalar() const { return dimension() == 1; }
    bool isType(int t, bool exact) const { return exact ? type() == t : (type() & t) == t; }
    bool isNoneType() const { return isType(NONE, true); }
    bool isSymmetric() const { return isType(SYMMETRIC, false); }
    bool isPositive() const { return isType(POSITIVE, false) || isType(STRICTLY_POSITIVE, false); }
    bool isStrictlyPositive() const { return isType(STRICTLY_POSITIVE, false); }
    bool isAlwaysFree() const { return data_->alwaysFree; }

    bool operator==(const Parameter& other) const { return data_.sameRecord(other.data_) || name() == other.name(); }
    bool operator!=(const Parameter& other) const { return name() != other.name(); }
    bool operator<(const Parameter& other) const { return name() < other.name(); }
    bool operator<=(const Parameter& other) const { return name() <= other.name(); }
    bool operator>(const Parameter& other) const { return name() > other.name(); }
    bool operator>=(const Parameter& other) const { return name() >= other.name(); }

private:
    utils::SharedData<Data> data_;
};

std::ostream& operator<<(std::ostream& os, const Parameter& parameter);
writer::LaTeX& operator<<(writer::LaTeX& latex, const Parameter& parameter);
std::ostream& operator<<(std::ostream& os, const Parameter::Type& type);

template<>
class Order<Parameter> {
public:
    bool operator()(const Parameter& a, const Parameter& b) const { return Order<std::string>()(a.name(), b.name()); }
};

namespace parameter_details {

// Whether the arguments of a new parameter are one floating-point number.
template<class... Args>
constexpr bool weight_alone()
{
    if constexpr (sizeof...(Args) == 1) {
        return (std::is_floating_point_v<std::decay_t<Args> > && ...);
    } else {
        return false;
    }
}

} // namespace parameter_details

// Makes parameters with fresh names: the prefix followed by a running
// counter. Copies share the counter, so names stay unique across copies.
class ParameterGenerator {
public:
    struct Data {
        explicit Data(std::string prefix);

        std::string prefix;
        std::uint64_t counter;
    };

    explicit ParameterGenerator(const std::string& prefix);
    ParameterGenerator(const ParameterGenerator& other) = default;
    ParameterGenerator& operator=(const ParameterGenerator& other) = default;
    ~ParameterGenerator() = default;

    // The next name, then the parameter built from it and the arguments (in
    // order: type, weight, alwaysFree, resolution kind).
    template<class... Args, class = std::enable_if_t<!parameter_details::weight_alone<Args...>()> >
    Parameter newParameter(Args&&... args) const
    {
        return Parameter(nextName(), std::forward<Args>(args)...);
    }

    // A weight alone (of any floating-point type) makes an untyped parameter
    // with that objective weight; passed on unchanged, the number would
    // convert to the type flags.
    Parameter newParameter(double weight) const { return Parameter(nextName(), Parameter::NONE, weight); }

private:
    std::string nextName() const;

    utils::SharedData<Data> data_;
};

// Gives parameters the weights they had at construction back when the scope
// ends, also by an error: weights are shared by every copy of a parameter,
// so a temporary objective must not outlive the solve it was set for.
class WeightRestorer {
public:
    explicit WeightRestorer(std::vector<Parameter> parameters);
    ~WeightRestorer();
    WeightRestorer(const WeightRestorer&) = delete;
    WeightRestorer& operator=(const WeightRestorer&) = delete;

private:
    std::vector<std::pair<Parameter, double>> weights_;
};

} // namespace math

#endif
