#ifndef KORVANTH_MODEL_SUB_EDGE_H
#define KORVANTH_MODEL_SUB_EDGE_H

#include <ostream>

#include "hybrid_system/automaton.h"
#include "hybrid_system/mode.h"
#include "math/decimal.h"
#include "model/region.h"
#include "model/update.h"
#include "utils/shared_data.h"

namespace model {

// One guarded, probabilistic jump piece with its reset, linked to the
// automaton guard, branch and update it came from (each may be null): the
// piece a constraint-graph edge is made of.
class CGSubEdge {
public:
    CGSubEdge(const hsys::HSGuardPtr& guard, const hsys::HSBranchPtr& branch, const hsys::HSUpdatePtr& update,
              const math::Decimal& probability, const CGRegion& region, const CGUpdate& reset);
    CGSubEdge(const math::Decimal& probability, const CGRegion& region, const CGUpdate& reset);

    const hsys::HSGuardPtr& hsGuard() const { return data_->guard; }
    const hsys::HSBranchPtr& hsBranch() const { return data_->branch; }
    const hsys::HSUpdatePtr& hsUpdate() const { return data_->update; }
    const math::Decimal& probabilty() const { return data_->probability; }
    const CGRegion& region() const { return data_->region; }
    const CGUpdate& update() const { return data_->reset; }

    // Resets and regions decide; handles and probability take no part.
    bool operator==(const CGSubEdge& other) const;
    bool operator!=(const CGSubEdge& other) const { return !(*this == other); }

private:
    struct Data {
        Data(const hsys::HSGuardPtr& guard, const hsys::HSBranchPtr& branch, const hsys::HSUpdatePtr& update,
             const math::Decimal& probability, const CGRegion& region, const CGUpdate& reset)
            : guard(guard), branch(branch), update(update), probability(probability), region(region), reset(reset)
        {
        }

        hsys::HSGuardPtr guard;
        hsys::HSBranchPtr branch;
        hsys::HSUpdatePtr update;
        math::Decimal probability;
        CGRegion region;
        CGUpdate reset;
    };

    utils::SharedData<Data> data_;
};

// "(" ["[" region "]"] "; " probability "; " [reset] ")".
std::ostream& operator<<(std::ostream& os, const CGSubEdge& subEdge);

} // namespace model

#endif
