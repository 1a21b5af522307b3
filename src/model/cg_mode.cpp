/*
 * Implements the vertices of the constraint graph and the conditions they add to a stability
 * problem. The one-argument fillProblem drives both kinds of mode: it gets a template from the
 * virtual genLyapunovTemplate, stores it, and hands the stored one to the virtual two-argument
 * fillProblem. An ordinary mode turns its sub-modes and self-loops into conditions, while a merged
 * mode builds its template from its representative's hull. The functions found for the
 * representative therefore have to be in that hull before the merged mode is asked for a template.
 */
#include "model/cg_mode.h"

#include <algorithm>
#include <iostream>

#include "config/config.h"
#include "model/convergence.h"
#include "model/erase_first.h"
#include "utils/exception.h"

namespace model {

// Mode

CGMode::CGMode() = default;

CGMode::CGMode(const CGMode& other, bool shareData)
    : graph::Vertex<CGMode>(other), modeData_(other.modeData_)
{
    // Without sharing, the new mode starts from a default template and hull, as a merged mode
    // does.
    if (shareData) {
        data_ = other.data_;
    }
}

CGMode::CGMode(const CGMode& other) : CGMode(other, true) {}

CGMode::~CGMode() = default;

void CGMode::setLyapunovTemplate(const LFTemplate& lfTemplate)
{
    data_.write()->lfTemplate = lfTemplate;
}

CGConvexHull& CGMode::convexHull()
{
    // Takes write access even if the caller only reads, which separates the record from clones
    // sharing it; the const overload leaves it shared.
    return data_.write()->hull;
}

void CGMode::addSubmode(const CGSubMode& submode)
{
    modeData_.write()->submodes.push_back(submode);
}

void CGMode::removeSubmode(const CGSubMode& submode)
{
    if (!eraseFirst(modeData_, &ModeData::submodes, submode)) {
        std::cerr << "There is no such submode to remove \n";
    }
}

void CGMode::addSelfloop(const CGSubEdge& selfloop)
{
    modeData_.write()->selfloops.push_back(selfloop);
}

bool CGMode::containsOrigin() const
{
    const SubModes& all = submodes();
    return std::any_of(all.begin(), all.end(), [](const CGSubMode& s) { return s.containsOrigin(); });
}

std::set<math::Symbol>& CGMode::collectVariablesWithFlow(std::set<math::Symbol>& out) const
{
    // Adds to whatever the caller's set already holds; returning that set lets the call stand
    // directly as an argument.
    for (const CGSubMode& s : submodes()) {
        s.collectVariablesWithFlow(out);
    }
    return out;
}

void CGMode::fillProblem(ConditionSink& problem)
{
    // Stored before the conditions are added, so that lyapunovTemplate() later returns the very
    // template they were written for.
    setLyapunovTemplate(genLyapunovTemplate(problem));
    fillProblem(problem, lyapunovTemplate());
}

bool CGMode::operator==(const CGMode& other) const
{
    // Self-loops are not compared. A merged mode equals its representative as long as their
    // sub-modes match.
    return data_ == other.data_ || submodes() == other.submodes();
}

// Ordinary mode

CGNormalMode::CGNormalMode() = default;

CGNormalMode::CGNormalMode(const std::string& name)
{
    addSubmode(CGSubMode(name));
}

CGNormalMode::CGNormalMode(const CGNormalMode& other) = default;

CGNormalMode::~CGNormalMode() = default;

std::shared_ptr<CGNormalMode> CGNormalMode::create()
{
    return std::make_shared<CGNormalMode>();
}

CGModePtr CGNormalMode::clone(const CGNormalMode& mode)
{
    return std::make_shared<CGNormalMode>(mode);
}

CGModePtr CGNormalMode::clone() const
{
    return clone(*this);
}

LFTemplate CGNormalMode::genLyapunovTemplate(ConditionSink& problem) const
{
    const bool flowVarsOnly =
        config::Config::instance().value<bool>("ConstraintGeneration", "LyapunovTemplateHasFlowVarsOnly");
    if (flowVarsOnly) {
        // If the problem has x, y and z but the sub-modes have flows for x and y only, the
        // template leaves z out.
        std::set<math::Symbol> vars;
        return problem.generateLyapunovTemplate(collectVariablesWithFlow(vars), containsOrigin(), 0.0);
    }
    return problem.generateLyapunovTemplate(containsOrigin(), 0.0);
}

void CGNormalMode::fillProblem(ConditionSink& problem, const LFTemplate& lfTemplate) const
{
    // One set is worked out from all the sub-modes together and goes into each condition. Two
    // sub-modes and one self-loop give 2 * 2 + 1 = 5 conditions.
    std::set<math::Symbol> convergent;
    collectConvergentVariables(problem.variables(), submodes(), convergent);
    for (const CGSubMode& s : submodes()) {
        problem.addType1Constraint(lfTemplate, s.region(), convergent);
        problem.addType2Constraint(lfTemplate, s.dynamic(), s.region(), convergent);
    }
    for (const CGSubEdge& loop : selfloops()) {
        // The same template stands on both sides, since a self-loop starts and ends in this mode.
        problem.addType3Constraint(lfTemplate, loop.region(), loop.update(), lfTemplate, convergent);
    }
}

// Merged mode

namespace {

// Called in the base initialiser, because the handle is dereferenced there, before a constructor
// body could test it.
const CGMode& checkedRepresentative(const CGModePtr& representative)
{
    if (!representative) {
        throw utils::NullPointerException("Will not merge into a null mode");
    }
    return *representative;
}

} // namespace

CGMergedMode::CGMergedMode(const CGModePtr& representative)
    : CGMode(checkedRepresentative(representative), false), merged_(representative)
{
}

CGMergedMode::CGMergedMode(const CGMergedMode& other) = default;

CGMergedMode::~CGMergedMode() = default;

std::shared_ptr<CGMergedMode> CGMergedMode::create(const CGModePtr& representative)
{
    return std::make_shared<CGMergedMode>(representative);
}

CGModePtr CGMergedMode::clone() const
{
    return std::make_shared<CGMergedMode>(*this);
}

void CGMergedMode::addMergedMode(const CGModePtr& mode)
{
    // Only lists the mode; its sub-modes and self-loops are not taken over.
    merged_.write()->modes.push_back(mode);
}

LFTemplate CGMergedMode::genLyapunovTemplate(ConditionSink& problem) const
{
    return problem.generateLyapunovTemplate(representative()->convexHull().cornerPoints(), 0.0);
}

void CGMergedMode::fillProblem(ConditionSink&, const LFTemplate&) const {}

std::ostream& operator<<(std::ostream& os, const CGMode& mode)
{
    // A merged mode prints as its representative, which may itself be merged;
    // the chain is walked rather than recursed.
    const CGMode* shown = &mode;
    while (shown != nullptr && shown->modeType() == 1) {
        const auto* merged = dynamic_cast<const CGMergedMode*>(shown);
        // A null representative ends the walk, and nothing is printed.
        shown = merged == nullptr ? nullptr : merged->representative().get();
    }
    if (shown == nullptr || shown->modeType() != 0) {
        return os;
    }
    // Sub-modes a and one without an automaton mode print as "{ a unnamed }", no sub-modes as "{
    // }".
    os << "{";
    for (const CGSubMode& s : shown->submodes()) {
        if (s.hsMode()) {
            os << " " << s.hsMode()->name();
        } else {
            os << " unnamed";
        }
    }
    return os << " }";
}

} // namespace model
