/*
 * Describes a nested module by its name and its entry and exit ports, where each port can carry a
 * guard and a list of functions. Ports are gathered in a container that refuses nulls and repeated
 * names, and the submodule then shares the entry and exit containers handed to it. Missing
 * containers are replaced by empty ones on construction, so the printing code can call through
 * them directly. Printing runs from the submodule through its containers to each port, whereas
 * operator<< writes only the name.
 */
#include "hybrid_system/submodule.h"

#include "hybrid_system/lookup.h"

namespace hsys {

// Port functions

HSPortFunctions::HSPortFunctions() = default;
HSPortFunctions::~HSPortFunctions() = default;

HSPortFunctionsPtr HSPortFunctions::create()
{
    return std::make_shared<HSPortFunctions>();
}

void HSPortFunctions::addLyapunovFunction(const HSExpressionPtr& expression)
{
    // Appends without a null check or a search for duplicates; a null expression throws later,
    // when the list is printed.
    functions_.push_back(expression);
}

void HSPortFunctions::declaration(std::ostream& os) const
{
    bool first = true;
    for (const auto& function : functions_) {
        if (!first) {
            os << ", ";
        }
        first = false;
        // Each function starts on a new line, so the caller writes its keyword first and no break
        // after it.
        os << std::endl << "\t\t\t";
        os << detail::deref(function);
    }
}

// Submodule port

HSSubmodulePort::HSSubmodulePort(const std::string& name, const HSPortFunctionsPtr& functions,
                                 const HSGuardPtr& guard)
    : name_(name), functions_(functions ? functions : HSPortFunctions::create()), guard_(guard)
{
}

HSSubmodulePort::~HSSubmodulePort() = default;

HSSubmodulePortPtr HSSubmodulePort::create(const std::string& name, const HSPortFunctionsPtr& functions,
                                           const HSGuardPtr& guard)
{
    return std::make_shared<HSSubmodulePort>(name, functions, guard);
}

void HSSubmodulePort::declaration(std::ostream& os) const
{
    os << name_;
    // Without functions the IS block is left out. A port p with only a guard g prints p, then IF,
    // then g followed by ";".
    if (hasLyapunovFunctions()) {
        os << std::endl << "\t\tIS";
        functions_->declaration(os);
    }
    if (guard_) {
        os << std::endl << "\t\tIF" << std::endl << "\t\t\t" << *guard_;
    }
    os << ";";
}

std::ostream& operator<<(std::ostream& os, const HSSubmodulePort& port)
{
    return os << port.name();
}

// Submodule ports

HSSubmodulePorts::HSSubmodulePorts() = default;
HSSubmodulePorts::~HSSubmodulePorts() = default;

HSSubmodulePortsPtr HSSubmodulePorts::create()
{
    return std::make_shared<HSSubmodulePorts>();
}

void HSSubmodulePorts::addPort(const HSSubmodulePortPtr& port)
{
    // Throws HSException for a null port or a name already present, and the port stored first
    // stays in place. Names are compared within this container only, so an entry and an exit may
    // share one.
    detail::addNamedPort(ports_, port, "Can not add null pointer as port to a submodule",
                         "Submodule contains two (entry or exit) ports with same name");
}

HSSubmodulePortPtr HSSubmodulePorts::port(const std::string& name) const
{
    // Returns a null handle for an unknown name, so callers must test the result.
    return detail::findOrNull(ports_, name);
}

void HSSubmodulePorts::declaration(std::ostream& os, const std::string& kind) const
{
    for (const auto& entry : ports_) {
        os << "\t\t" << kind << " ";
        detail::deref(entry.second).declaration(os);
        os << std::endl;
    }
}

void HSSubmodulePorts::declaration(std::ostream& os) const
{
    declaration(os, "PORT");
}

// Submodule

HSSubmodule::HSSubmodule(const std::string& name, const HSSubmodulePortsPtr& inports,
                         const HSSubmodulePortsPtr& outports)
    : name_(name), inports_(inports ? inports : HSSubmodulePorts::create()),
      outports_(outports ? outports : HSSubmodulePorts::create())
{
}

HSSubmodule::~HSSubmodule() = default;

HSSubmodulePtr HSSubmodule::create(const std::string& name, const HSSubmodulePortsPtr& inports,
                                   const HSSubmodulePortsPtr& outports)
{
    // Containers that are passed in are shared and not copied: a port added to one of them
    // afterwards also belongs to the submodule.
    return std::make_shared<HSSubmodule>(name, inports, outports);
}

void HSSubmodule::declaration(std::ostream& os) const
{
    os << "\tSUBMODULE " << name_ << std::endl;
    inports_->declaration(os, "ENTRY");
    outports_->declaration(os, "EXIT");
}

std::ostream& operator<<(std::ostream& os, const HSSubmodule& submodule)
{
    return os << submodule.name();
}

} // namespace hsys
