#ifndef KORVANTH_MODEL_SUB_MODE_H
#define KORVANTH_MODEL_SUB_MODE_H

#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "hybrid_system/mode.h"
#include "model/dynamic.h"
#include "model/region.h"
#include "utils/shared_data.h"

namespace model {

// One dynamic on one region, linked to the automaton mode it came from (which
// may be null): the piece a constraint-graph vertex is made of.
class CGSubMode {
public:
    CGSubMode(const hsys::HSModePtr& mode, const CGDynamic& dynamic, const CGRegion& region);
    CGSubMode(const CGDynamic& dynamic, const CGRegion& region);
    // A new automaton mode of that name, no flows, the whole state space.
    explicit CGSubMode(const std::string& name);

    const hsys::HSModePtr& hsMode() const { return data_->mode; }
    const CGDynamic& dynamic() const { return data_->dynamic; }
    const CGRegion& region() const { return data_->region; }

    bool containsOrigin() const { return data_->region.containsOrigin(); }
    std::set<math::Symbol>& collectVariables(std::set<math::Symbol>& out) const;
    std::set<math::Symbol>& collectVariablesWithFlow(std::set<math::Symbol>& out) const;
    // Same mode and region, reversed flows.
    CGSubMode reverse() const;

    // Dynamics and regions decide; the automaton mode takes no part.
    bool operator==(const CGSubMode& other) const;
    bool operator!=(const CGSubMode& other) const { return !(*this == other); }

private:
    struct Data {
        Data(const hsys::HSModePtr& mode, const CGDynamic& dynamic, const CGRegion& region)
            : mode(mode), dynamic(dynamic), region(region)
        {
        }

        hsys::HSModePtr mode;
        CGDynamic dynamic;
        CGRegion region;
    };

    utils::SharedData<Data> data_;
};

// "(" flows or "none" "; " "[" region "]" or "true" ")".
std::ostream& operator<<(std::ostream& os, const CGSubMode& subMode);

} // namespace model

#endif
