#ifndef KORVANTH_MODEL_CG_MODE_H
#define KORVANTH_MODEL_CG_MODE_H

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "graph/graph.h"
#include "math/symbol.h"
#include "model/condition_sink.h"
#include "model/convex_hull.h"
#include "model/lf_template.h"
#include "model/sub_edge.h"
#include "model/sub_mode.h"
#include "utils/shared_data.h"

namespace model {

class CGMode;
using CGModePtr = std::shared_ptr<CGMode>;

// A vertex of the constraint graph: a mode of the stability proof. It knows
// the pieces of automaton mode it stands for (sub-modes), its jumps back to
// itself (self-loops), the template it was last given and the Lyapunov
// functions found for it so far (the convex hull).
//
// Two records lie behind a mode, each copy-on-write: the template and hull,
// and the sub-modes and self-loops. Clones share both until one writes, so a
// mode split into copies keeps one set of pieces until a copy changes its own.
class CGMode : public graph::Vertex<CGMode> {
public:
    using SubModes = std::vector<CGSubMode>;
    using SelfLoops = std::vector<CGSubEdge>;

    ~CGMode() override;

    // 0 an ordinary mode, 1 a merged mode.
    virtual int modeType() const = 0;
    virtual LFTemplate genLyapunovTemplate(ConditionSink& problem) const = 0;
    // Adds the mode's own conditions for the given template.
    virtual void fillProblem(ConditionSink& problem, const LFTemplate& lfTemplate) const = 0;

    const LFTemplate& lyapunovTemplate() const { return data_->lfTemplate; }
    void setLyapunovTemplate(const LFTemplate& lfTemplate);
    const CGConvexHull& convexHull() const { return data_->hull; }
    CGConvexHull& convexHull();

    const SubModes& submodes() const { return modeData_->submodes; }
    void addSubmode(const CGSubMode& submode);
    // Erases the first equal sub-mode from this mode only; an absent one is
    // reported on standard error.
    void removeSubmode(const CGSubMode& submode);
    const SelfLoops& selfloops() const { return modeData_->selfloops; }
    void addSelfloop(const CGSubEdge& selfloop);

    // Whether some sub-mode's region holds the origin; false without any.
    bool containsOrigin() const;
    std::set<math::Symbol>& collectVariablesWithFlow(std::set<math::Symbol>& out) const;

    // Generates a fresh template, keeps it as the mode's template and adds
    // the mode's conditions for it.
    void fillProblem(ConditionSink& problem);

    // One template-and-hull record, or equal sub-modes.
    bool operator==(const CGMode& other) const;
    bool operator!=(const CGMode& other) const { return !(*this == other); }

protected:
    CGMode();
    // Shares the other's sub-modes and self-loops; its template and hull only
    // when shareData is true.
    CGMode(const CGMode& other, bool shareData);
    CGMode(const CGMode& other);
    CGMode& operator=(const CGMode&) = delete;

private:
    struct Data {
        LFTemplate lfTemplate;
        CGConvexHull hull;
    };
    struct ModeData {
        SubModes submodes;
        SelfLoops selfloops;
    };

    utils::SharedData<Data> data_;
    utils::SharedData<ModeData> modeData_;
};

// An ordinary mode, made from one automaton mode.
class CGNormalMode : public CGMode {
public:
    CGNormalMode();
    // One sub-mode: a new automaton mode of that name without flows, on the
    // whole state space.
    explicit CGNormalMode(const std::string& name);
    CGNormalMode(const CGNormalMode& other);
    ~CGNormalMode() override;

    static std::shared_ptr<CGNormalMode> create();
    static CGModePtr clone(const CGNormalMode& mode);

    CGModePtr clone() const override;
    int modeType() const override { return 0; }

    using CGMode::fillProblem;
    // Over the mode's flow variables when [ConstraintGeneration]
    // LyapunovTemplateHasFlowVarsOnly is set, else over all the problem's.
    LFTemplate genLyapunovTemplate(ConditionSink& problem) const override;
    // Per sub-mode the bounds and the decrease along its flow on its region,
    // then per self-loop the condition across the jump.
    void fillProblem(ConditionSink& problem, const LFTemplate& lfTemplate) const override;
};

// A reduced cycle: stands in the graph for its representative (the mode the
// cycle was reduced on), shares that mode's sub-modes and self-loops, and
// lists the modes it replaced.
class CGMergedMode : public CGMode {
public:
    using Modes = std::vector<CGModePtr>;

    explicit CGMergedMode(const CGModePtr& representative);
    CGMergedMode(const CGMergedMode& other);
    ~CGMergedMode() override;

    static std::shared_ptr<CGMergedMode> create(const CGModePtr& representative);

    CGModePtr clone() const override;
    int modeType() const override { return 1; }

    const CGModePtr& representative() const { return merged_->representative; }
    const Modes& mergedModes() const { return merged_->modes; }
    void addMergedMode(const CGModePtr& mode);

    using CGMode::fillProblem;
    // A conic combination of the Lyapunov functions found for the
    // representative, one fresh weight per function.
    LFTemplate genLyapunovTemplate(ConditionSink& problem) const override;
    // The cycle's conditions were solved when it was reduced: nothing to add.
    void fillProblem(ConditionSink& problem, const LFTemplate& lfTemplate) const override;

private:
    struct Data {
        explicit Data(const CGModePtr& representative) : representative(representative) {}

        CGModePtr representative;
        Modes modes;
    };

    utils::SharedData<Data> merged_;
};

// An ordinary mode: "{", per sub-mode a blank and its automaton mode's name
// (or "unnamed"), " }". A merged mode prints as its representative.
std::ostream& operator<<(std::ostream& os, const CGMode& mode);

} // namespace model

#endif
