#ifndef KORVANTH_OPTIMIZATION_CONSTRAINT_H
#define KORVANTH_OPTIMIZATION_CONSTRAINT_H

#include <ostream>

#include "utils/shared_data.h"

namespace optimization {

// How much a constraint matters to a solution.
enum class ConstraintNecessity : int {
    NONE = 1, // nonessential
    SOFT = 2,
    HARD = 3
};

// The stronger of the two.
ConstraintNecessity merge(ConstraintNecessity a, ConstraintNecessity b);

std::ostream& operator<<(std::ostream& os, ConstraintNecessity necessity);

// Root of all constraints; carries the necessity. Copies share it until one
// of them sets its own.
class Constraint {
public:
    struct Data {
        explicit Data(ConstraintNecessity necessity_) : necessity(necessity_) {}

        ConstraintNecessity necessity;
    };

    explicit Constraint(ConstraintNecessity necessity);
    Constraint(const Constraint&) = default;
    Constraint& operator=(const Constraint&) = default;
    virtual ~Constraint();

    ConstraintNecessity necessity() const { return data_->necessity; }
    void necessity(ConstraintNecessity necessity);

    bool isHard() const { return necessity() == ConstraintNecessity::HARD; }
    bool isSoft() const { return necessity() == ConstraintNecessity::SOFT; }
    bool isNonessential() const { return necessity() == ConstraintNecessity::NONE; }

private:
    utils::SharedData<Data> data_;
};

} // namespace optimization

#endif
