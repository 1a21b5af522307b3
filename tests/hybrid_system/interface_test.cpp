/*
 * Checks how interfaces and submodules are put together and printed. Ports, variables and port
 * functions first go into containers, which reject null ports and repeated names; the containers
 * are then handed to create, which also takes null in their place. The expected strings fix the
 * text down to tabs and line ends, with ports listed by name whatever the order of insertion.
 * Failing calls are checked by their exact message or by what was written before printing broke
 * off.
 */
#include "hybrid_system/interface.h"
#include "hybrid_system/hs_exception.h"
#include "hybrid_system/submodule.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "hs_test_helpers.h"
#include "utils/exception.h"

using namespace hs_test;
using math::Comparator;

namespace {

// Fixes the expected type to HSException: an unrelated exception passes through and fails the
// test, and a call that does not throw yields "no error", which matches none of the expected
// messages.
template<class F>
std::string hsErrorOf(F f)
{
    return errorOf<HSException>(f);
}

} // namespace

TEST(HSInterfaceTest, DeclarationListsUsedVariablesAndPorts)
{
    const auto a = stateVar("a");
    const auto b = stateVar("b");
    auto variables = HSInterfaceVariables::create();
    variables->addVariable(a);
    variables->addVariable(b);
    auto entries = HSInterfacePorts::create();
    entries->addPort(HSInterfacePort::create("p"));
    auto exits = HSInterfacePorts::create();
    exits->addPort(HSInterfacePort::create("q"));
    exits->addPort(HSInterfacePort::create("p")); // an entry and an exit may share a name
    const auto interface = HSInterface::create("i", variables, entries, exits);
    EXPECT_EQ("INTERFACE i\n\tUSES a, b;\n\tENTRY p;\n\tEXIT p;\n\tEXIT q;\n", declared(*interface));
    EXPECT_EQ("i", text(*interface));
    EXPECT_EQ("p", text(*interface->inport("p")));
    // A name is looked up on one side only: q is an exit, so the entry lookup gives null rather
    // than an exception.
    EXPECT_EQ(nullptr, interface->inport("q"));
    EXPECT_NE(nullptr, interface->outport("q"));
    EXPECT_EQ(entries, interface->inportsContainer());
    EXPECT_EQ(2u, interface->variables().size());
}

TEST(HSInterfaceTest, UsedVariablesInCreationOrder)
{
    const auto first = stateVar("zeta");
    const auto second = stateVar("alpha");
    auto variables = HSInterfaceVariables::create();
    // Added in reverse: zeta is printed first because it was created first, which neither
    // insertion order nor alphabetical order would give.
    variables->addVariable(second);
    variables->addVariable(first);
    EXPECT_EQ("\tUSES zeta, alpha;\n", declared(*variables));
    EXPECT_EQ("\tUSES zeta, alpha;\n", text(*variables));
}

TEST(HSInterfaceTest, EmptyPartsAreMadeForMissingOnes)
{
    const auto interface = HSInterface::create("i", nullptr, nullptr, nullptr);
    // The USES line is written even with no variables, while an empty port container adds no line
    // at all.
    EXPECT_EQ("INTERFACE i\n\tUSES ;\n", declared(*interface));
    EXPECT_TRUE(interface->inports().empty());
    EXPECT_NE(nullptr, interface->outportsContainer());
    EXPECT_TRUE(getVariables(nullptr).empty());
    EXPECT_TRUE(getPorts(nullptr).empty());
    // A container printed on its own uses the neutral keyword PORT; ENTRY and EXIT appear when the
    // interface prints its two containers.
    EXPECT_EQ("\tPORT a;\n", [] {
        auto ports = HSInterfacePorts::create();
        ports->addPort(HSInterfacePort::create("a"));
        return declared(*ports);
    }());
}

TEST(HSInterfaceTest, Errors)
{
    auto ports = HSInterfacePorts::create();
    ports->addPort(HSInterfacePort::create("p"));
    EXPECT_EQ("Interface contains two (entry or exit) ports with same name",
              hsErrorOf([&] { ports->addPort(HSInterfacePort::create("p")); }));
    EXPECT_EQ("Will not add a null pointer as port to an interface", hsErrorOf([&] { ports->addPort(nullptr); }));
    // Both rejected calls left the container as it was, with its one port.
    EXPECT_EQ(1u, ports->ports().size());

    auto variables = HSInterfaceVariables::create();
    const auto x = stateVar("x");
    variables->addVariable(x);
    EXPECT_EQ("Interface uses two variables with same name or a single variable more then once",
              hsErrorOf([&] { variables->addVariable(x); }));
    EXPECT_EQ("Will not add a null pointer as a used variable to an interface",
              hsErrorOf([&] { variables->addVariable(nullptr); }));
}

