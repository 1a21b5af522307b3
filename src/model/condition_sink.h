#ifndef KORVANTH_MODEL_CONDITION_SINK_H
#define KORVANTH_MODEL_CONDITION_SINK_H

#include <set>
#include <vector>

#include "math/symbol.h"
#include "model/algebra.h"
#include "model/dynamic.h"
#include "model/lf_template.h"
#include "model/region.h"
#include "model/update.h"

namespace model {

// What a constraint-graph mode needs of the stability problem it fills:
// the problem's variables, fresh templates and the three kinds of condition.
// The stability problem is built from the model's pieces and implements this,
// so the model never depends on the problem's layer.
class ConditionSink {
public:
    virtual const std::set<math::Symbol>& variables() const = 0;

    // Degrees from the configuration; no constant term when the mode
    // contains the origin.
    virtual LFTemplate generateLyapunovTemplate(const std::set<math::Symbol>& vars, bool containsOrigin,
                                                double weight) = 0;
    virtual LFTemplate generateLyapunovTemplate(bool containsOrigin, double weight) = 0;
    // A conic combination of the corners, one fresh weight each.
    virtual LFTemplate generateLyapunovTemplate(const std::vector<math::Polynomial>& corners, double weight) = 0;

    virtual void addType1Constraint(const LFTemplate& t, const CGRegion& r, const std::set<math::Symbol>& vars) = 0;
    virtual void addType2Constraint(const LFTemplate& t, const CGDynamic& d, const CGRegion& r,
                                    const std::set<math::Symbol>& vars) = 0;
    virtual void addType3Constraint(const LFTemplate& from, const CGRegion& r, const CGUpdate& u,
                                    const LFTemplate& to, const std::set<math::Symbol>& vars) = 0;

protected:
    ConditionSink() = default;
    ConditionSink(const ConditionSink&) = default;
    ConditionSink& operator=(const ConditionSink&) = default;
    ~ConditionSink() = default;
};

} // namespace model

#endif
