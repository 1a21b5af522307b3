#ifndef KORVANTH_SOLVER_SDP_SDP_RAW_H
#define KORVANTH_SOLVER_SDP_SDP_RAW_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace optimization {
class SDPAData;
}

namespace solver {
namespace sdp {

// One semidefinite program in the SDPA layout, as plain numbers that a
// library call can take without further conversion: find x minimising
// sum_k weight_k x_k such that sum_k F_k x_k - F_0 is positive semidefinite.
// Matrices are numbered 0 (F_0) to variables, blocks and rows from 1.
struct RawBlock {
    unsigned size;
    bool diagonal;
};

struct RawEntry {
    unsigned matrix;
    unsigned block;
    unsigned row;
    unsigned column;
    double value;
};

struct RawSDP {
    unsigned variables = 0;
    std::vector<RawBlock> blocks;   // block l is blocks[l - 1]
    std::vector<double> weights;    // weight of matrix k is weights[k - 1]
    std::vector<RawEntry> entries;  // ascending by matrix, block, row, column; row <= column
};

// What a library made of a RawSDP.
struct RawOutcome {
    int code = 0;             // the library's own status (CSDP return code, SDPA phase)
    double primal = 0.0;      // the library's primal objective
    double dual = 0.0;        // the library's dual objective
    double infeasibility = 0.0; // CSDP's measure of the dual vector against the primal; 0 for SDPA
    std::vector<double> values; // x_k at index k - 1
    // The primal matrix X of the pair (maximise tr(F_0 X) such that
    // tr(F_k X) = weight_k, X positive semidefinite), block l at index
    // l - 1: a full block column by column, a diagonal block its diagonal.
    std::vector<std::vector<double>> matrix;
    double librarySeconds = 0.0; // wall time inside the library's own calls
};

// Throws utils::InternalError unless the data keeps the layout above: every
// block of size at least 1, at least one block and one variable, one weight
// per variable, entries sorted and unique with 0 <= matrix <= variables,
// 1 <= block <= number of blocks, 1 <= row <= column <= block size, only
// diagonal entries in diagonal blocks, every value finite, and an entry for
// every variable. The libraries end the process, or misbehave silently, on
// data without these properties.
void checkInvariants(const RawSDP& sdp);

// The first property above that the data lacks, or NONE. A fault of the
// numbers (a weight or value that is not finite, a variable without
// entries) is one that data built from exact numbers may meet when they
// fall outside the double range; any other is a fault of the layout, of
// the code that built it.
struct RawFault {
    enum class Kind { NONE, LAYOUT, NUMBERS };

    Kind kind = Kind::NONE;
    std::string text;
};
RawFault findFault(const RawSDP& sdp);

// The image-form data as a library would see it, read once for every form
// built from it. MISMATCHED: the matrix count and the variable list
// disagree; DEGENERATE: no variables or no blocks; MATRIX_OUT_OF_RANGE,
// BLOCK_OUT_OF_RANGE: an entry outside the matrices or the blocks (the scan
// stops there); NOT_FINITE: a weight or an entry that is not a finite
// double. An entry counts when its double is not 0: a value below the
// double range becomes 0 and is left out.
struct ImageScan {
    enum class State { READY, MISMATCHED, DEGENERATE, MATRIX_OUT_OF_RANGE, BLOCK_OUT_OF_RANGE, NOT_FINITE };

    State state = State::READY;
    // (variable index k - 1, block) for every variable's block with an entry
    // that counts, ascending; meaningful when READY.
    std::vector<std::pair<std::size_t, std::size_t>> held;
};
ImageScan scanImage(const optimization::SDPAData& data);

// SDP data made ready for a library call. Degenerate data never reaches a
// library (CSDP and SDPA end the process on some): without variables or
// blocks, or when no variable has an entry, the state is DEGENERATE; data
// with a weight or an entry that is not a finite double is NOT_FINITE.
// Variables without any entry are left out of the call (the libraries refuse
// them); they take the value 0.
struct Prepared {
    enum class State { READY, DEGENERATE, NOT_FINITE };

    State state = State::READY;
    RawSDP sdp;
    std::vector<std::size_t> variables; // raw variable k is data variable variables[k - 1]
    std::vector<std::size_t> zero;      // data variables that take the value 0 without a call
};

// Throws utils::InternalError when the data breaks the layout the
// translation guarantees (matrix count and variable list disagree, an entry
// outside the matrices or blocks; see checkInvariants for the rest, which
// READY data has passed).
Prepared prepare(const optimization::SDPAData& data);

} // namespace sdp
} // namespace solver

#endif