TEST(HSSubmoduleTest, DeclarationOfPortsWithFunctionsAndGuards)
{
    auto functions = HSPortFunctions::create();
    functions->addLyapunovFunction(stateVar("f1"));
    functions->addLyapunovFunction(stateVar("f2"));
    auto entries = HSSubmodulePorts::create();
    entries->addPort(HSSubmodulePort::create("p", functions, HSGuard::create(stateVar("g"))));
    auto exits = HSSubmodulePorts::create();
    exits->addPort(HSSubmodulePort::create("q", nullptr, nullptr));
    const auto s = HSSubmodule::create("s", entries, exits);
    // Only the parts a port has are printed: functions under IS with commas between them, the
    // guard under IF, and a semicolon after the last part. q has neither, so its semicolon follows
    // the name.
    EXPECT_EQ("\tSUBMODULE s\n"
              "\t\tENTRY p\n"
              "\t\tIS\n"
              "\t\t\tf1, \n"
              "\t\t\tf2\n"
              "\t\tIF\n"
              "\t\t\tg;\n"
              "\t\tEXIT q;\n",
              declared(*s));
    EXPECT_EQ("s", text(*s));
    EXPECT_EQ("p", text(*s->inport("p")));
    EXPECT_EQ(nullptr, s->inport("q"));
    EXPECT_TRUE(s->inport("p")->hasLyapunovFunctions());
    EXPECT_FALSE(s->outport("q")->hasLyapunovFunctions());
    EXPECT_EQ(nullptr, s->outport("q")->guard());
}

TEST(HSSubmoduleTest, PortsByNameAndSharedNames)
{
    auto entries = HSSubmodulePorts::create();
    entries->addPort(HSSubmodulePort::create("b", nullptr, HSGuard::create(cmp(stateVar("x"), Comparator::GT,
                                                                                intLit(0)))));
    entries->addPort(HSSubmodulePort::create("a", nullptr, nullptr));
    auto exits = HSSubmodulePorts::create();
    exits->addPort(HSSubmodulePort::create("a", nullptr, nullptr));
    const auto s = HSSubmodule::create("s", entries, exits);
    EXPECT_EQ("\tSUBMODULE s\n\t\tENTRY a;\n\t\tENTRY b\n\t\tIF\n\t\t\t(x) > (0);\n\t\tEXIT a;\n", declared(*s));
    EXPECT_EQ("\tSUBMODULE t\n", declared(*HSSubmodule::create("t", nullptr, nullptr)));
    EXPECT_EQ("\t\tPORT a;\n", declared(*exits));
}

TEST(HSSubmoduleTest, Errors)
{
    auto ports = HSSubmodulePorts::create();
    ports->addPort(HSSubmodulePort::create("p", nullptr, nullptr));
    EXPECT_EQ("Submodule contains two (entry or exit) ports with same name",
              hsErrorOf([&] { ports->addPort(HSSubmodulePort::create("p", nullptr, nullptr)); }));
    EXPECT_EQ("Can not add null pointer as port to a submodule", hsErrorOf([&] { ports->addPort(nullptr); }));

    auto functions = HSPortFunctions::create();
    functions->addLyapunovFunction(intLit(1));
    // Null is accepted here, unlike for ports and variables, and counts as an entry; it is noticed
    // only when the port is printed.
    functions->addLyapunovFunction(nullptr);
    EXPECT_EQ(2u, functions->functions().size());
    const auto port = HSSubmodulePort::create("p", functions, nullptr);
    // The first function and its separator are out before the null one is reached, so the stream
    // keeps a partial declaration.
    EXPECT_EQ("p\n\t\tIS\n\t\t\t1, \n\t\t\t",
              writtenBefore<utils::NullPointerException>("NullPointer", [&](std::ostream& os) { port->declaration(os); }));
}
