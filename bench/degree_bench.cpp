// How the proof of one automaton grows with the degree of its template: the
// cubic damping x' = -x^3 + y, y' = -x - y^3, proven with a template that
// holds every monomial of degree 1 ... D (one attempt, as
// checkStabilityUpTo makes it; the degree ladder of a run would stop at
// degree 2, where x^2 + y^2 proves it), for D = 2, 4, ..., 20, with the
// piecewise and the common scheme. Each row is the wall time of one run; the
// goals are ratios of two rows of the same run, so they do not depend on
// the machine's speed:
//   time(D = 16) / time(D = 8) at most 4, time(D = 20) / time(D = 8) at
//   most 8, each with both runs proven stable.
// The prover's text (standard output and error) goes nowhere. Exit status 1
// when a goal is missed. Run by hand:
//   build/bench/degree_bench [max degree [only]]
// (a smaller maximum leaves out the rows above it and the goals that need
// them; with "only", the one row of that degree, as for a profile).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "compiler/simplifier/simplifier.h"
#include "hybrid_system/automaton.h"
#include "methods/sos_common.h"
#include "parser/hal/hal_reader.h"
#include "solver/solver_factory.h"
#include "support/captured_streams.h"
#include "utils/exception.h"

namespace {

const char* const MODEL = "DECL\n"
                          "  CONVERGENT REAL x;\n"
                          "  CONVERGENT REAL y;\n"
                          "MODES\n"
                          "  IN m LET x' := -x^3 + y; y' := -x - y^3\n";

// The automaton as a run sees it: read from a file (the reader reads one
// file per process) and simplified.
std::shared_ptr<hsys::HSAutomaton> automaton()
{
    char path[] = "/tmp/degree_bench_XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) {
        throw utils::InternalError("degree_bench: no temporary file");
    }
    const std::string text(MODEL);
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    std::shared_ptr<hsys::HSAutomaton> read;
    if (written) {
        parser::HALReader reader(path, false);
        read = reader.read(hsys::HSAutomaton::create());
    }
    ::unlink(path);
    if (!read) {
        throw utils::InternalError("degree_bench: the model was not read");
    }
    return compiler::Simplifier().simplify(*read);
}

struct Row {
    bool stable = false;
    double seconds = 0.0;
};

Row prove(const std::shared_ptr<hsys::HSAutomaton>& model, bool common, unsigned degree)
{
    const auto solver = solver::SolverFactory::newStabilityProblemSolver();
    Row row;
    const auto start = std::chrono::steady_clock::now();
    {
        // The prover's text is not wanted here; the table keeps standard
        // output through stdio.
        const test_support::CapturedStreams quiet;
        row.stable = common ? methods::SOSCommon::create(solver)->checkStabilityUpTo(model, degree)
                            : methods::SOSPiecewise::create(solver)->checkStabilityUpTo(model, degree);
    }
    row.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return row;
}

} // namespace

int main(int argc, char** argv)
{
    const unsigned maxDegree = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 20;
    const bool only = argc > 2 && std::string(argv[2]) == "only";
    std::map<std::pair<bool, unsigned>, Row> rows;
    try {
        const std::shared_ptr<hsys::HSAutomaton> model = automaton();
        std::printf("%2s | %-10s %9s | %-10s %9s |\n", "D", "piecewise", "s", "common", "s");
        for (unsigned degree = only ? maxDegree : 2; degree <= maxDegree; degree += 2) {
            std::printf("%2u |", degree);
            for (const bool common : {false, true}) {
                const Row row = prove(model, common, degree);
                rows[{common, degree}] = row;
                std::printf(" %-10s %9.3f |", row.stable ? "stable" : "not proven", row.seconds);
                std::fflush(stdout);
            }
            std::printf("\n");
        }
    } catch (const utils::Exception& e) {
        std::printf("\nerror: %s\n", e.what());
        return 1;
    }
    bool missed = false;
    for (const bool common : {false, true}) {
        for (const auto& goal : {std::make_pair(16u, 4.0), std::make_pair(20u, 8.0)}) {
            const char* scheme = common ? "common" : "piecewise";
            const auto base = rows.find({common, 8});
            const auto high = rows.find({common, goal.first});
            if (base == rows.end() || high == rows.end()) {
                std::printf("goal time(D=%u)/time(D=8) %-10s not judged (rows left out)\n", goal.first, scheme);
                continue;
            }
            const double ratio = high->second.seconds / base->second.seconds;
            // A ratio of runs that did not prove anything measures nothing.
            const bool met = ratio <= goal.second && base->second.stable && high->second.stable;
            missed = missed || !met;
            std::printf("goal time(D=%u)/time(D=8) %-10s %6.2f (at most %g): %s\n", goal.first, scheme, ratio,
                        goal.second, met ? "met" : "NOT MET");
        }
    }
    return missed ? 1 : 0;
}
