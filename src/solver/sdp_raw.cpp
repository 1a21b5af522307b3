/*
 * Checks a semidefinite program held as numbered entries and throws utils::InternalError at the
 * first broken rule. It goes from the counts to the blocks, the weights and the entries, because
 * the entry checks index with values that must be bounded first. One pass over the entries covers
 * ranges, finiteness and order, and marks the matrices that occur for the last check.
 */
#include "solver/sdp_raw.h"

#include <cmath>
#include <sstream>
#include <tuple>

#include "utils/exception.h"

namespace solver {
namespace sdp {

namespace {

void refuse(const std::string& what)
{
    throw utils::InternalError("SDP data for the solver library: " + what);
}

std::string where(const RawEntry& e)
{
    std::ostringstream text;
    text << " at entry (" << e.matrix << ", " << e.block << ", " << e.row << ", " << e.column << ")";
    return text.str();
}

} // namespace

void checkInvariants(const RawSDP& sdp)
{
    if (sdp.variables == 0) {
        refuse("no variables");
    }
    if (sdp.blocks.empty()) {
        refuse("no blocks");
    }
    for (const RawBlock& block : sdp.blocks) {
        if (block.size == 0) {
            refuse("a block of size 0");
        }
    }
    if (sdp.weights.size() != sdp.variables) {
        refuse("not one weight per variable");
    }
    for (double w : sdp.weights) {
        if (!std::isfinite(w)) {
            refuse("a weight that is not finite");
        }
    }
    std::vector<bool> used(sdp.variables + 1, false);
    const RawEntry* previous = nullptr;
    for (const RawEntry& e : sdp.entries) {
        // Matrix 0 is allowed beside 1 to variables, while blocks count from 1; this must pass
        // before blocks[e.block - 1] and used[e.matrix] are read.
        if (e.matrix > sdp.variables || e.block == 0 || e.block > sdp.blocks.size()) {
            refuse("matrix or block out of range" + where(e));
        }
        const RawBlock& block = sdp.blocks[e.block - 1];
        if (e.row == 0 || e.row > e.column || e.column > block.size) {
            refuse("row or column out of range" + where(e));
        }
        if (block.diagonal && e.row != e.column) {
            refuse("an off-diagonal entry in a diagonal block" + where(e));
        }
        if (!std::isfinite(e.value)) {
            refuse("a value that is not finite" + where(e));
        }
        // Strictly ascending order also rules out duplicates, since a tuple is not less than
        // itself.
        if (previous != nullptr
            && !(std::tie(previous->matrix, previous->block, previous->row, previous->column)
                 < std::tie(e.matrix, e.block, e.row, e.column))) {
            refuse("entries not sorted or given twice" + where(e));
        }
        used[e.matrix] = true;
        previous = &e;
    }
    // Starts at 1, so matrix 0 may be without entries.
    for (unsigned k = 1; k <= sdp.variables; ++k) {
        if (!used[k]) {
            refuse("a variable without entries");
        }
    }
}

} // namespace sdp
} // namespace solver
