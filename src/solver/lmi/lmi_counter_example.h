#ifndef KORVANTH_SOLVER_LMI_LMI_COUNTER_EXAMPLE_H
#define KORVANTH_SOLVER_LMI_LMI_COUNTER_EXAMPLE_H

#include <memory>

#include "math/decimal.h"
#include "optimization/lmi_problem.h"
#include "solver/base/counter_example.h"
#include "utils/shared_data.h"

namespace solver {

class LMIValidator;

// One finding of an LMI validator: who found it (it resolves the finding
// later), copies of the problem and of the violated constraint, and an error
// value the validator may set.
class LMICounterExample : public CounterExample {
public:
    struct Data {
        Data(std::shared_ptr<const LMIValidator> validator, const optimization::LMIProblem& problem,
             const optimization::LMIConstraint& constraint);

        std::shared_ptr<const LMIValidator> validator;
        optimization::LMIProblem problem;
        optimization::LMIConstraint constraint;
        math::Decimal error;
    };

    // A null validator raises utils::NullPointerException.
    LMICounterExample(const std::shared_ptr<const LMIValidator>& validator, SATResult result,
                      const optimization::LMIProblem& problem, const optimization::LMIConstraint& constraint);
    ~LMICounterExample() override;

    const std::shared_ptr<const LMIValidator>& validator() const { return data_->validator; }
    const optimization::LMIProblem& problem() const { return data_->problem; }
    const optimization::LMIConstraint& constraint() const { return data_->constraint; }
    const math::Decimal& error() const { return data_->error; }
    void error(const math::Decimal& value);

private:
    utils::SharedData<Data> data_;
};

} // namespace solver

#endif
