/*
 * Describes a submodule by its name and its entry and exit ports, each port carrying
 * Lyapunov-function expressions and perhaps a guard. A query runs down a chain of shared pointers,
 * from the submodule to a port map, from there to a port and on to its function list. Since the
 * links are shared, a list or map changed through one handle changes for every other holder. The
 * accessors follow the links unchecked, which is why the create functions fill in missing
 * containers.
 */
#ifndef KORVANTH_HYBRID_SYSTEM_SUBMODULE_H
#define KORVANTH_HYBRID_SYSTEM_SUBMODULE_H

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "hybrid_system/expression.h"
#include "hybrid_system/mode.h"

namespace hsys {

// The Lyapunov-function expressions that summarise a submodule port.
class HSPortFunctions : public HSObject {
public:
    using FunctionList = std::vector<HSExpressionPtr>;

    HSPortFunctions();
    ~HSPortFunctions() override;

    static std::shared_ptr<HSPortFunctions> create();

    void addLyapunovFunction(const HSExpressionPtr& expression);
    // Hands out the member itself, not a copy, so the reference must not outlive this object, and
    // iterators into it may not survive a growth of the vector.
    const FunctionList& functions() const { return functions_; }

    void declaration(std::ostream& os) const override;

private:
    FunctionList functions_;
};

using HSPortFunctionsPtr = std::shared_ptr<HSPortFunctions>;

class HSSubmodulePort : public HSObject {
public:
    HSSubmodulePort(const std::string& name, const HSPortFunctionsPtr& functions, const HSGuardPtr& guard);
    ~HSSubmodulePort() override;

    // Missing functions are replaced by an empty list; the guard may be null.
    static std::shared_ptr<HSSubmodulePort> create(const std::string& name, const HSPortFunctionsPtr& functions,
                                                   const HSGuardPtr& guard);

    const std::string& name() const { return name_; }
    // Test for null before use: a port without a guard is a valid port.
    const HSGuardPtr& guard() const { return guard_; }
    const HSPortFunctions::FunctionList& lyapunovFunctions() const { return functions_->functions(); }
    // Functions that were never given and a list that was given empty both answer false here; the
    // two cases cannot be told apart afterwards.
    bool hasLyapunovFunctions() const { return !functions_->functions().empty(); }

    void declaration(std::ostream& os) const override;

private:
    std::string name_;
    // Must not be null, since lyapunovFunctions() and hasLyapunovFunctions() dereference it
    // without a test.
    HSPortFunctionsPtr functions_;
    HSGuardPtr guard_;
};

using HSSubmodulePortPtr = std::shared_ptr<HSSubmodulePort>;

// The name only.
std::ostream& operator<<(std::ostream& os, const HSSubmodulePort& port);

// Entry or exit ports of a submodule, by name.
class HSSubmodulePorts : public HSObject {
public:
    using PortMap = std::map<std::string, HSSubmodulePortPtr>;

    HSSubmodulePorts();
    ~HSSubmodulePorts() override;

    static std::shared_ptr<HSSubmodulePorts> create();

    void addPort(const HSSubmodulePortPtr& port);
    const PortMap& ports() const { return ports_; }
    // Returned by value, so the caller shares ownership and can keep the port after this map is
    // gone.
    HSSubmodulePortPtr port(const std::string& name) const;

    // One "\t\t<kind> <port>" line per port.
    void declaration(std::ostream& os, const std::string& kind) const;
    void declaration(std::ostream& os) const override;

private:
    // Iteration follows the byte order of the names, not the order of insertion, and a name stands
    // for at most one port.
    PortMap ports_;
};

using HSSubmodulePortsPtr = std::shared_ptr<HSSubmodulePorts>;

class HSSubmodule : public HSObject {
public:
    HSSubmodule(const std::string& name, const HSSubmodulePortsPtr& inports, const HSSubmodulePortsPtr& outports);
    ~HSSubmodule() override;

    // Missing port maps are replaced by empty ones.
    static std::shared_ptr<HSSubmodule> create(const std::string& name, const HSSubmodulePortsPtr& inports,
                                               const HSSubmodulePortsPtr& outports);

    const std::string& name() const { return name_; }
    const HSSubmodulePorts::PortMap& inports() const { return inports_->ports(); }
    const HSSubmodulePorts::PortMap& outports() const { return outports_->ports(); }
    HSSubmodulePortPtr inport(const std::string& name) const { return inports_->port(name); }
    HSSubmodulePortPtr outport(const std::string& name) const { return outports_->port(name); }

    void declaration(std::ostream& os) const override;

private:
    std::string name_;
    // Neither port map may be null. They are searched separately, so an entry port and an exit
    // port may both be called p as long as two distinct maps were passed in.
    HSSubmodulePortsPtr inports_;
    HSSubmodulePortsPtr outports_;
};

using HSSubmodulePtr = std::shared_ptr<HSSubmodule>;

// The name only.
std::ostream& operator<<(std::ostream& os, const HSSubmodule& submodule);

} // namespace hsys

#endif
