#ifndef KORVANTH_MODEL_UPDATE_H
#define KORVANTH_MODEL_UPDATE_H

#include <map>
#include <ostream>

#include "model/algebra.h"
#include "utils/shared_data.h"

namespace model {

// The reset x := p of a jump, at most one per variable; a variable without a
// reset is left to the users to interpret. Copies share the resets until one
// of them changes.
class CGUpdate {
public:
    using Resets = std::map<math::Symbol, math::Polynomial>;

    CGUpdate();

    const Resets& updatePerVariable() const { return data_->resets; }
    // A second reset of the same variable raises ModelException and keeps
    // the first.
    void addUpdate(const math::Symbol& x, const math::Polynomial& p);
    bool isEmpty() const { return data_->resets.empty(); }

    bool operator==(const CGUpdate& other) const;
    bool operator!=(const CGUpdate& other) const { return !(*this == other); }

private:
    struct Data {
        Resets resets;
    };

    utils::SharedData<Data> data_;
};

// "x := p" per reset in variable order, joined by ", ".
std::ostream& operator<<(std::ostream& os, const CGUpdate& update);

} // namespace model

#endif
