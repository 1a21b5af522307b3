/*
 * Models the named connection points and the variables that make up an interface. An HSInterface
 * holds one container of variables and one port container per side, and its accessors reach
 * through these containers, so a lookup by name goes to the container of the side asked for. Ports
 * are keyed by name, while variables are told apart by utils::IdentityLess. The objects are shared
 * through std::shared_ptr handles, and declaration writes them as text.
 */
#ifndef KORVANTH_HYBRID_SYSTEM_INTERFACE_H
#define KORVANTH_HYBRID_SYSTEM_INTERFACE_H

#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "hybrid_system/expression.h"
#include "hybrid_system/variable.h"
#include "utils/identity.h"

namespace hsys {

class HSInterfacePort : public HSObject {
public:
    explicit HSInterfacePort(const std::string& name);
    ~HSInterfacePort() override;

    static std::shared_ptr<HSInterfacePort> create(const std::string& name);

    const std::string& name() const { return name_; }

    void declaration(std::ostream& os) const override;

private:
    std::string name_;
};

using HSInterfacePortPtr = std::shared_ptr<HSInterfacePort>;

std::ostream& operator<<(std::ostream& os, const HSInterfacePort& port);

// Entry or exit ports of an interface, by name.
class HSInterfacePorts : public HSObject {
public:
    using PortMap = std::map<std::string, HSInterfacePortPtr>;

    HSInterfacePorts();
    ~HSInterfacePorts() override;

    static std::shared_ptr<HSInterfacePorts> create();

    void addPort(const HSInterfacePortPtr& port);
    const PortMap& ports() const { return ports_; }
    HSInterfacePortPtr port(const std::string& name) const;

    // One line "\t<kind> <name>;" per port.
    void declaration(std::ostream& os, const std::string& kind) const;
    void declaration(std::ostream& os) const override;

private:
    // A std::map walks its keys in order, so ports() yields the ports sorted by name and not in
    // the order they were added.
    PortMap ports_;
};

using HSInterfacePortsPtr = std::shared_ptr<HSInterfacePorts>;

std::ostream& operator<<(std::ostream& os, const HSInterfacePorts& ports);

// The variables an interface uses.
class HSInterfaceVariables : public HSObject {
public:
    using VariableSet = std::set<HSVariablePtr, utils::IdentityLess>;

    HSInterfaceVariables();
    ~HSInterfaceVariables() override;

    static std::shared_ptr<HSInterfaceVariables> create();

    void addVariable(const HSVariablePtr& variable);
    const VariableSet& variables() const { return variables_; }

    void declaration(std::ostream& os) const override;

private:
    // Membership and order both come from utils::IdentityLess; handles it ranks as equal take up a
    // single entry.
    VariableSet variables_;
};

using HSInterfaceVariablesPtr = std::shared_ptr<HSInterfaceVariables>;

std::ostream& operator<<(std::ostream& os, const HSInterfaceVariables& variables);

class HSInterface : public HSObject {
public:
    HSInterface(const std::string& name, const HSInterfaceVariablesPtr& variables, const HSInterfacePortsPtr& inports,
                const HSInterfacePortsPtr& outports);
    ~HSInterface() override;

    // Missing parts are replaced by empty ones.
    static std::shared_ptr<HSInterface> create(const std::string& name, const HSInterfaceVariablesPtr& variables,
                                               const HSInterfacePortsPtr& inports,
                                               const HSInterfacePortsPtr& outports);

    const std::string& name() const { return name_; }
    // The reference points into the container behind variables_, so it must not be kept longer
    // than that container lives.
    const HSInterfaceVariables::VariableSet& variables() const { return variables_->variables(); }
    const HSInterfacePorts::PortMap& inports() const { return inports_->ports(); }
    const HSInterfacePorts::PortMap& outports() const { return outports_->ports(); }
    // Each side is searched on its own, so one name can stand for an entry port here and for a
    // different exit port in outport().
    HSInterfacePortPtr inport(const std::string& name) const { return inports_->port(name); }
    HSInterfacePortPtr outport(const std::string& name) const { return outports_->port(name); }
    // Hands out the shared container and not a copy: a port added through this handle also shows
    // up in inports().
    const HSInterfacePortsPtr& inportsContainer() const { return inports_; }
    const HSInterfacePortsPtr& outportsContainer() const { return outports_; }

    void declaration(std::ostream& os) const override;

private:
    std::string name_;
    // Must not be null, because variables() calls through it without a check. The same holds for
    // the two port containers below.
    HSInterfaceVariablesPtr variables_;
    HSInterfacePortsPtr inports_;
    HSInterfacePortsPtr outports_;
};

using HSInterfacePtr = std::shared_ptr<HSInterface>;

// The name only.
std::ostream& operator<<(std::ostream& os, const HSInterface& interface);

// The set or map of a possibly null object; an empty one for null.
const HSInterfaceVariables::VariableSet& getVariables(const HSInterfaceVariablesPtr& variables);
const HSInterfacePorts::PortMap& getPorts(const HSInterfacePortsPtr& ports);

} // namespace hsys

#endif
