#ifndef KORVANTH_SOLVER_BASE_DIAGNOSTICS_H
#define KORVANTH_SOLVER_BASE_DIAGNOSTICS_H

#include <ostream>

namespace solver {

// One line of what the solver chain says on standard error. It is written
// as it is composed, so that its text keeps its place among the lines
// written before and after it, and it ends when the object does. A line
// whose switch is off writes nothing. A line cut short by an exception is
// left without its end, as the text it would have held is.
class DiagnosticLine {
public:
    // tag: what the line opens with ("[ WW ] " and so on, or "").
    DiagnosticLine(const char* tag, bool on);
    ~DiagnosticLine();
    DiagnosticLine(const DiagnosticLine&) = delete;
    DiagnosticLine& operator=(const DiagnosticLine&) = delete;

    template <typename T>
    DiagnosticLine& operator<<(const T& value)
    {
        if (on_) {
            stream() << value;
        }
        return *this;
    }

private:
    // Standard error as it is at the time of writing: tests that redirect
    // it read the lines.
    static std::ostream& stream();

    bool on_;
    int exceptions_;
};

// The chain's one writer on standard error, beside methods::ProofReporter
// on standard output: the levels' warnings, notes and summaries. Each line's
// text stays where it is composed; the switch is the component's Summary,
// Report or ReportIssues setting, left out for a line that is always said.
namespace diagnostics {

// "[ WW ] ...": an answer rejected or accepted on a margin, an encoding
// that weakens the problem.
DiagnosticLine warning(bool on = true);
// "[ II ] ...": a step taken, a result.
DiagnosticLine info(bool on = true);
// "[ EE ] ...": a check that could not be made.
DiagnosticLine error(bool on = true);
// A line without a tag: a solution as it is printed, a count.
DiagnosticLine summary(bool on = true);

// Writes out what is held for standard error, before the process forks
// and the child would write it a second time.
void flush();

} // namespace diagnostics

} // namespace solver

#endif
