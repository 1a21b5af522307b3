/*
 * Composes tagged lines on standard error; each is ended and flushed when its object goes.
 */
#include "solver/base/diagnostics.h"

#include <exception>
#include <iostream>

namespace solver {

// Counts the exceptions already in flight, so that a line begun during unwinding, with a count of
// 1, still gets its end.
DiagnosticLine::DiagnosticLine(const char* tag, bool on) : on_(on), exceptions_(std::uncaught_exceptions())
{
    *this << tag;
}

DiagnosticLine::~DiagnosticLine()
{
    if (on_ && std::uncaught_exceptions() == exceptions_) {
        stream() << std::endl;
    }
}

std::ostream& DiagnosticLine::stream()
{
    return std::cerr;
}

namespace diagnostics {

DiagnosticLine warning(bool on)
{
    // Built in place in the caller, as the class cannot be copied.
    return DiagnosticLine("[ WW ] ", on);
}

DiagnosticLine info(bool on)
{
    return DiagnosticLine("[ II ] ", on);
}

DiagnosticLine error(bool on)
{
    return DiagnosticLine("[ EE ] ", on);
}

DiagnosticLine summary(bool on)
{
    return DiagnosticLine("", on);
}

void flush()
{
    std::cerr.flush();
}

} // namespace diagnostics

} // namespace solver
