/*
 * Describes a transition as one source, with an optional guard, and a set of targets, each with a
 * probability and an optional update. Both ends carry a kind number that says which of their
 * handles are meaningful; the create functions set number and handles together and leave the rest
 * null. Targets are gathered in an HSJumpTargetSet first, and HSJump then copies the set's
 * handles. Code that walks a jump should therefore look at type() before it uses a mode, interface
 * or submodule. Ends offer no setters, so they keep the values they were built with.
 */
#ifndef KORVANTH_HYBRID_SYSTEM_JUMP_H
#define KORVANTH_HYBRID_SYSTEM_JUMP_H

#include <memory>
#include <ostream>
#include <set>

#include "hybrid_system/interface.h"
#include "hybrid_system/mode.h"
#include "hybrid_system/submodule.h"
#include "math/decimal.h"
#include "utils/identity.h"

namespace hsys {

// Where a jump starts: kind 0 a mode, 1 an interface entry, 2 a submodule exit.
class HSJumpSource : public HSObject {
public:
    // Takes the fields as given and does not check that the kind matches the handles. The create
    // functions keep the two in step, so prefer them.
    HSJumpSource(int type, const HSModePtr& mode, const HSInterfacePtr& interface,
                 const HSInterfacePortPtr& interfaceEntry, const HSSubmodulePtr& submodule,
                 const HSSubmodulePortPtr& submoduleExit, const HSGuardPtr& guard);
    ~HSJumpSource() override;

    static std::shared_ptr<HSJumpSource> create(const HSModePtr& mode, const HSGuardPtr& guard);
    static std::shared_ptr<HSJumpSource> create(const HSInterfacePtr& interface, const HSInterfacePortPtr& entry,
                                                const HSGuardPtr& guard);
    // Never with a guard: the exit port's own guard takes its place.
    static std::shared_ptr<HSJumpSource> create(const HSSubmodulePtr& submodule, const HSSubmodulePortPtr& exit);

    int type() const { return type_; }
    const HSModePtr& mode() const { return mode_; }
    const HSInterfacePtr& interface() const { return interface_; }
    const HSInterfacePortPtr& interfaceEntry() const { return interfaceEntry_; }
    const HSSubmodulePtr& submodule() const { return submodule_; }
    const HSSubmodulePortPtr& submoduleExit() const { return submoduleExit_; }
    const HSGuardPtr& guard() const { return guard_; }

    void declaration(std::ostream& os) const override;

private:
    // Selects the valid fields below: 0 goes with mode_, 1 with interface_ and interfaceEntry_, 2
    // with submodule_ and submoduleExit_.
    int type_;
    HSModePtr mode_;
    HSInterfacePtr interface_;
    HSInterfacePortPtr interfaceEntry_;
    HSSubmodulePtr submodule_;
    HSSubmodulePortPtr submoduleExit_;
    // Null when the jump has no condition of its own, so test it before use.
    HSGuardPtr guard_;
};

using HSJumpSourcePtr = std::shared_ptr<HSJumpSource>;

// Where a jump goes: kind 0 a mode, 1 an interface exit, 2 a submodule entry.
class HSJumpTarget : public HSObject {
public:
    // As with the source, kind and handles are not compared with each other. Note that probability
    // and update come before the handles here, while the create functions take them last.
    HSJumpTarget(int type, const math::Decimal& probability, const HSUpdatePtr& update, const HSModePtr& mode,
                 const HSInterfacePtr& interface, const HSInterfacePortPtr& interfaceExit,
                 const HSSubmodulePtr& submodule, const HSSubmodulePortPtr& submoduleEntry);
    ~HSJumpTarget() override;

    // The only create function that takes a probability; the two below fix it at 1.
    static std::shared_ptr<HSJumpTarget> create(const HSModePtr& mode, const HSUpdatePtr& update,
                                                const math::Decimal& probability);
    static std::shared_ptr<HSJumpTarget> create(const HSInterfacePtr& interface, const HSInterfacePortPtr& exit);
    // Entering a submodule may still carry an update, which an interface exit cannot get through
    // its create function.
    static std::shared_ptr<HSJumpTarget> create(const HSSubmodulePtr& submodule, const HSSubmodulePortPtr& entry,
                                                const HSUpdatePtr& update);

    int type() const { return type_; }
    const math::Decimal& probability() const { return probability_; }
    const HSUpdatePtr& update() const { return update_; }
    const HSModePtr& mode() const { return mode_; }
    const HSInterfacePtr& interface() const { return interface_; }
    const HSInterfacePortPtr& interfaceExit() const { return interfaceExit_; }
    const HSSubmodulePtr& submodule() const { return submodule_; }
    const HSSubmodulePortPtr& submoduleEntry() const { return submoduleEntry_; }

    void declaration(std::ostream& os) const override;

private:
    int type_;
    math::Decimal probability_;
    // Null means that the target has no update, and declaration then leaves out the SET line.
    HSUpdatePtr update_;
    HSModePtr mode_;
    HSInterfacePtr interface_;
    HSInterfacePortPtr interfaceExit_;
    HSSubmodulePtr submodule_;
    HSSubmodulePortPtr submoduleEntry_;
};

using HSJumpTargetPtr = std::shared_ptr<HSJumpTarget>;
using HSJumpTargets = std::set<HSJumpTargetPtr, utils::IdentityLess>;

class HSJumpTargetSet : public HSObject {
public:
    HSJumpTargetSet();
    ~HSJumpTargetSet() override;

    static std::shared_ptr<HSJumpTargetSet> create();

    // Throws HSException for a null handle. Adding the same handle twice leaves a single entry.
    void addTarget(const HSJumpTargetPtr& target);
    void addTarget(const HSModePtr& mode, const HSUpdatePtr& update, const math::Decimal& probability);
    const HSJumpTargets& targets() const { return targets_; }

    void declaration(std::ostream& os) const override;

private:
    // Ordered by utils::IdentityLess and not by the time of adding, so printed targets need not
    // appear in the order they were added.
    HSJumpTargets targets_;
};

using HSJumpTargetSetPtr = std::shared_ptr<HSJumpTargetSet>;

// The targets of a set; an empty set for a null one.
const HSJumpTargets& getTargets(const HSJumpTargetSetPtr& targets);

// One jump as written: handed to HSAutomaton::addJump, which turns it into
// graph edges.
class HSJump : public HSObject {
public:
    // Copies the target handles out of the set. Targets added to the set afterwards do not reach
    // this jump, though the target objects themselves are shared.
    HSJump(const HSJumpSourcePtr& source, const HSJumpTargetSetPtr& targets);
    ~HSJump() override;

    static std::shared_ptr<HSJump> create(const HSJumpSourcePtr& source, const HSJumpTargetSetPtr& targets);
    static std::shared_ptr<HSJump> create(const HSJumpSourcePtr& source, const HSJumpTargetPtr& target);
    // A jump between two modes with probability 1.
    static std::shared_ptr<HSJump> create(const HSModePtr& source, const HSGuardPtr& guard,
                                          const HSUpdatePtr& update, const HSModePtr& target);

    // May be null, since neither the constructor nor the create functions taking a source check
    // it.
    const HSJumpSourcePtr& source() const { return source_; }
    const HSJumpTargets& targets() const { return targets_; }

    void declaration(std::ostream& os) const override;

private:
    HSJumpSourcePtr source_;
    // Held by value and filled once in the constructor; empty when the jump was built from a null
    // set.
    HSJumpTargets targets_;
};

using HSJumpPtr = std::shared_ptr<HSJump>;

} // namespace hsys

#endif
