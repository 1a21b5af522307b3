/*
 * Builds parameter records, prints parameters and their types, hands out numbered names and puts
 * saved weights back. A parameter is a handle to a record, so a weight set through one copy is
 * read through the others. The name generator keeps its counter in a shared record in the same
 * way, and the weight restorer relies on the sharing to reach the original parameters through its
 * own copies.
 */
#include "math/parameter.h"

#include <limits>
#include <ostream>

#include "math/math_exception.h"

namespace math {

Parameter::Data::Data(std::string name_, std::uint32_t dimension_, int type_, double weight_, bool alwaysFree_,
                      ResolutionType resolutionType_)
    : name(std::move(name_)),
      dimension(dimension_),
      type(type_),
      weight(weight_),
      alwaysFree(alwaysFree_),
      resolutionType(resolutionType_)
{
}

namespace {

// The function-local static is built on the first call, so default-constructed parameters work
// even during static initialisation elsewhere.
const utils::SharedData<Parameter::Data>& placeholder_parameter()
{
    static const utils::SharedData<Parameter::Data> record(std::string("#DUMMY PARAMETER"), std::uint32_t(0), 0,
                                                           0.0, false, Parameter::ResolutionType::NONE);
    return record;
}

} // namespace

Parameter::Parameter() : data_(placeholder_parameter()) {}

Parameter::Parameter(const std::string& name, int type, double weight, bool alwaysFree, ResolutionType resolution)
    : data_(name, std::uint32_t(1), type, weight, alwaysFree, resolution)
{
}

// Chosen only when all six arguments are given; shorter calls reach the scalar constructor above,
// which fixes the dimension at 1.
Parameter::Parameter(const std::string& name, unsigned dimension, int type, double weight, bool alwaysFree,
                     ResolutionType resolution)
    : data_(name, std::uint32_t(dimension), type, weight, alwaysFree, resolution)
{
}

std::ostream& operator<<(std::ostream& os, const Parameter& parameter)
{
    return os << parameter.name();
}

std::ostream& operator<<(std::ostream& os, const Parameter::Type& type)
{
    switch (type) {
    case Parameter::NONE:
        return os << "NONE";
    case Parameter::SYMMETRIC:
        return os << "SYMMETRIC";
    case Parameter::POSITIVE:
        return os << "POSITIVE";
    case Parameter::STRICTLY_POSITIVE:
        return os << "STRICTLY_POSITIVE";
    }
    // A combination of flags has no name of its own.
    return os;
}

ParameterGenerator::Data::Data(std::string prefix_) : prefix(std::move(prefix_)), counter(0) {}

ParameterGenerator::ParameterGenerator(const std::string& prefix) : data_(prefix) {}

std::string ParameterGenerator::nextName() const
{
    // Copies share the counter by design: a name handed out through one copy
    // is never handed out again through another.
    Data* data = data_.shared();
    // Tested before the increment, because the unsigned counter would wrap to 0 and names would
    // repeat. With prefix "p" the first name is p1.
    if (data->counter == std::numeric_limits<std::uint64_t>::max()) {
        throw MathException("Run out of unique parameter names");
    }
    ++data->counter;
    return data->prefix + std::to_string(data->counter);
}

WeightRestorer::WeightRestorer(std::vector<Parameter> parameters)
{
    weights_.reserve(parameters.size());
    for (Parameter& parameter : parameters) {
        // Read before the handle is moved, so the result does not depend on argument evaluation
        // order.
        const double weight = parameter.weight();
        weights_.emplace_back(std::move(parameter), weight);
    }
}

WeightRestorer::~WeightRestorer()
{
    // A parameter listed twice is harmless: both entries saved the same weight.
    for (const auto& [parameter, weight] : weights_) {
        parameter.weight(weight);
    }
}

} // namespace math
