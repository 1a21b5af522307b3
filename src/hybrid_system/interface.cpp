/*
 * Describes an interface by its name, the variables it uses and its entry and exit ports, and
 * prints it as a text declaration. Ports and variables are gathered in containers of their own,
 * which are then handed to the interface. The interface replaces a null container with an empty
 * one, so its declaration can use all three without checks.
 */
#include "hybrid_system/interface.h"

#include "hybrid_system/hs_exception.h"
#include "hybrid_system/lookup.h"

namespace hsys {

// Interface port

HSInterfacePort::HSInterfacePort(const std::string& name) : name_(name) {}
HSInterfacePort::~HSInterfacePort() = default;

HSInterfacePortPtr HSInterfacePort::create(const std::string& name)
{
    return std::make_shared<HSInterfacePort>(name);
}

void HSInterfacePort::declaration(std::ostream& os) const
{
    os << name_;
}

std::ostream& operator<<(std::ostream& os, const HSInterfacePort& port)
{
    return os << port.name();
}

// Interface ports

HSInterfacePorts::HSInterfacePorts() = default;
HSInterfacePorts::~HSInterfacePorts() = default;

HSInterfacePortsPtr HSInterfacePorts::create()
{
    return std::make_shared<HSInterfacePorts>();
}

// Only this object's ports_ are searched for a duplicate, so an entry and an exit port in separate
// containers are not compared with each other.
void HSInterfacePorts::addPort(const HSInterfacePortPtr& port)
{
    detail::addNamedPort(ports_, port, "Will not add a null pointer as port to an interface",
                         "Interface contains two (entry or exit) ports with same name");
}

HSInterfacePortPtr HSInterfacePorts::port(const std::string& name) const
{
    return detail::findOrNull(ports_, name);
}

// The kind becomes the keyword of each line: "ENTRY" and a port p give a tab and "ENTRY p;".
void HSInterfacePorts::declaration(std::ostream& os, const std::string& kind) const
{
    for (const auto& entry : ports_) {
        os << "\t" << kind << " ";
        os << detail::deref(entry.second).name() << ";" << std::endl;
    }
}

// A container does not know whether it holds entries or exits, so printing it alone uses the
// neutral keyword.
void HSInterfacePorts::declaration(std::ostream& os) const
{
    declaration(os, "PORT");
}

std::ostream& operator<<(std::ostream& os, const HSInterfacePorts& ports)
{
    ports.declaration(os);
    return os;
}

// Used variables

HSInterfaceVariables::HSInterfaceVariables() = default;
HSInterfaceVariables::~HSInterfaceVariables() = default;

HSInterfaceVariablesPtr HSInterfaceVariables::create()
{
    return std::make_shared<HSInterfaceVariables>();
}

void HSInterfaceVariables::addVariable(const HSVariablePtr& variable)
{
    if (!variable) {
        throw HSException("Will not add a null pointer as a used variable to an interface");
    }
    // When an equal element is present, insert changes nothing and returns false in second, so the
    // set is intact when this throws.
    if (!variables_.insert(variable).second) {
        throw HSException("Interface uses two variables with same name or a single variable more then once");
    }
}

// Writes the separator before every name but the first: x and y give "USES x, y;", and an empty
// set gives "USES ;".
void HSInterfaceVariables::declaration(std::ostream& os) const
{
    os << "\tUSES ";
    bool first = true;
    for (const auto& variable : variables_) {
        if (!first) {
            os << ", ";
        }
        first = false;
        os << detail::deref(variable).name();
    }
    os << ";" << std::endl;
}

std::ostream& operator<<(std::ostream& os, const HSInterfaceVariables& variables)
{
    variables.declaration(os);
    return os;
}

// Interface

HSInterface::HSInterface(const std::string& name, const HSInterfaceVariablesPtr& variables,
                         const HSInterfacePortsPtr& inports, const HSInterfacePortsPtr& outports)
    : name_(name), variables_(variables ? variables : HSInterfaceVariables::create()),
      inports_(inports ? inports : HSInterfacePorts::create()),
      outports_(outports ? outports : HSInterfacePorts::create())
{
}

HSInterface::~HSInterface() = default;

HSInterfacePtr HSInterface::create(const std::string& name, const HSInterfaceVariablesPtr& variables,
                                   const HSInterfacePortsPtr& inports, const HSInterfacePortsPtr& outports)
{
    return std::make_shared<HSInterface>(name, variables, inports, outports);
}

void HSInterface::declaration(std::ostream& os) const
{
    os << "INTERFACE " << name_ << std::endl;
    variables_->declaration(os);
    inports_->declaration(os, "ENTRY");
    outports_->declaration(os, "EXIT");
}

// Prints the name alone, whereas streaming a port or variable container writes its full
// declaration.
std::ostream& operator<<(std::ostream& os, const HSInterface& interface)
{
    return os << interface.name();
}

// Lets callers loop without a null test. The empty set is static so that the returned reference
// outlives the call.
const HSInterfaceVariables::VariableSet& getVariables(const HSInterfaceVariablesPtr& variables)
{
    static const HSInterfaceVariables::VariableSet empty;
    return variables ? variables->variables() : empty;
}

// Treats null as an interface side without ports, in the same way as getVariables().
const HSInterfacePorts::PortMap& getPorts(const HSInterfacePortsPtr& ports)
{
    static const HSInterfacePorts::PortMap empty;
    return ports ? ports->ports() : empty;
}

} // namespace hsys
