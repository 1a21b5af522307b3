#ifndef KORVANTH_TESTS_SUPPORT_COMPILE_ALL_H
#define KORVANTH_TESTS_SUPPORT_COMPILE_ALL_H

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "hybrid_system/automaton.h"

namespace test_support {

inline void writeRegions(std::ostream& out, const std::vector<model::CGRegion>& regions)
{
    if (regions.empty()) {
        out << "no region";
    }
    const char* separator = "";
    for (const model::CGRegion& r : regions) {
        out << separator << "[" << r << "]";
        separator = " | ";
    }
}

// Every flow, invariant, guard and reset of the automaton in compiled form,
// one line each: modes in order with their flows and invariant regions, then
// per jump its guard regions and, per target, probability and reset.
inline std::string compileAll(const hsys::HSAutomaton& automaton, compiler::Compiler& compiler)
{
    std::ostringstream out;
    for (const hsys::HSModePtr& mode : automaton.modes()) {
        out << "MODE " << mode->name() << "\n";
        for (const hsys::HSDynamicPtr& dynamic : mode->dynamics()) {
            out << "  flow " << compiler.toCGDynamic(dynamic) << "\n";
        }
        if (mode->guard()) {
            out << "  invariant ";
            writeRegions(out, compiler.toCGRegions(mode->guard()));
            out << "\n";
        }
    }
    for (const hsys::HSBranchPtr& branch : automaton.branches()) {
        for (const hsys::HSEdgeLabelPtr& edge : automaton.incoming(branch)) {
            out << "JUMP from " << *edge->from() << " if ";
            if (edge->guard()) {
                writeRegions(out, compiler.toCGRegions(edge->guard()));
            } else {
                out << "always";
            }
            out << "\n";
        }
        for (const hsys::HSEdgeLabelPtr& edge : automaton.outgoing(branch)) {
            out << "  to " << *edge->to() << " with " << edge->probability();
            if (edge->update()) {
                out << " set " << compiler.toCGUpdate(edge->update());
            }
            out << "\n";
        }
    }
    return out.str();
}

} // namespace test_support

#endif
