/*
 * Fills, compares and prints the map of resets that belongs to a jump.
 */
#include "model/update.h"

#include "model/model_exception.h"

namespace model {

CGUpdate::CGUpdate() = default;

void CGUpdate::addUpdate(const math::Symbol& x, const math::Polynomial& p)
{
    // Tested before write(), so that a rejected reset leaves the record untouched and still shared
    // with its copies.
    if (data_->resets.count(x) != 0) {
        throw ModelException("Handling of multiple projections in a single update is not implemented");
    }
    data_.write()->resets.emplace(x, p);
}

bool CGUpdate::operator==(const CGUpdate& other) const
{
    return data_ == other.data_ || data_->resets == other.data_->resets;
}

std::ostream& operator<<(std::ostream& os, const CGUpdate& update)
{
    return writeAssignments(os, update.updatePerVariable(), " := ");
}

} // namespace model
