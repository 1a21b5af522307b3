/*
 * Joins a set of flows and a region with the automaton mode they belong to. Variable queries are
 * passed on to the two parts, and reverse() builds a new sub-mode, leaving this one unchanged.
 */
#include "model/sub_mode.h"

namespace model {

CGSubMode::CGSubMode(const hsys::HSModePtr& mode, const CGDynamic& dynamic, const CGRegion& region)
    : data_(Data(mode, dynamic, region))
{
}

CGSubMode::CGSubMode(const CGDynamic& dynamic, const CGRegion& region) : CGSubMode(nullptr, dynamic, region) {}

// Creates a new automaton mode for the name, with no flows and the empty region, which is the
// whole state space.
CGSubMode::CGSubMode(const std::string& name) : CGSubMode(hsys::HSMode::create(name), CGDynamic(), CGRegion()) {}

std::set<math::Symbol>& CGSubMode::collectVariables(std::set<math::Symbol>& out) const
{
    data_->dynamic.collectVariables(out);
    return data_->region.collectVariables(out);
}

std::set<math::Symbol>& CGSubMode::collectVariablesWithFlow(std::set<math::Symbol>& out) const
{
    return data_->dynamic.collectVariablesWithFlow(out);
}

CGSubMode CGSubMode::reverse() const
{
    // Only the flows change sign; the mode handle and the region carry over.
    return CGSubMode(data_->mode, data_->dynamic.reverse(), data_->region);
}

bool CGSubMode::operator==(const CGSubMode& other) const
{
    // The mode handle takes no part, so two sub-modes built from different names are equal: both
    // have no flows and an empty region.
    return data_ == other.data_ || (dynamic() == other.dynamic() && region() == other.region());
}

std::ostream& operator<<(std::ostream& os, const CGSubMode& subMode)
{
    os << "(";
    // Empty parts are spelled out, so a sub-mode built from a name prints as "(none; true)".
    if (subMode.dynamic().isEmpty()) {
        os << "none";
    } else {
        os << subMode.dynamic();
    }
    os << "; ";
    if (subMode.region().isEmpty()) {
        os << "true";
    } else {
        os << "[" << subMode.region() << "]";
    }
    return os << ")";
}

} // namespace model
