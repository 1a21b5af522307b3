#ifndef KORVANTH_METHODS_BARRIER_CHECKER_H
#define KORVANTH_METHODS_BARRIER_CHECKER_H

#include <memory>
#include <ostream>
#include <vector>

#include "model/cg_mode.h"
#include "model/region.h"
#include "model/sub_edge.h"
#include "model/sub_mode.h"
#include "model/update.h"
#include "solver/stability/stability_problem_solver.h"

namespace methods {

// The answer of a reachability question: "true", "false" (refuted) or
// "unknown".
enum class MethodAnswer : int { IS_TRUE = 0, IS_FALSE = 1, UNKNOWN = 2 };

// The word of the answer; a value outside the three writes nothing.
std::ostream& operator<<(std::ostream& os, MethodAnswer answer);

inline bool isFalse(MethodAnswer answer)
{
    return answer == MethodAnswer::IS_FALSE;
}

// Whether the states of one region of a constraint-graph mode can reach
// another region while the mode's flows and its jumps back to itself act.
class BarrierChecker {
public:
    virtual ~BarrierChecker();

    virtual MethodAnswer reachable(const model::CGRegion& from, const model::CGMode& mode,
                                   const model::CGRegion& to) const = 0;

    MethodAnswer forwardReachable(const model::CGRegion& from, const model::CGMode& mode,
                                  const model::CGRegion& to) const
    {
        return reachable(from, mode, to);
    }
    // Raises utils::NotYetImplementedException.
    MethodAnswer backwardReachable(const model::CGRegion& from, const model::CGMode& mode,
                                   const model::CGRegion& to) const;

protected:
    BarrierChecker() = default;
};

using BarrierCheckerPtr = std::shared_ptr<BarrierChecker>;

// Refutes reachability with a barrier certificate V and a level s found by
// one stability solve: V <= s where the states start, V >= s on the target
// region, and V does not grow along any flow of the mode. The answer is
// "false" (a barrier exists) or "unknown", never "true". When the flows
// alone cannot reach the target, every self-loop whose guard the flows may
// reach is followed, at most once on each search path.
class SimpleBarrierChecker : public BarrierChecker {
public:
    using SolverPtr = std::shared_ptr<solver::StabilityProblemSolver>;

    // One self-loop of the mode, marked while a search path runs through it.
    struct AnnotableSubEdge {
        explicit AnnotableSubEdge(const model::CGSubEdge& subedge) : subedge(subedge) {}

        const model::CGSubEdge& subedge;
        bool marked = false;
    };
    using SubEdges = std::vector<AnnotableSubEdge>;
    using SubModes = model::CGMode::SubModes;

    explicit SimpleBarrierChecker(const SolverPtr& solver);
    ~SimpleBarrierChecker() override;

    static std::shared_ptr<SimpleBarrierChecker> create(const SolverPtr& solver);

    MethodAnswer reachable(const model::CGRegion& from, const model::CGMode& mode,
                           const model::CGRegion& to) const override;

    // Whether the states reset by the update from the source region reach
    // the target, through flows and unmarked self-loops.
    MethodAnswer recursiveReachable(const model::CGRegion& from, const model::CGUpdate& update,
                                    const SubModes& submodes, SubEdges& selfloops, const model::CGRegion& to) const;
    // The same through the flows alone: one barrier problem.
    MethodAnswer directReachable(const model::CGRegion& from, const model::CGUpdate& update,
                                 const SubModes& submodes, const model::CGRegion& to) const;

private:
    SolverPtr solver_;
};

} // namespace methods

#endif
