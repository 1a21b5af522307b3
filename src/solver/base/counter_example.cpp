/*
 * Builds the shared record of a finding and words its result for output.
 */
#include "solver/base/counter_example.h"

#include <ostream>

#include "utils/exception.h"

namespace solver {

CounterExample::CounterExample(const std::string& validatorName, SATResult result) : data_(validatorName, result) {}

// Pure virtual in the class, yet derived destructors still call it, so it needs this body.
CounterExample::~CounterExample() = default;

// Its return type only lets it stand beside name() in the header's conditional; it throws before a
// record exists.
const std::string& CounterExample::noValidator()
{
    throw utils::NullPointerException("A finding needs its validator");
}

std::ostream& operator<<(std::ostream& os, const CounterExample& example)
{
    switch (example.result()) {
    case SATResult::SAT:
        return os << "Found a counterexample.";
    case SATResult::MAYBE_SAT:
        return os << "Found no counterexample.";
    case SATResult::UNSAT:
        return os << "There is no counterexample.";
    }
    throw utils::InternalError("unhandled case in switch");
}

} // namespace solver
