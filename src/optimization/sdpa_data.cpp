/*
 * Keeps a sparse semidefinite program and moves it between SDPA text, memory and a LaTeX report.
 * Changes go through data_.write() and lookups through data_->, with an absent map key standing
 * for zero, so weights, sizes and entries share one meaning for a value that is not stored. Block
 * sizes have to be set before the entries of a block, since addLine checks each index against
 * them; the text reader fills the object in that order. Both output forms use the same lookups,
 * but only the LaTeX form expands blocks to dense matrices, after a size check.
 */
#include "optimization/sdpa_data.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>
#include <system_error>
#include <type_traits>
#include <utility>

#include <boost/io/ios_state.hpp>

#include "math/block_matrix.h"
#include "math/lin_expr.h"
#include "math/lin_term.h"
#include "math/matrix.h"
#include "optimization/optimization_exception.h"
#include "writer/latex.h"

namespace optimization {

VarInfo::Data::Data(std::string name_, const math::Parameter& parameter_, unsigned row_, unsigned column_)
    : name(std::move(name_)), parameter(parameter_), row(row_), column(column_)
{
}

VarInfo::VarInfo() : VarInfo(math::Parameter(), 0, 0) {}

// The name is built once here and stored, because operator< compares by it. The order is that of
// strings, so P_row10_col1 comes before P_row2_col1, and two variables with equal names count as
// equivalent in a set.
VarInfo::VarInfo(const math::Parameter& parameter, unsigned row, unsigned column)
    : data_(Data(varname(parameter, static_cast<int>(row), static_cast<int>(column)), parameter, row, column))
{
}

std::string VarInfo::varname(const math::Parameter& parameter, int row, int column)
{
    std::ostringstream name;
    name << parameter.name() << "_row" << row << "_col" << column;
    return name.str();
}

SDPAData::SDPAData() = default;

SDPAData::SDPAData(unsigned matrices, unsigned blocks)
{
    Data& d = *data_.write();
    d.matrices = matrices;
    d.blocks = blocks;
}

SDPAData::SDPAData(const std::string& text)
{
    std::istringstream in(text);
    in >> *this;
}

void SDPAData::addVariable(const VarInfo& variable)
{
    data_.write()->variables.push_back(variable);
}

void SDPAData::no_of_matrices(unsigned long matrices)
{
    data_.write()->matrices = matrices;
}

void SDPAData::no_of_blocks(unsigned long blocks)
{
    data_.write()->blocks = blocks;
}

unsigned long SDPAData::blocksize(unsigned long block) const
{
    const auto found = data_->blocksizes.find(block);
    return found == data_->blocksizes.end() ? 0 : found->second;
}

// Entries already stored are not compared with the new size, so sizes belong before the entries.
void SDPAData::blocksize(unsigned long block, unsigned long size)
{
    if (size == 0) {
        data_.write()->blocksizes.erase(block);
    } else {
        data_.write()->blocksizes[block] = size;
    }
}

double SDPAData::weight(unsigned long matrix) const
{
    const auto found = data_->weights.find(matrix);
    return found == data_->weights.end() ? 0.0 : found->second;
}

void SDPAData::weight(unsigned long matrix, double weight)
{
    // NaN is not 0 and would pass on to the solver as an objective.
    if (!std::isfinite(weight)) {
        std::ostringstream message;
        message << "Weight of matrix " << matrix << " is not a finite number: " << weight;
        throw SDPADataException(message.str());
    }
    // Negative zero compares equal to 0.0 and is erased too. The map thus holds non-zero weights
    // only, and the LaTeX objective, built from weights(), gets no zero terms.
    if (weight == 0.0) {
        data_.write()->weights.erase(matrix);
    } else {
        data_.write()->weights[matrix] = weight;
    }
}

// Every check runs before the first data_.write(), so a rejected entry leaves no empty matrix or
// block behind.
void SDPAData::addLine(unsigned matrix, unsigned block, unsigned row, unsigned column, const math::Decimal& value)
{
    // The backends index from 1; a 0 would write before their arrays.
    if (row == 0 || column == 0) {
        std::ostringstream message;
        message << "Index out of bounds: (" << row << "," << column << ") < (1,1)";
        throw SDPADataException(message.str());
    }
    // A block without a size has size 0 and so rejects everything. With size 3, entry (3,1) passes
    // and (4,1) throws.
    const unsigned long size = blocksize(block);
    if (row > size || column > size) {
        std::ostringstream message;
        message << "Index out of bounds: (" << row << "," << column << ") > (" << size << "," << size << ")";
        throw SDPADataException(message.str());
    }
    // Zero returns before anything is written, so it neither replaces an entry stored earlier at
    // this position nor marks the block as non-diagonal.
    if (math::is_zero<math::Decimal>(value)) {
        return;
    }
    // operator[] creates the matrix and block maps on first use. A second value for the same
    // position replaces the first; values are not added up.
    data_.write()->content[matrix][block].insert_or_assign(utils::Position(row, column), value);
    if (row != column) {
        data_.write()->diagonal[block] = false;
    }
}

const SDPAData::MatrixContent& SDPAData::content(unsigned long matrix) const
{
    static const MatrixContent empty;
    const auto found = data_->content.find(matrix);
    return found == data_->content.end() ? empty : found->second;
}

const SDPAData::BlockContent& SDPAData::content(unsigned long matrix, unsigned long block) const
{
    static const BlockContent empty;
    const MatrixContent& blocks = content(matrix);
    const auto found = blocks.find(block);
    return found == blocks.end() ? empty : found->second;
}

const math::Decimal& SDPAData::content(unsigned long matrix, unsigned long block, unsigned row,
                                       unsigned column) const
{
    const BlockContent& entries = content(matrix, block);
    const auto found = entries.find(utils::Position(row, column));
    return found == entries.end() ? math::getZero<math::Decimal>() : found->second;
}

bool SDPAData::isDiag(unsigned long block) const
{
    // The map only ever receives false, set by addLine, so a missing key means diagonal. That
    // includes a block with no entries at all.
    const auto found = data_->diagonal.find(block);
    return found == data_->diagonal.end() || found->second;
}

namespace {

// Reads one whitespace-separated number of the SDPA text. The whole word
// must be the number: "2.5" is no block size and "1/2" no value.
template<class T>
T readNumber(std::istream& is, const char* what)
{
    std::string word;
    T value{};
    if (is >> word) {
        const char* const end = word.data() + word.size();
        // from_chars ignores the locale and takes no leading plus sign. For the word 2.5 read as
        // an integer it stops at the point, so stop differs from end and the word is refused.
        const auto [stop, error] = std::from_chars(word.data(), end, value);
        if (error == std::errc() && stop == end) {
            // from_chars accepts inf and nan for doubles, so these need a check of their own.
            if constexpr (std::is_floating_point_v<T>) {
                if (std::isfinite(value)) {
                    return value;
                }
            } else {
                return value;
            }
        }
    }
    throw SDPADataException(std::string("Malformed SDPA text: cannot read ") + what);
}

unsigned long readCount(std::istream& is, const char* what)
{
    const long long value = readNumber<long long>(is, what);
    if (value < 0) {
        throw SDPADataException(std::string("Malformed SDPA text: negative ") + what);
    }
    return static_cast<unsigned long>(value);
}

unsigned readIndex(std::istream& is, const char* what)
{
    const unsigned long value = readCount(is, what);
    // Without this check the cast would wrap: with 32-bit unsigned, 4294967297 would turn into
    // index 1.
    if (value > UINT_MAX) {
        throw SDPADataException(std::string("Malformed SDPA text: ") + what + " too large");
    }
    return static_cast<unsigned>(value);
}

// The double in the stream's default form ("%g"), with as many more digits
// as it takes to read back the same double.
void writeWeight(std::ostream& os, double weight)
{
    char text[64];
    // 0.1 is written at once as 0.1, while the double nearest to 1/3 does not read back until 16
    // digits. 17 digits identify any double, so the loop ends there at the latest.
    for (int precision = 6;; ++precision) {
        const auto written = std::to_chars(text, text + sizeof(text), weight, std::chars_format::general, precision);
        double back = 0.0;
        std::from_chars(text, written.ptr, back);
        if (back == weight || precision >= 17) {
            os.write(text, written.ptr - text);
            return;
        }
    }
}

} // namespace

// Reads to the end of the stream, so nothing else may follow the data in it.
std::istream& operator>>(std::istream& is, SDPAData& data)
{
    // Read into a copy: bad text leaves the data as it was.
    SDPAData result(data);
    result.no_of_matrices(readCount(is, "number of matrices"));
    result.no_of_blocks(readCount(is, "number of blocks"));
    // Sizes come before entries because addLine needs them. A count beyond what the text holds
    // ends in readNumber's exception once the words run out.
    for (unsigned long block = 1; block <= result.no_of_blocks(); ++block) {
        // A "-" marks a diagonal block; which blocks are diagonal follows
        // from the entries alone.
        const long long size = readNumber<long long>(is, "block size");
        // The negation below would overflow for this one value, as LLONG_MAX is one less than its
        // magnitude.
        if (size == LLONG_MIN) {
            throw SDPADataException("Malformed SDPA text: block size too large");
        }
        result.blocksize(block, static_cast<unsigned long>(size < 0 ? -size : size));
    }
    for (unsigned long matrix = 1; matrix <= result.no_of_matrices(); ++matrix) {
        result.weight(matrix, readNumber<double>(is, "weight"));
    }
    // Skipping whitespace first makes trailing blanks and line breaks count as the end and not as
    // the start of another entry.
    while (!(is >> std::ws).eof()) {
        const unsigned matrix = readIndex(is, "entry matrix");
        const unsigned block = readIndex(is, "entry block");
        const unsigned row = readIndex(is, "entry row");
        const unsigned column = readIndex(is, "entry column");
        const double value = readNumber<double>(is, "entry value");
        result.addLine(matrix, block, row, column, math::Decimal(value));
    }
    // Running into the end is how the text ends, not a failure.
    is.clear(std::ios_base::eofbit);
    data = result;
    return is;
}

std::ostream& operator<<(std::ostream& os, const SDPAData& data)
{
    // A caller's hex or showpos would alter the numbers. The saver puts the caller's flags back on
    // return.
    const boost::io::ios_flags_saver saver(os);
    os.flags(std::ios_base::dec);
    os << data.no_of_matrices() << "\n" << data.no_of_blocks() << "\n";
    for (unsigned long block = 1; block <= data.no_of_blocks(); ++block) {
        if (block > 1) {
            os << " ";
        }
        // With sizes 2 and 3 and an off-diagonal entry in block 1 only, the line reads 2 -3. A
        // block without entries gets the sign too.
        if (data.isDiag(block)) {
            os << "-";
        }
        os << data.blocksize(block);
    }
    os << "\n";
    // The line is positional, so a matrix without a weight must still be written, as 0.
    for (unsigned long matrix = 1; matrix <= data.no_of_matrices(); ++matrix) {
        if (matrix > 1) {
            os << " ";
        }
        writeWeight(os, data.weight(matrix));
    }
    os << "\n";
    const char* separator = "";
    for (const auto& [matrix, blocks] : data.content()) {
        for (const auto& [block, entries] : blocks) {
            for (const auto& [position, value] : entries) {
                os << separator << matrix << " " << block << " " << position.row() << " " << position.column() << " "
                   << value;
                separator = "\n";
            }
        }
    }
    return os;
}

namespace {

// Dense exact blocks of this size are the most the LaTeX form builds; a
// file's sizes must not make it allocate without bound.
const unsigned long max_latex_block_size = 1000;

// Matrix k as a block matrix over blocks 1 to n, symmetric entries mirrored.
math::BlockMatrix denseMatrix(const SDPAData& data, const SDPAData::MatrixContent& blocks)
{
    typedef math::Matrix Matrix;
    math::BlockMatrix result;
    for (unsigned long block = 1; block <= data.no_of_blocks(); ++block) {
        // The cast to 32 bits loses nothing, because the caller has refused blocks above
        // max_latex_block_size.
        const std::uint32_t size = static_cast<std::uint32_t>(data.blocksize(block));
        Matrix dense(size, size, math::getZero<math::Decimal>());
        const auto found = blocks.find(block);
        if (found != blocks.end()) {
            for (const auto& [position, value] : found->second) {
                // Entries count from 1, the dense matrix from 0: entry (1,2) fills (0,1) and,
                // mirrored, (1,0).
                const std::uint32_t row = static_cast<std::uint32_t>(position.row() - 1);
                const std::uint32_t column = static_cast<std::uint32_t>(position.column() - 1);
                dense.at(row, column) = value;
                if (row != column) {
                    dense.at(column, row) = value;
                }
            }
        }
        result.addBlock(dense);
    }
    return result;
}

} // namespace

writer::LaTeX& operator<<(writer::LaTeX& latex, const SDPAData& data)
{
    // All sizes are checked before the first output, so an oversized block leaves the LaTeX text
    // untouched.
    for (unsigned long block = 1; block <= data.no_of_blocks(); ++block) {
        if (data.blocksize(block) > max_latex_block_size) {
            std::ostringstream message;
            message << "Block " << block << " of size " << data.blocksize(block)
                    << " is too large for the LaTeX form (at most " << max_latex_block_size << " rows)";
            throw SDPADataException(message.str());
        }
    }

    // Weights of matrices without a variable of their own get fresh ones.
    typedef math::DoubleLinTerm ObjectiveTerm;
    math::DoubleLinExpr objective;
    std::vector<VarInfo> variables(data.variables());
    const math::ParameterGenerator generator("Var");
    for (const auto& [matrix, weight] : data.weights()) {
        // Weight k goes with variable k, stored at k - 1: with two variables, weight 2 takes the
        // second one and weight 3 a fresh one. The test uses the size in data, as the local copy
        // grows inside the loop.
        const unsigned long index = matrix - 1;
        if (index < data.variables().size()) {
            objective += ObjectiveTerm(data.variables()[index].variable(), weight);
        } else {
            const math::Parameter fresh = generator.newParameter(weight);
            objective += ObjectiveTerm(fresh, weight);
            variables.emplace_back(fresh, 0, 0);
        }
    }

    latex << "The constraint system has " << data.no_of_matrices()
          << (data.no_of_matrices() == 1 ? " matrix." : " matrices.") << " Each matrix has " << data.no_of_blocks()
          << (data.no_of_blocks() == 1 ? " block." : " blocks.");
    for (unsigned long block = 1; block <= data.no_of_blocks(); ++block) {
        latex << " Block Nr." << block << " has size " << data.blocksize(block) << ".";
    }
    {
        const writer::LaTeXScope scope = latex.alignScope();
        latex << "\\mathtt{max}\\; & \\mathtt{tr}( C X )";
        for (std::size_t i = 1; i <= variables.size(); ++i) {
            latex << "\\\\\n&\\mathtt{tr}(A_{" << i << "}X) = " << data.weight(i) << "\\hspace{1cm}// "
                  << variables[i - 1].variable();
        }
        latex << "\\\\\n& X \\succeq 0";
    }
    latex << "where";
    {
        const writer::LaTeXScope scope = latex.alignScope();
        const char* separator = "";
        // Matrices without stored entries have no key and are left out. Matrix 0 is the C of the
        // first alignment.
        for (const auto& [matrix, blocks] : data.content()) {
            latex << separator;
            if (matrix == 0) {
                latex << "C";
            } else {
                latex << "A_{" << matrix << "}";
            }
            latex << " = " << denseMatrix(data, blocks);
            separator = "\\\\\n";
        }
    }
    latex << "Objective: ";
    {
        const writer::LaTeXScope scope = latex.alignScope();
        latex << objective;
    }
    return latex;
}

} // namespace optimization
