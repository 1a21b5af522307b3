#ifndef KORVANTH_SOLVER_SOS_SOS_COUNTER_EXAMPLE_H
#define KORVANTH_SOLVER_SOS_SOS_COUNTER_EXAMPLE_H

#include <iosfwd>
#include <map>
#include <memory>

#include "math/decimal.h"
#include "math/symbol.h"
#include "optimization/constraint_system.h"
#include "solver/base/counter_example.h"
#include "utils/shared_data.h"

namespace solver {

class SOSValidator;

// One finding of an SOS validator: who found it, copies of the system and
// of the violated constraint, the error and the point where the constraint
// fails (empty when the finding has none).
class SOSCounterExample : public CounterExample {
public:
    typedef std::map<math::Symbol, math::Decimal> Point;

    struct Data {
        Data(std::shared_ptr<const SOSValidator> validator, const optimization::ConstraintSystem<>& system,
             const optimization::BaseConstraint<>& constraint);

        std::shared_ptr<const SOSValidator> validator;
        optimization::ConstraintSystem<> system;
        optimization::BaseConstraint<> constraint;
        math::Decimal error;
        Point point;
    };

    // A null validator raises utils::NullPointerException.
    SOSCounterExample(const std::shared_ptr<const SOSValidator>& validator, SATResult result,
                      const optimization::ConstraintSystem<>& system, const optimization::BaseConstraint<>& constraint);
    ~SOSCounterExample() override;

    const std::shared_ptr<const SOSValidator>& validator() const { return data_->validator; }
    const optimization::ConstraintSystem<>& problem() const { return data_->system; }
    const optimization::BaseConstraint<>& constraint() const { return data_->constraint; }
    const math::Decimal& error() const { return data_->error; }
    const Point& values() const { return data_->point; }
    // The coordinate; SolverException "No value for symbol "x" in counter
    // example." when the point has none.
    const math::Decimal& value(const math::Symbol& symbol) const;

    void error(const math::Decimal& value);
    void value(const math::Symbol& symbol, const math::Decimal& value);

private:
    utils::SharedData<Data> data_;
};

// The finding's text, "\n\tConstraint: " and the constraint, "\n\tValues: "
// and the point as symbol "=" value joined by blanks, "\n\tGap: ", the
// error, " <= 0 " and an end of line.
std::ostream& operator<<(std::ostream& os, const SOSCounterExample& example);

} // namespace solver

#endif
