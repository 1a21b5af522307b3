/*
 * Checks that a diagnostic line reaches the error stream piece by piece, behind its kind's tag if
 * it has one, and that the newline comes when the line object is destroyed. Each test captures the
 * streams before it writes and then compares the exact text.
 */
#include "solver/base/diagnostics.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/captured_streams.h"

namespace {

using solver::DiagnosticLine;
namespace diagnostics = solver::diagnostics;

struct Kind {
    const char* name;
    DiagnosticLine (*line)(bool);
    const char* tag;
};

TEST(DiagnosticsTest, EachKindWritesItsTaggedLineOnlyWhenItsSwitchIsOn)
{
    const Kind kinds[] = {{"warning", diagnostics::warning, "[ WW ] "},
                          {"info", diagnostics::info, "[ II ] "},
                          {"error", diagnostics::error, "[ EE ] "},
                          {"summary", diagnostics::summary, ""}};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        test_support::CapturedStreams streams;
        kind.line(false) << "hidden " << 1;
        kind.line(true) << "shown " << 2 << ' ' << 0.5;
        kind.line(false) << "hidden too";
        // One newline in all: a line that is switched off writes neither its tag nor an end.
        EXPECT_EQ(streams.err(), std::string(kind.tag) + "shown 2 0.5\n");
        EXPECT_EQ(streams.out(), "");
    }
}

TEST(DiagnosticsTest, ALineIsWrittenAsItIsComposedAndEndsWithItsObject)
{
    test_support::CapturedStreams streams;
    {
        DiagnosticLine line = diagnostics::info();
        line << "Fixing:";
        // Read while the line object still lives, so the newline is missing; a line held back
        // until its end would show nothing here.
        EXPECT_EQ(streams.err(), "[ II ] Fixing:");
        line << " a" << " b";
    }
    diagnostics::warning() << "next";
    EXPECT_EQ(streams.err(), "[ II ] Fixing: a b\n[ WW ] next\n");
}

// Says a whole line from its destructor, as a cleanup may while an
// exception passes.
struct Cleanup {
    ~Cleanup() { diagnostics::info() << "cleaning up"; }
};

TEST(DiagnosticsTest, ALineCutShortByAnExceptionGetsNoEnd)
{
    test_support::CapturedStreams streams;
    try {
        DiagnosticLine line = diagnostics::warning();
        line << "partial";
        // Declared after the line and so destroyed before it: its text lands right behind
        // "partial". Its own line still gets a newline although an exception is passing; the
        // interrupted one gets none.
        Cleanup cleanup;
        throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
        diagnostics::error() << "after";
    }
    EXPECT_EQ(streams.err(), "[ WW ] partial[ II ] cleaning up\n[ EE ] after\n");
}

} // namespace
