/*
 * Ranks, prints and stores the necessity of a constraint.
 */
#include "optimization/constraint.h"

#include "utils/exception.h"

namespace optimization {

ConstraintNecessity merge(ConstraintNecessity a, ConstraintNecessity b)
{
    // The enumerators rise with strength, so the larger number wins: SOFT (2) with HARD (3) gives
    // HARD.
    return static_cast<int>(a) < static_cast<int>(b) ? b : a;
}

std::ostream& operator<<(std::ostream& os, ConstraintNecessity necessity)
{
    switch (necessity) {
    case ConstraintNecessity::NONE:
        return os << "NONE";
    case ConstraintNecessity::SOFT:
        return os << "SOFT";
    case ConstraintNecessity::HARD:
        return os << "HARD";
    }
    // Reached only by a value outside the three enumerators, such as a cast can make.
    throw utils::InternalError("unhandled case");
}

Constraint::Constraint(ConstraintNecessity necessity) : data_(Data(necessity)) {}

Constraint::~Constraint() = default;

void Constraint::necessity(ConstraintNecessity necessity)
{
    data_.write()->necessity = necessity;
}

} // namespace optimization
