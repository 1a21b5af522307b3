/*
 * Turns image-form SDP data into the flat, sorted entry list a solver library takes, and checks
 * such lists before they are used. prepare is the conversion: it has scanImage classify the data,
 * stops early with a state when there is nothing to solve or a number is not finite, and otherwise
 * renumbers the variables that have non-zero entries and copies weights, blocks and entries. Its
 * result passes through checkInvariants, which turns a fault reported by findFault into an
 * exception. Callers that would rather handle a fault than catch it can use findFault directly.
 */
#include "solver/sdp/sdp_raw.h"

#include <cmath>
#include <sstream>
#include <tuple>
#include <utility>

#include "optimization/sdpa_data.h"
#include "utils/exception.h"

namespace solver {
namespace sdp {

namespace {

// Does not return: it always throws, so the breaks after its calls in prepare are never reached.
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

// Returns the first fault met, so the order of the tests decides which one is reported. LAYOUT
// marks a malformed structure; NUMBERS marks non-finite values and variables without entries.
RawFault findFault(const RawSDP& sdp)
{
    const auto fault = [](RawFault::Kind kind, std::string text) { return RawFault{kind, std::move(text)}; };
    const RawFault::Kind layout = RawFault::Kind::LAYOUT;
    const RawFault::Kind numbers = RawFault::Kind::NUMBERS;
    if (sdp.variables == 0) {
        return fault(layout, "no variables");
    }
    if (sdp.blocks.empty()) {
        return fault(layout, "no blocks");
    }
    for (const RawBlock& block : sdp.blocks) {
        if (block.size == 0) {
            return fault(layout, "a block of size 0");
        }
    }
    if (sdp.weights.size() != sdp.variables) {
        return fault(layout, "not one weight per variable");
    }
    for (double w : sdp.weights) {
        if (!std::isfinite(w)) {
            return fault(numbers, "a weight that is not finite");
        }
    }
    // One slot more than the variables, since matrix 0, the constant, may also have entries and is
    // marked like the others.
    std::vector<bool> used(sdp.variables + 1, false);
    const RawEntry* previous = nullptr;
    for (const RawEntry& e : sdp.entries) {
        // Has to precede the block lookup below, which indexes with block - 1. Matrix 0 passes;
        // block 0 does not, as blocks count from 1.
        if (e.matrix > sdp.variables || e.block == 0 || e.block > sdp.blocks.size()) {
            return fault(layout, "matrix or block out of range" + where(e));
        }
        const RawBlock& block = sdp.blocks[e.block - 1];
        // Upper triangle, 1-based: with row <= column, bounding the column by the size bounds the
        // row too.
        if (e.row == 0 || e.row > e.column || e.column > block.size) {
            return fault(layout, "row or column out of range" + where(e));
        }
        if (block.diagonal && e.row != e.column) {
            return fault(layout, "an off-diagonal entry in a diagonal block" + where(e));
        }
        if (!std::isfinite(e.value)) {
            return fault(numbers, "a value that is not finite" + where(e));
        }
        // Strictly ascending by matrix, block, row, column. After (1, 1, 2, 2), the entry (1, 2,
        // 1, 1) is accepted, while a second (1, 1, 2, 2) is refused because the comparison is
        // strict.
        if (previous != nullptr
            && !(std::tie(previous->matrix, previous->block, previous->row, previous->column)
                 < std::tie(e.matrix, e.block, e.row, e.column))) {
            return fault(layout, "entries not sorted or given twice" + where(e));
        }
        used[e.matrix] = true;
        previous = &e;
    }
    // Starts at 1: a problem without constant entries is acceptable, a variable without entries is
    // not.
    for (unsigned k = 1; k <= sdp.variables; ++k) {
        if (!used[k]) {
            return fault(numbers, "a variable without entries");
        }
    }
    return RawFault();
}

void checkInvariants(const RawSDP& sdp)
{
    const RawFault fault = findFault(sdp);
    if (fault.kind != RawFault::Kind::NONE) {
        refuse(fault.text);
    }
}

ImageScan scanImage(const optimization::SDPAData& data)
{
    ImageScan scan;
    const std::size_t m = data.no_of_matrices();
    const std::size_t n = data.no_of_blocks();
    if (m != data.variables().size()) {
        scan.state = ImageScan::State::MISMATCHED;
        return scan;
    }
    if (m == 0 || n == 0) {
        scan.state = ImageScan::State::DEGENERATE;
        return scan;
    }
    // A non-finite number sets the state without returning, so that an index out of range found
    // later still replaces it and is reported instead.
    for (std::size_t k = 1; k <= m; ++k) {
        if (!std::isfinite(data.weight(k))) {
            scan.state = ImageScan::State::NOT_FINITE;
        }
    }
    for (const auto& [matrix, blocks] : data.content()) {
        if (matrix > m) {
            scan.state = ImageScan::State::MATRIX_OUT_OF_RANGE;
            return scan;
        }
        for (const auto& [block, entries] : blocks) {
            if (block == 0 || block > n) {
                scan.state = ImageScan::State::BLOCK_OUT_OF_RANGE;
                return scan;
            }
            bool counts = false;
            for (const auto& entry : entries) {
                const double value = entry.second.toDouble();
                if (!std::isfinite(value)) {
                    scan.state = ImageScan::State::NOT_FINITE;
                } else if (value != 0.0) {
                    counts = true;
                }
            }
            // One pair per variable and block with a finite non-zero value, the variable counted
            // from 0. The test is on the double, so an entry that converts to 0.0 does not count.
            if (counts && matrix != 0) {
                scan.held.emplace_back(matrix - 1, block);
            }
        }
    }
    return scan;
}

Prepared prepare(const optimization::SDPAData& data)
{
    Prepared out;
    const std::size_t m = data.no_of_matrices();
    const std::size_t n = data.no_of_blocks();
    const ImageScan scan = scanImage(data);
    switch (scan.state) {
    case ImageScan::State::MISMATCHED: {
        std::ostringstream text;
        text << m << " matrices for " << data.variables().size() << " variables";
        refuse(text.str());
        break;
    }
    case ImageScan::State::MATRIX_OUT_OF_RANGE:
        refuse("an entry of a matrix beyond the variables");
        break;
    case ImageScan::State::BLOCK_OUT_OF_RANGE:
        refuse("an entry of a block beyond the blocks");
        break;
    // Returned without filling the list of zero variables, unlike the other early returns below.
    case ImageScan::State::DEGENERATE:
        out.state = Prepared::State::DEGENERATE;
        return out;
    case ImageScan::State::NOT_FINITE:
        out.state = Prepared::State::NOT_FINITE;
        for (std::size_t k = 1; k <= m; ++k) {
            out.zero.push_back(k - 1);
        }
        return out;
    case ImageScan::State::READY:
        break;
    }

    // Which variables have an entry that counts.
    std::vector<bool> used(m + 1, false);
    for (const auto& variableBlock : scan.held) {
        used[variableBlock.first + 1] = true;
    }
    // Maps old matrix numbers to new ones, 0 meaning dropped. With m = 3 and no entries for
    // variable 2 it becomes {0, 1, 0, 2}, the kept variables are {0, 2} and the zero list is {1}.
    // Slot 0 stays 0, so the constant keeps its number.
    std::vector<unsigned> renumbered(m + 1, 0);
    for (std::size_t k = 1; k <= m; ++k) {
        if (used[k]) {
            out.variables.push_back(k - 1);
            renumbered[k] = static_cast<unsigned>(out.variables.size());
            out.sdp.weights.push_back(data.weight(k));
        } else {
            out.zero.push_back(k - 1);
        }
    }
    if (out.variables.empty()) {
        out.state = Prepared::State::DEGENERATE;
        return out;
    }
    out.sdp.variables = static_cast<unsigned>(out.variables.size());
    // Blocks are all kept, even those left without entries, so block numbers in the entries need
    // no renumbering.
    for (std::size_t b = 1; b <= n; ++b) {
        out.sdp.blocks.push_back(RawBlock{static_cast<unsigned>(data.blocksize(b)), data.isDiag(b)});
    }
    for (const auto& matrix : data.content()) {
        // The constant also maps to 0, hence the separate test that keeps it from being skipped as
        // a dropped variable.
        if (matrix.first != 0 && renumbered[matrix.first] == 0) {
            continue;
        }
        for (const auto& block : matrix.second) {
            for (const auto& entry : block.second) {
                const double value = entry.second.toDouble();
                // The same non-zero test as in scanImage, so every variable kept there gets at
                // least one entry here, as findFault demands.
                if (value != 0.0) {
                    out.sdp.entries.push_back(RawEntry{renumbered[matrix.first], static_cast<unsigned>(block.first),
                                                       static_cast<unsigned>(entry.first.row()),
                                                       static_cast<unsigned>(entry.first.column()), value});
                }
            }
        }
    }
    // The renumbering preserves order, so the entries are sorted if the content is walked in
    // ascending order; a violation throws here.
    checkInvariants(out.sdp);
    return out;
}

} // namespace sdp
} // namespace solver
