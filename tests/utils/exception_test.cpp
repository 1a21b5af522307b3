#include "utils/exception.h"

#include <gtest/gtest.h>

#include <string>

#include "support/call_stack.h"

// Helpers have external linkage: the call-stack text names only exported symbols.
namespace exception_test {

using test_support::firstFrame;

__attribute__((noinline)) void raiseWrongUsage()
{
    throw utils::WrongUsage("unknown value");
}

__attribute__((noinline)) void raiseBase()
{
    throw utils::Exception("base");
}

class OwnDirect : public utils::Exception {
public:
    __attribute__((noinline)) explicit OwnDirect(const std::string& m) : utils::Exception(m) {}
};

__attribute__((noinline)) void raiseOwnDirect()
{
    throw OwnDirect("direct");
}

// An intermediate class passes its callers' depth on, one frame deeper.
class Intermediate : public utils::Exception {
public:
    __attribute__((noinline)) Intermediate(const std::string& m, unsigned int depth)
        : utils::Exception(m, depth + 1)
    {
    }
};

class Leaf : public Intermediate {
public:
    __attribute__((noinline)) explicit Leaf(const std::string& m) : Intermediate(m, 1) {}
};

__attribute__((noinline)) void raiseLeaf()
{
    throw Leaf("leaf");
}

// Claims more constructors between itself and the thrower than there are.
class Overstated : public utils::Exception {
public:
    __attribute__((noinline)) explicit Overstated(const std::string& m) : utils::Exception(m, 5) {}
};

__attribute__((noinline)) void raiseOverstated()
{
    throw Overstated("overstated");
}

__attribute__((noinline)) std::string stackHere(unsigned int skip)
{
    return utils::get_backtrace(skip);
}

__attribute__((noinline)) std::string stackInCaller()
{
    return stackHere(1);
}

} // namespace exception_test

// A plain C name is not a mangled one: the demangler refuses it.
extern "C" __attribute__((noinline)) void exception_test_plain_thrower()
{
    throw utils::InternalError("plain");
}

namespace {

// Not in the dynamic symbol table, so its frame line has an empty symbol.
// Only GCC clones functions (and knows the attribute that forbids it).
#if defined(__clang__)
__attribute__((noinline)) void hiddenThrower()
#else
__attribute__((noinline, noclone)) void hiddenThrower()
#endif
{
    throw utils::InternalError("hidden");
}

template<class F>
std::string whereOf(F raise)
{
    try {
        raise();
    } catch (const utils::Exception& e) {
        return e.where();
    }
    return "no error";
}

} // namespace

using namespace exception_test;

TEST(Exception, CallStackStartsAtTheThrower)
{
    try {
        raiseWrongUsage();
        FAIL();
    } catch (const utils::Exception& e) {
        EXPECT_STREQ("unknown value", e.what());
        EXPECT_EQ(0u, e.where().rfind("Call stack:", 0));
        EXPECT_NE(std::string::npos, firstFrame(e.where()).find("raiseWrongUsage")) << e.where();
    }
    try {
        raiseBase();
        FAIL();
    } catch (const utils::Exception& e) {
        EXPECT_NE(std::string::npos, firstFrame(e.where()).find("raiseBase")) << e.where();
    }
}

TEST(Exception, OneArgumentConstructorOfSubclassShowsItsOwnConstructor)
{
    try {
        raiseOwnDirect();
        FAIL();
    } catch (const utils::Exception& e) {
        EXPECT_NE(std::string::npos, firstFrame(e.where()).find("OwnDirect")) << e.where();
    }
}

TEST(Exception, IntermediateClassesSkipTheirConstructorsToo)
{
    const std::string where = whereOf(raiseLeaf);
    EXPECT_EQ("exception_test::raiseLeaf()", firstFrame(where)) << where;
}

// Only constructors are left out, however many the thrower's class claims.
TEST(Exception, SkippingStopsAtTheFirstFrameThatIsNoConstructor)
{
    const std::string where = whereOf(raiseOverstated);
    EXPECT_EQ("exception_test::raiseOverstated()", firstFrame(where)) << where;
}

TEST(Exception, StackTextStartsAtTheCallerOfTheCapture)
{
    // Functions returning a string may carry an ABI tag after their name.
    const std::string own = stackHere(0);
    EXPECT_EQ(0u, firstFrame(own).rfind("exception_test::stackHere", 0)) << own;
    const std::string outer = stackInCaller();
    EXPECT_EQ(0u, firstFrame(outer).rfind("exception_test::stackInCaller", 0)) << outer;
}

TEST(Exception, FrameLinesForPlainAndNamelessSymbols)
{
    const std::string plain = whereOf(exception_test_plain_thrower);
    EXPECT_EQ("exception_test_plain_thrower()", firstFrame(plain)) << plain;
    const std::string hidden = whereOf(hiddenThrower);
    EXPECT_EQ("()", firstFrame(hidden)) << hidden;

    // One tab-indented name per line, no trailing newline; `main` is an
    // unmangled name and the outermost frame (the process entry) is left out.
    EXPECT_NE(std::string::npos, (plain + "\n").find("\n\tmain()\n")) << plain;
    EXPECT_NE('\n', plain.back());
    EXPECT_EQ(std::string::npos, plain.find("\n\n"));
    for (std::string::size_type at = plain.find('\n'); at != std::string::npos; at = plain.find('\n', at + 1)) {
        EXPECT_EQ('\t', plain[at + 1]) << plain;
    }
}

TEST(Exception, ShallowStackIsHeaderOnly)
{
    EXPECT_EQ("Call stack:", utils::get_backtrace(1000));
}

TEST(Exception, GeneralClassesKeepMessages)
{
    EXPECT_STREQ("unhandled case", utils::InternalError("unhandled case").what());
    EXPECT_STREQ("NullPointer", utils::NullPointerException("NullPointer").what());
    EXPECT_STREQ("NotYetImplemented", utils::NotYetImplementedException("NotYetImplemented").what());
    const utils::WrongUsage copy = utils::WrongUsage("x");
    EXPECT_EQ(0u, copy.where().rfind("Call stack:", 0));
}
