/*
 * Rewrites image-form data so that the blocks sum F_k y_k - F_0 become the library's primal matrix
 * X, tied down by equalities. The constructor sorts the variables into bounded ones, directions
 * and the ordinary rest and counts the equalities; build then eliminates the directions and writes
 * the library's data. Only the last line of build sets usable_, so an early return in either means
 * that the form must not be solved. After a library call, values turns X back into one y per image
 * variable, and residual measures how far X misses the equalities.
 */
#include "solver/sdp_kernel_form.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "math/helpers.h"
#include "optimization/sdpa_data.h"
#include "utils/exception.h"

namespace solver {
namespace sdp {

namespace {

typedef std::map<utils::Position, math::Decimal> Entries;
// A linear functional on a block's upper triangle, by position.
typedef std::map<utils::Position, math::Decimal> Functional;
// Variable index k - 1 (or none for the constant) to coefficient.
typedef std::map<std::size_t, math::Decimal> Coefficients;

// The largest size_t, which no variable index reaches, so the constant can share a map with the
// variables' coefficients.
const std::size_t CONSTANT = static_cast<std::size_t>(-1);

// One equality of the kernel form: sum_p f_p X_b(p) - sum_k g_k y_k = rhs.
struct Row {
    unsigned block; // kernel block
    // Coefficient 1 at the row's own position, and one entry at the pivot of each direction
    // touching it.
    Functional x;
    // Ordinary variables only: directions are eliminated, and the constant's share goes to rhs.
    Coefficients g;
    math::Decimal rhs;
};

bool finite(double value)
{
    return std::isfinite(value);
}

// Whether an exact entry survives the conversion to double, as the image
// form's preparation keeps it.
bool present(const math::Decimal& value)
{
    return value.toDouble() != 0.0;
}

// Coefficients that cancel stay in the map as zeros, so readers test the converted double before
// they count a variable as used.
void add(Coefficients& into, std::size_t key, const math::Decimal& value)
{
    if (math::is_zero(value)) {
        return;
    }
    auto found = into.find(key);
    if (found == into.end()) {
        into.emplace(key, value);
    } else {
        found->second += value;
    }
}

// The entry of a block of a library's primal matrix at a 1-based position.
double entry(const RawBlock& block, const std::vector<double>& values, const utils::Position& at)
{
    if (block.diagonal) {
        return values[at.row() - 1];
    }
    // Column by column: in a block of size 3, position (1, 2) is at index (2 - 1) * 3 + 1 - 1 = 3.
    return values[(at.column() - 1) * block.size + at.row() - 1];
}

} // namespace

KernelForm::KernelForm(const optimization::SDPAData& image, Build mode)
{
    const std::size_t m = image.no_of_matrices();
    const std::size_t n = image.no_of_blocks();
    if (m == 0 || n == 0 || m != image.variables().size()) {
        return;
    }
    variables_ = m;

    // The blocks each variable has an entry in, and the variables of each
    // block.
    std::vector<std::vector<std::size_t>> blocksOf(m);
    // Blocks are numbered from 1, so slot 0 stays empty; blocksOf goes by variable index k - 1.
    std::vector<std::vector<std::size_t>> variablesOf(n + 1);
    for (const auto& [matrix, blocks] : image.content()) {
        if (matrix > m) {
            return;
        }
        for (const auto& [block, entries] : blocks) {
            if (block == 0 || block > n) {
                return;
            }
            bool used = false;
            for (const auto& entry : entries) {
                const double value = entry.second.toDouble();
                if (!finite(value)) {
                    return; // the image form's preparation answers this
                }
                used = used || value != 0.0;
            }
            // Matrix 0 is the constant F_0: its values must be finite too, but it is no variable.
            if (used && matrix != 0) {
                blocksOf[matrix - 1].push_back(block);
                variablesOf[block].push_back(matrix - 1);
            }
        }
    }
    // Variables without an entry are left out of an image-form call, so the size given to
    // worthwhile leaves them out too.
    for (const auto& blocks : blocksOf) {
        if (!blocks.empty()) {
            ++imageVariables_;
        }
    }

    // Bound blocks: a 1 x 1 block a y - e >= 0 of one variable with a > 0,
    // the first such block of that variable.
    bounds_.assign(m, Bound());
    std::vector<bool> boundBlock(n + 1, false);
    for (std::size_t b = 1; b <= n; ++b) {
        if (image.blocksize(b) != 1 || variablesOf[b].size() != 1) {
            continue;
        }
        const std::size_t k = variablesOf[b].front();
        const math::Decimal& a = image.content(k + 1, b, 1, 1);
        // A further block of this kind for the same variable stays a general block, and so does
        // one with a < 0, which is an upper bound.
        if (bounds_[k].bounded || !(a > math::getZero<math::Decimal>())) {
            continue;
        }
        bounds_[k].bounded = true;
        // a y - e >= 0 gives y >= e / a: with a = 2 and e = 3 the lower bound is 1.5.
        bounds_[k].lower = image.content(0, b, 1, 1) / a;
        boundBlock[b] = true;
    }

    // Directions: variables without weight whose entries lie in one block
    // that is not a bound, each with a private position.
    direction_.assign(m, false);
    std::vector<std::size_t> generalBlocks;
    for (std::size_t b = 1; b <= n; ++b) {
        if (boundBlock[b]) {
            continue;
        }
        generalBlocks.push_back(b);
        std::vector<std::size_t> candidates;
        std::map<utils::Position, unsigned> touched;
        for (std::size_t k : variablesOf[b]) {
            // A weight would tie the variable to the objective and an entry elsewhere to a second
            // block, so it could not be eliminated within this block alone. A direction is
            // therefore never bounded: its bound block would be a second one.
            if (blocksOf[k].size() == 1 && image.weight(k + 1) == 0.0) {
                candidates.push_back(k);
                for (const auto& entry : image.content(k + 1, b)) {
                    if (present(entry.second)) {
                        // Only candidates are counted. An ordinary variable may share a pivot
                        // position; build then records its coefficient there with the direction.
                        ++touched[entry.first];
                    }
                }
            }
        }
        std::size_t found = 0;
        for (std::size_t k : candidates) {
            const Entries& entries = image.content(k + 1, b);
            const utils::Position* pivot = nullptr;
            double largest = 0.0;
            for (const auto& entry : entries) {
                const double value = std::fabs(entry.second.toDouble());
                // A pivot shared with another candidate would bring that one into the elimination.
                // Among private positions the largest magnitude wins, as it becomes a divisor; on
                // a tie the first stays.
                if (value != 0.0 && touched[entry.first] == 1 && value > largest) {
                    largest = value;
                    pivot = &entry.first;
                }
            }
            if (pivot != nullptr) {
                // Candidates without a pivot stay ordinary variables. The 0.0 and the empty list
                // are the constant and coefficients that build fills in.
                direction_[k] = true;
                directions_.push_back(Direction{k, b, *pivot, entries.at(*pivot).toDouble(), 0.0, {}});
                ++found;
            }
        }
        const std::size_t size = image.blocksize(b);
        // A full block of size 3 has 3 * 4 / 2 = 6 upper-triangle positions; two directions use up
        // two as pivots and leave 4 equalities.
        const std::size_t positions = image.isDiag(b) ? size : size * (size + 1) / 2;
        if (positions <= found) {
            return; // a block without equalities would leave X unbounded there
        }
        equalities_ += positions - found;
    }
    if (equalities_ == 0 || (mode == Build::WHEN_WORTHWHILE && !worthwhile(equalities_, imageVariables_))) {
        return;
    }
    build(image, generalBlocks);
}

void KernelForm::build(const optimization::SDPAData& image, const std::vector<std::size_t>& generalBlocks)
{
    const std::size_t n = image.no_of_blocks();
    // From image block to block number in sdp_, counted from 1; a bound block keeps 0, as its
    // content lives in bounds_.
    kernelBlock_.assign(n + 1, 0);

    // The base of every general block, base(y) = -F_0 + sum of the ordinary
    // variables' F_k y_k, by position.
    std::vector<std::map<utils::Position, Coefficients>> base(n + 1);
    for (const auto& [matrix, blocks] : image.content()) {
        // With directions left out, the base depends on ordinary variables alone, so values can
        // compute the directions in any order.
        if (matrix != 0 && direction_[matrix - 1]) {
            continue;
        }
        for (const auto& [block, entries] : blocks) {
            for (const auto& [position, value] : entries) {
                if (present(value)) {
                    add(base[block][position], matrix == 0 ? CONSTANT : matrix - 1, matrix == 0 ? -value : value);
                }
            }
        }
    }

    // One equality per position that is no direction's pivot: the
    // functional e_p - sum over the directions D touching p of
    // D(p) / D(pivot) e_pivot vanishes on every direction, since no other
    // direction touches a pivot.
    std::vector<Row> rows;
    std::vector<math::Decimal> pivotValues(directions_.size());
    unsigned kernelBlock = 0;
    std::size_t next = 0; // directions_ are in block order
    for (std::size_t b : generalBlocks) {
        kernelBlock_[b] = ++kernelBlock;
        std::map<utils::Position, std::vector<std::pair<std::size_t, math::Decimal>>> touching;
        std::map<utils::Position, std::size_t> pivots;
        // The constructor appended directions and general blocks by ascending b, so one forward
        // pass gives each block its own. In another order directions would be passed over and keep
        // a pivot value of 0.
        for (; next < directions_.size() && directions_[next].block == b; ++next) {
            Direction& d = directions_[next];
            pivots.emplace(d.pivot, next);
            for (const auto& [position, value] : image.content(d.variable + 1, b)) {
                if (position < d.pivot || d.pivot < position) {
                    if (present(value)) {
                        touching[position].emplace_back(next, value);
                    }
                } else {
                    pivotValues[next] = value;
                }
            }
            // Saved for values, which solves X(pivot) = base + D(pivot) z for the direction's
            // variable z.
            const auto at = base[b].find(d.pivot);
            if (at != base[b].end()) {
                for (const auto& [k, value] : at->second) {
                    if (k == CONSTANT) {
                        d.constant = value.toDouble();
                    } else {
                        d.coefficients.emplace_back(k, value.toDouble());
                    }
                }
            }
        }
        const std::size_t size = image.blocksize(b);
        const bool diagonal = image.isDiag(b);
        for (std::size_t r = 1; r <= size; ++r) {
            for (std::size_t c = r; c <= (diagonal ? r : size); ++c) {
                const utils::Position position(r, c);
                if (pivots.count(position) != 0) {
                    continue;
                }
                // With D(pivot) = 4 and D(p) = 2 the row becomes X(p) - 0.5 X(pivot), to which D
                // contributes 2 - 0.5 * 4 = 0. A position that no direction touches gives X(p)
                // alone.
                Row row{kernelBlock, {}, {}, math::Decimal(0)};
                row.x.emplace(position, math::getOne<math::Decimal>());
                const auto touches = touching.find(position);
                if (touches != touching.end()) {
                    for (const auto& [d, value] : touches->second) {
                        row.x.emplace(directions_[d].pivot, -value / pivotValues[d]);
                    }
                }
                // As the directions vanish, the functional of X equals the functional of the base:
                // its constant part is the right-hand side, the rest the coefficients g.
                for (const auto& [at, f] : row.x) {
                    const auto entries = base[b].find(at);
                    if (entries == base[b].end()) {
                        continue;
                    }
                    for (const auto& [k, value] : entries->second) {
                        if (k == CONSTANT) {
                            row.rhs += f * value;
                        } else {
                            add(row.g, k, f * value);
                        }
                    }
                }
                rows.push_back(row);
            }
        }
    }

    // Bounded variables are lower + u: their share moves to the right-hand
    // side and the objective's constant.
    for (Row& row : rows) {
        // With y = lower + u, the term -g y splits into -g lower - g u: for g = 2 and lower = 3,
        // rhs grows by 6 and g stays as the coefficient of u.
        for (const auto& [k, g] : row.g) {
            if (bounds_[k].bounded) {
                row.rhs += g * bounds_[k].lower;
            }
        }
    }
    std::vector<bool> inEquality(variables_, false);
    for (const Row& row : rows) {
        for (const auto& [k, g] : row.g) {
            inEquality[k] = inEquality[k] || present(g);
        }
    }
    std::vector<std::size_t> columnOf(variables_, 0); // first column + 1
    math::Decimal constant(0);
    for (std::size_t k = 0; k < variables_; ++k) {
        if (direction_[k]) {
            continue;
        }
        const double w = image.weight(k + 1);
        if (bounds_[k].bounded) {
            constant += math::Decimal(w) * bounds_[k].lower;
        }
        if (inEquality[k]) {
            columnOf[k] = columns_.size() + 1;
            // Diagonal entries of X are nonnegative, so a bounded variable needs one column for u
            // and a free one two, with y = plus - minus. The pair must stay adjacent: the loop
            // from first to last below relies on it.
            columns_.push_back(Column{k, 1.0});
            if (!bounds_[k].bounded) {
                columns_.push_back(Column{k, -1.0});
            }
        } else if (w != 0.0 && (!bounds_[k].bounded || w < 0.0)) {
            return; // unbounded in the image form as well: let it say so
        }
    }
    objectiveConstant_ = constant.toDouble();
    if (!finite(objectiveConstant_)) {
        return;
    }

    // The library's data: the general blocks, then one diagonal block of
    // the variables' entries.
    RawSDP raw;
    raw.variables = static_cast<unsigned>(rows.size());
    for (std::size_t b : generalBlocks) {
        raw.blocks.push_back(RawBlock{static_cast<unsigned>(image.blocksize(b)), image.isDiag(b)});
    }
    // Last, so that values finds it with matrix.back() and its entries follow those of the general
    // blocks within each matrix.
    const unsigned diagonalBlock = static_cast<unsigned>(raw.blocks.size() + 1);
    if (!columns_.empty()) {
        raw.blocks.push_back(RawBlock{static_cast<unsigned>(columns_.size()), true});
    }
    std::vector<bool> columnUsed(columns_.size(), false);
    for (std::size_t j = 0; j < columns_.size(); ++j) {
        // The library maximises tr(F_0 X), so minimising w y becomes maximising -w y: a free
        // variable of weight 3 gets -3 on its plus column and 3 on its minus column.
        const double c = -image.weight(columns_[j].variable + 1) * columns_[j].sign;
        if (c != 0.0) {
            const unsigned index = static_cast<unsigned>(j + 1);
            raw.entries.push_back(RawEntry{0, diagonalBlock, index, index, c});
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const unsigned matrix = static_cast<unsigned>(i + 1);
        const double rhs = row.rhs.toDouble();
        if (!finite(rhs)) {
            return;
        }
        raw.weights.push_back(rhs);
        // The entries go out in the map's order, and checkInvariants demands ascending rows and
        // columns, so this relies on how utils::Position compares.
        for (const auto& [position, f] : row.x) {
            // tr(F X) counts an off-diagonal entry of F twice.
            const double value = (position.row() == position.column() ? f : f / math::Decimal(2)).toDouble();
            if (!finite(value)) {
                return;
            }
            if (value != 0.0) {
                raw.entries.push_back(RawEntry{matrix, row.block, static_cast<unsigned>(position.row()),
                                               static_cast<unsigned>(position.column()), value});
            }
        }
        std::vector<RawEntry> diagonal;
        for (const auto& [k, g] : row.g) {
            if (columnOf[k] == 0) {
                continue;
            }
            const double value = g.toDouble();
            if (!finite(value)) {
                return;
            }
            if (value == 0.0) {
                continue;
            }
            const std::size_t first = columnOf[k] - 1;
            const std::size_t last = bounds_[k].bounded ? first : first + 1;
            for (std::size_t j = first; j <= last; ++j) {
                const unsigned index = static_cast<unsigned>(j + 1);
                // The row subtracts g y, hence the minus: g = 2 on a free variable gives -2 and 2.
                diagonal.push_back(RawEntry{matrix, diagonalBlock, index, index, -value * columns_[j].sign});
                columnUsed[j] = true;
            }
        }
        std::sort(diagonal.begin(), diagonal.end(),
                  [](const RawEntry& a, const RawEntry& b) { return a.row < b.row; });
        raw.entries.insert(raw.entries.end(), diagonal.begin(), diagonal.end());
    }
    // A column in no equality would leave its entry of X unconstrained.
    for (std::size_t j = 0; j < columns_.size(); ++j) {
        if (!columnUsed[j]) {
            return;
        }
    }
    // Every row has its position's coefficient 1 on X, so every variable of
    // the library has an entry.
    checkInvariants(raw);
    sdp_ = raw;
    usable_ = true;
}

// The steps depend on their order: lower bounds, then columns, then directions, whose bases read
// the ordinary values. With lower = 1.5 and u = 0.5, y is 2; with X(pivot) = 7, base 1 and pivot
// value 2, the direction's variable is (7 - 1) / 2 = 3. A matrix of the wrong shape throws before
// it is indexed.
std::vector<double> KernelForm::values(const std::vector<std::vector<double>>& matrix) const
{
    if (!usable_ || matrix.size() != sdp_.blocks.size()) {
        throw utils::InternalError("kernel form: a primal matrix of the wrong shape");
    }
    for (std::size_t l = 0; l < matrix.size(); ++l) {
        const RawBlock& block = sdp_.blocks[l];
        const std::size_t expected = block.diagonal ? block.size : static_cast<std::size_t>(block.size) * block.size;
        if (matrix[l].size() != expected) {
            throw utils::InternalError("kernel form: a primal matrix of the wrong shape");
        }
    }
    std::vector<double> y(variables_, 0.0);
    for (std::size_t k = 0; k < variables_; ++k) {
        if (bounds_[k].bounded && !direction_[k]) {
            y[k] = bounds_[k].lower.toDouble();
        }
    }
    if (!columns_.empty()) {
        const std::vector<double>& diagonal = matrix.back();
        for (std::size_t j = 0; j < columns_.size(); ++j) {
            y[columns_[j].variable] += columns_[j].sign * diagonal[j];
        }
    }
    for (const Direction& d : directions_) {
        const unsigned l = kernelBlock_[d.block] - 1;
        double base = d.constant;
        for (const auto& [k, value] : d.coefficients) {
            base += value * y[k];
        }
        y[d.variable] = (entry(sdp_.blocks[l], matrix[l], d.pivot) - base) / d.pivotValue;
    }
    return y;
}

// The norm of the misses over 1 plus the norm of the right-hand sides: (3, 4) met as (3, 4.06)
// gives 0.06 / (1 + 5) = 0.01. Shapes are not checked here, so values must have accepted the same
// matrix first, as in runKernelSolver.
double KernelForm::residual(const std::vector<std::vector<double>>& matrix) const
{
    std::vector<double> ax(sdp_.variables + 1, 0.0);
    for (const RawEntry& e : sdp_.entries) {
        if (e.matrix == 0) {
            continue;
        }
        const RawBlock& block = sdp_.blocks[e.block - 1];
        const double x = entry(block, matrix[e.block - 1], utils::Position(e.row, e.column));
        // The data holds the upper triangle only, so an off-diagonal entry counts twice, which
        // undoes the halving in build.
        ax[e.matrix] += (e.row == e.column ? 1.0 : 2.0) * e.value * x;
    }
    double residual = 0.0;
    double norm = 0.0;
    for (unsigned i = 1; i <= sdp_.variables; ++i) {
        const double r = ax[i] - sdp_.weights[i - 1];
        residual += r * r;
        norm += sdp_.weights[i - 1] * sdp_.weights[i - 1];
    }
    return std::sqrt(residual) / (1.0 + std::sqrt(norm));
}

} // namespace sdp
} // namespace solver
