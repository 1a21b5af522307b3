#ifndef KORVANTH_SOLVER_BASE_COUNTER_EXAMPLE_H
#define KORVANTH_SOLVER_BASE_COUNTER_EXAMPLE_H

#include <iosfwd>
#include <memory>
#include <string>
#include <utility>

#include "solver/base/solver_solution.h"
#include "utils/exception.h"
#include "utils/shared_data.h"

namespace solver {

// Base of the findings of validators: who found it and what it found.
class CounterExample {
public:
    struct Data {
        Data(std::string validatorName, SATResult result) : validatorName(std::move(validatorName)), result(result) {}

        std::string validatorName;
        SATResult result;
    };

    CounterExample(const std::string& validatorName, SATResult result);
    // The base of a finding of this validator; a null validator raises
    // utils::NullPointerException.
    template<class Validator>
    CounterExample(const std::shared_ptr<const Validator>& validator, SATResult result)
        : CounterExample(validator ? validator->name() : noValidator(), result)
    {
    }
    CounterExample(const CounterExample& other) = default;
    CounterExample& operator=(const CounterExample& other) = default;
    virtual ~CounterExample() = 0;

    const std::string& validatorName() const { return data_->validatorName; }
    SATResult result() const { return data_->result; }

    bool isSat() const { return result() == SATResult::SAT; }
    bool isUnknown() const { return result() == SATResult::MAYBE_SAT; }
    bool isUnsat() const { return result() == SATResult::UNSAT; }

    // Shares the other's record.
    void update(const CounterExample& other) { data_ = other.data_; }

private:
    static const std::string& noValidator();

    utils::SharedData<Data> data_;
};

// "Found a counterexample.", "Found no counterexample." or "There is no
// counterexample." by result; another value raises utils::InternalError
// "unhandled case in switch".
std::ostream& operator<<(std::ostream& os, const CounterExample& example);

} // namespace solver

#endif
