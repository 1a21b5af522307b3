/*
 * Builds jumps from a source and a set of targets and writes them in the model's text form. Each
 * create function of a source or target fixes the kind number and fills only the fields of that
 * kind, and writeEnd later uses the number to pick the fields to print. HSJump::declaration prints
 * the source first and then each target, and supplies the line breaks that the parts leave out. A
 * null target is refused when it is added, whereas a null source or target set is accepted and
 * treated as absent.
 */
#include "hybrid_system/jump.h"

#include "hybrid_system/hs_exception.h"

namespace hsys {

namespace {

// Nothing in a run prints jump objects; a missing field is written as nothing.
template<class T>
void writeName(std::ostream& os, const std::shared_ptr<T>& object)
{
    if (object) {
        os << object->name();
    }
}

// One end of a jump: a mode, "::" and an interface port, or a submodule,
// "::" and one of its ports, by the end's kind (0, 1, 2).
void writeEnd(std::ostream& os, int type, const HSModePtr& mode, const HSInterfacePortPtr& interfacePort,
              const HSSubmodulePtr& submodule, const HSSubmodulePortPtr& submodulePort)
{
    // The kind alone decides what is read, so handles belonging to another kind are ignored even
    // if they are set. A mode m gives "m", an interface port p gives "::p", and port p of
    // submodule s gives "s::p".
    switch (type) {
    case 0:
        writeName(os, mode);
        break;
    case 1:
        os << "::";
        writeName(os, interfacePort);
        break;
    case 2:
        writeName(os, submodule);
        os << "::";
        writeName(os, submodulePort);
        break;
    // An unknown kind writes nothing and raises no error.
    default:
        break;
    }
}

} // namespace

// Source

HSJumpSource::HSJumpSource(int type, const HSModePtr& mode, const HSInterfacePtr& interface,
                           const HSInterfacePortPtr& interfaceEntry, const HSSubmodulePtr& submodule,
                           const HSSubmodulePortPtr& submoduleExit, const HSGuardPtr& guard)
    : type_(type), mode_(mode), interface_(interface), interfaceEntry_(interfaceEntry), submodule_(submodule),
      submoduleExit_(submoduleExit), guard_(guard)
{
}

HSJumpSource::~HSJumpSource() = default;

HSJumpSourcePtr HSJumpSource::create(const HSModePtr& mode, const HSGuardPtr& guard)
{
    // Kind 0: only the mode and the guard are filled. The guard may be null, which declaration
    // takes as no condition.
    return std::make_shared<HSJumpSource>(0, mode, nullptr, nullptr, nullptr, nullptr, guard);
}

HSJumpSourcePtr HSJumpSource::create(const HSInterfacePtr& interface, const HSInterfacePortPtr& entry,
                                     const HSGuardPtr& guard)
{
    return std::make_shared<HSJumpSource>(1, nullptr, interface, entry, nullptr, nullptr, guard);
}

HSJumpSourcePtr HSJumpSource::create(const HSSubmodulePtr& submodule, const HSSubmodulePortPtr& exit)
{
    // The last argument is the guard, which stays null for this kind.
    return std::make_shared<HSJumpSource>(2, nullptr, nullptr, nullptr, submodule, exit, nullptr);
}

void HSJumpSource::declaration(std::ostream& os) const
{
    os << "\tFROM ";
    writeEnd(os, type_, mode_, interfaceEntry_, submodule_, submoduleExit_);
    os << std::endl;
    // The IF line gets no line break of its own; HSJump::declaration adds one after the source.
    if (guard_) {
        os << "\tIF " << *guard_;
    }
}

// Target

HSJumpTarget::HSJumpTarget(int type, const math::Decimal& probability, const HSUpdatePtr& update,
                           const HSModePtr& mode, const HSInterfacePtr& interface,
                           const HSInterfacePortPtr& interfaceExit, const HSSubmodulePtr& submodule,
                           const HSSubmodulePortPtr& submoduleEntry)
    : type_(type), probability_(probability), update_(update), mode_(mode), interface_(interface),
      interfaceExit_(interfaceExit), submodule_(submodule), submoduleEntry_(submoduleEntry)
{
}

HSJumpTarget::~HSJumpTarget() = default;

HSJumpTargetPtr HSJumpTarget::create(const HSModePtr& mode, const HSUpdatePtr& update,
                                     const math::Decimal& probability)
{
    return std::make_shared<HSJumpTarget>(0, probability, update, mode, nullptr, nullptr, nullptr, nullptr);
}

HSJumpTargetPtr HSJumpTarget::create(const HSInterfacePtr& interface, const HSInterfacePortPtr& exit)
{
    // Leaving through an interface exit carries no update and has probability 1, so declaration
    // prints just the GOTO line for it.
    return std::make_shared<HSJumpTarget>(1, math::Decimal(1), nullptr, nullptr, interface, exit, nullptr,
                                          nullptr);
}

HSJumpTargetPtr HSJumpTarget::create(const HSSubmodulePtr& submodule, const HSSubmodulePortPtr& entry,
                                     const HSUpdatePtr& update)
{
    return std::make_shared<HSJumpTarget>(2, math::Decimal(1), update, nullptr, nullptr, nullptr, submodule,
                                          entry);
}

void HSJumpTarget::declaration(std::ostream& os) const
{
    // Probability 1 is the default and is left out. A target m with probability 0.5 and no update
    // gives a "WITH PROB 0.5" line followed by "GOTO m".
    if (probability_ != math::Decimal(1)) {
        os << "\tWITH PROB " << probability_ << " " << std::endl;
    }
    if (update_) {
        os << "\tSET " << *update_ << " " << std::endl;
    }
    os << "\tGOTO ";
    // No line break follows, so whoever prints several targets has to separate them.
    writeEnd(os, type_, mode_, interfaceExit_, submodule_, submoduleEntry_);
}

// Target set

HSJumpTargetSet::HSJumpTargetSet() = default;
HSJumpTargetSet::~HSJumpTargetSet() = default;

HSJumpTargetSetPtr HSJumpTargetSet::create()
{
    return std::make_shared<HSJumpTargetSet>();
}

void HSJumpTargetSet::addTarget(const HSJumpTargetPtr& target)
{
    // Checking here lets declaration call through each stored target without testing it again.
    if (!target) {
        throw HSException("Will not add a null pointer as a jump target");
    }
    targets_.insert(target);
}

void HSJumpTargetSet::addTarget(const HSModePtr& mode, const HSUpdatePtr& update, const math::Decimal& probability)
{
    // Makes a new target object on each call, then goes through the null check and insert of the
    // other overload.
    addTarget(HSJumpTarget::create(mode, update, probability));
}

void HSJumpTargetSet::declaration(std::ostream& os) const
{
    for (const auto& target : targets_) {
        target->declaration(os);
        os << std::endl;
    }
}

const HSJumpTargets& getTargets(const HSJumpTargetSetPtr& targets)
{
    // Static, so the reference returned for a null handle stays valid after the call. For a real
    // set the reference lives only as long as that set.
    static const HSJumpTargets empty;
    return targets ? targets->targets() : empty;
}

// Jump

HSJump::HSJump(const HSJumpSourcePtr& source, const HSJumpTargetSetPtr& targets)
    : source_(source), targets_(getTargets(targets))
{
}

HSJump::~HSJump() = default;

HSJumpPtr HSJump::create(const HSJumpSourcePtr& source, const HSJumpTargetSetPtr& targets)
{
    return std::make_shared<HSJump>(source, targets);
}

HSJumpPtr HSJump::create(const HSJumpSourcePtr& source, const HSJumpTargetPtr& target)
{
    auto targets = HSJumpTargetSet::create();
    // Throws HSException for a null target, unlike the overload taking a set, where a null set
    // gives a jump without targets.
    targets->addTarget(target);
    return std::make_shared<HSJump>(source, targets);
}

HSJumpPtr HSJump::create(const HSModePtr& source, const HSGuardPtr& guard, const HSUpdatePtr& update,
                         const HSModePtr& target)
{
    // Neither mode is checked for null here; a null one ends up in the source or target and prints
    // as an empty name.
    return create(HSJumpSource::create(source, guard), HSJumpTarget::create(target, update, math::Decimal(1)));
}

void HSJump::declaration(std::ostream& os) const
{
    if (source_) {
        source_->declaration(os);
    }
    os << std::endl;
    bool first = true;
    for (const auto& target : targets_) {
        // Breaks go between targets and not after the last: two targets give one break, and a
        // single target gives none.
        if (!first) {
            os << std::endl;
        }
        first = false;
        target->declaration(os);
    }
}

} // namespace hsys
