/*
 * Collects the symbols marked convergent, then spreads that set along the flows. The sub-mode
 * overload takes out the dynamics and defers to the overload on dynamics, which seeds out, merges
 * the sides of all dynamics into one dependency table and ends in the propagation pass.
 */
#include "model/convergence.h"

namespace model {

std::set<math::Symbol>& collectConvergentVariables(const std::set<math::Symbol>& vars,
                                                   const std::vector<CGDynamic>& dynamics,
                                                   std::set<math::Symbol>& out)
{
    for (const math::Symbol& v : vars) {
        if (v.convergent()) {
            out.insert(v);
        }
    }
    if (dynamics.empty() || out.size() == vars.size()) {
        return out;
    }
    std::set<math::Symbol> lhs;
    std::set<math::Symbol> rhs;
    CGDynamic::Dependencies deps;
    for (const CGDynamic& d : dynamics) {
        // sides() adds to its arguments, so a variable with flows in several dynamics depends on
        // the symbols of all of them.
        d.sides(lhs, rhs, deps);
    }
    return collectConvergentVariables(lhs, rhs, deps, out);
}

std::set<math::Symbol>& collectConvergentVariables(const std::set<math::Symbol>& vars,
                                                   const std::vector<CGSubMode>& subModes,
                                                   std::set<math::Symbol>& out)
{
    std::vector<CGDynamic> dynamics;
    dynamics.reserve(subModes.size());
    for (const CGSubMode& m : subModes) {
        dynamics.push_back(m.dynamic());
    }
    return collectConvergentVariables(vars, dynamics, out);
}

std::set<math::Symbol>& collectConvergentVariables(const std::set<math::Symbol>& lhs,
                                                   const std::set<math::Symbol>& rhs,
                                                   const CGDynamic::Dependencies& deps,
                                                   std::set<math::Symbol>& out)
{
    // Visiting order decides the result. With x' = y, y' = z and x in out, r = y brings in y, and
    // r = z then brings in z. With c' = b, b' = a and c in out, r = a finds b still absent, so
    // only b joins.
    for (const math::Symbol& r : rhs) {
        for (const math::Symbol& l : lhs) {
            if (out.count(l) == 0) {
                continue;
            }
            const auto used = deps.find(l);
            if (used != deps.end() && used->second.count(r) != 0) {
                out.insert(r);
                out.insert(used->second.begin(), used->second.end());
            }
        }
    }
    return out;
}

} // namespace model
