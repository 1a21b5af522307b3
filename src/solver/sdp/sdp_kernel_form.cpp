#include "solver/sdp/sdp_kernel_form.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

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

const std::size_t CONSTANT = static_cast<std::size_t>(-1);

// Whether an exact entry survives the conversion to double, as the image
// form's preparation keeps it.
bool present(const math::Decimal& value)
{
    return value.toDouble() != 0.0;
}

// Adds a value into a sparse map, which keeps no zeros.
template<class Map>
void add(Map& into, const typename Map::key_type& key, const math::Decimal& value)
{
    if (math::is_zero(value)) {
        return;
    }
    auto found = into.find(key);
    if (found == into.end()) {
        into.emplace(key, value);
    } else if (math::is_zero(found->second += value)) {
        into.erase(found);
    }
}

// The entry of a block of a library's primal matrix at a 1-based position.
double entry(const RawBlock& block, const std::vector<double>& values, const utils::Position& at)
{
    if (block.diagonal) {
        return values[at.row() - 1];
    }
    return values[(at.column() - 1) * block.size + at.row() - 1];
}

} // namespace

// A linear form sum_p x_p X(p) + sum_k g_k y_k + constant over the kernel
// blocks' positions (block, position) and the variables; an equality says
// that its form is 0.
struct KernelForm::Form {
    std::map<std::pair<unsigned, utils::Position>, math::Decimal> x;
    Coefficients g;
    math::Decimal constant;

    bool empty() const { return x.empty() && g.empty(); }

    // this += factor * other
    void addScaled(const Form& other, const math::Decimal& factor)
    {
        for (const auto& [at, value] : other.x) {
            add(x, at, factor * value);
        }
        for (const auto& [k, value] : other.g) {
            add(g, k, factor * value);
        }
        constant += factor * other.constant;
    }
};

// Which blocks each variable has an entry in, and the variables of each
// block, both ascending.
struct KernelForm::Incidence {
    std::vector<std::vector<std::size_t>> blocksOf;    // by variable
    std::vector<std::vector<std::size_t>> variablesOf; // by image block
};

// The base of a general block, base(y) = -F_0 + sum of the ordinary
// variables' F_k y_k: by position, the constant and the coefficients.
struct KernelForm::BlockBase {
    std::map<utils::Position, Coefficients> at;
};

// A general block's directions, directions_[first] on: the pivots, the
// other positions each touches and its value at its pivot.
struct KernelForm::BlockDirections {
    std::size_t first = 0;
    std::map<utils::Position, std::vector<std::pair<std::size_t, math::Decimal>>> touching;
    std::map<utils::Position, std::size_t> pivots;
    std::vector<math::Decimal> pivotValues; // by direction - first
};

KernelForm::KernelForm(const optimization::SDPAData& image, Build mode)
{
    // Without a constant and an objective the problem is homogeneous: y = 0
    // solves it, and the image form's answer keeps the zeros exact where
    // the data's symmetry forces them. The kernel form's matrices make up a
    // cone without a centre to converge to, and its read-back would put
    // rounding noise in place of those zeros, which no exact check can
    // settle.
    if (image.content(0).empty() && image.weights().empty()) {
        return;
    }
    // Data the image form's preparation refuses or answers without a library
    // is the image form's to answer.
    const ImageScan scan = scanImage(image);
    if (scan.state != ImageScan::State::READY) {
        return;
    }
    variables_ = image.no_of_matrices();
    const Incidence incidence = incidenceOf(image, scan);
    for (const auto& blocks : incidence.blocksOf) {
        if (!blocks.empty()) {
            ++imageVariables_;
        }
    }
    if (mode == Build::WHEN_WORTHWHILE && imageVariables_ < fewestImageVariables) {
        return;
    }
    const std::vector<bool> boundBlock = findBounds(image, incidence);
    std::vector<std::size_t> generalBlocks;
    if (!findDirections(image, incidence, boundBlock, generalBlocks)) {
        return;
    }
    // The fewest equalities there can be decide whether building is worth
    // it, the built ones whether the kernel form is.
    if (mode == Build::WHEN_WORTHWHILE && !worthwhile(fewestEqualities(), imageVariables_)) {
        return;
    }
    build(image, generalBlocks);
    if (mode == Build::WHEN_WORTHWHILE && !worthwhile(equalities_, imageVariables_)) {
        usable_ = false;
    }
}

KernelForm::Incidence KernelForm::incidenceOf(const optimization::SDPAData& image, const ImageScan& scan)
{
    Incidence incidence;
    incidence.blocksOf.resize(image.no_of_matrices());
    incidence.variablesOf.resize(image.no_of_blocks() + 1);
    for (const auto& [k, block] : scan.held) {
        incidence.blocksOf[k].push_back(block);
        incidence.variablesOf[block].push_back(k);
    }
    return incidence;
}

// Bound blocks: a 1 x 1 block a y - e >= 0 of one variable with a > 0, the
// first such block of that variable.
std::vector<bool> KernelForm::findBounds(const optimization::SDPAData& image, const Incidence& incidence)
{
    const std::size_t n = image.no_of_blocks();
    bounds_.assign(variables_, Bound());
    std::vector<bool> boundBlock(n + 1, false);
    for (std::size_t b = 1; b <= n; ++b) {
        if (image.blocksize(b) != 1 || incidence.variablesOf[b].size() != 1) {
            continue;
        }
        const std::size_t k = incidence.variablesOf[b].front();
        const math::Decimal& a = image.content(k + 1, b, 1, 1);
        if (bounds_[k].bounded || !(a > math::getZero<math::Decimal>())) {
            continue;
        }
        bounds_[k].bounded = true;
        bounds_[k].lower = image.content(0, b, 1, 1) / a;
        boundBlock[b] = true;
    }
    return boundBlock;
}

bool KernelForm::findDirections(const optimization::SDPAData& image, const Incidence& incidence,
                                const std::vector<bool>& boundBlock, std::vector<std::size_t>& generalBlocks)
{
    direction_.assign(variables_, false);
    ordinary_.assign(variables_, false);
    for (std::size_t b = 1; b <= image.no_of_blocks(); ++b) {
        if (boundBlock[b]) {
            continue;
        }
        generalBlocks.push_back(b);
        const std::size_t found = findDirectionsIn(image, incidence, b);
        const std::size_t size = image.blocksize(b);
        const std::size_t positions = image.isDiag(b) ? size : size * (size + 1) / 2;
        if (positions <= found) {
            return false; // a block without equalities would leave X unbounded there
        }
        equalities_ += positions - found;
    }
    for (std::size_t k = 0; k < variables_; ++k) {
        ordinary_[k] = !direction_[k] && !incidence.blocksOf[k].empty();
    }
    return true;
}

// Directions: variables without weight whose entries lie in one block that
// is not a bound, each with a private position (its largest there).
std::size_t KernelForm::findDirectionsIn(const optimization::SDPAData& image, const Incidence& incidence,
                                         std::size_t b)
{
    std::vector<std::size_t> candidates;
    std::map<utils::Position, unsigned> touched;
    for (std::size_t k : incidence.variablesOf[b]) {
        if (incidence.blocksOf[k].size() == 1 && image.weight(k + 1) == 0.0) {
            candidates.push_back(k);
            for (const auto& entry : image.content(k + 1, b)) {
                if (present(entry.second)) {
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
            if (value != 0.0 && touched[entry.first] == 1 && value > largest) {
                largest = value;
                pivot = &entry.first;
            }
        }
        if (pivot != nullptr) {
            direction_[k] = true;
            directions_.push_back(Direction{k, b, *pivot, entries.at(*pivot).toDouble(), 0.0, {}});
            ++found;
        }
    }
    return found;
}

// Each free variable takes at most one equality with it when it is solved.
std::size_t KernelForm::fewestEqualities() const
{
    std::size_t free = 0;
    for (std::size_t k = 0; k < variables_; ++k) {
        if (ordinary_[k] && !bounds_[k].bounded) {
            ++free;
        }
    }
    return equalities_ > free ? equalities_ - free : 1;
}

void KernelForm::build(const optimization::SDPAData& image, const std::vector<std::size_t>& generalBlocks)
{
    kernelBlock_.assign(image.no_of_blocks() + 1, 0);
    const std::vector<BlockBase> base = baseOf(image);

    // One equality per position that is no direction's pivot: the
    // functional f = e_p - sum over the directions D touching p of
    // D(p) / D(pivot) e_pivot vanishes on every direction, since no other
    // direction touches a pivot; f(X) = f(base(y)).
    std::vector<Form> rows;
    unsigned kernelBlock = 0;
    std::size_t next = 0; // directions_ are in block order
    for (std::size_t b : generalBlocks) {
        kernelBlock_[b] = ++kernelBlock;
        const BlockDirections directions = readDirections(image, b, next, base[b]);
        const std::size_t size = image.blocksize(b);
        const bool diagonal = image.isDiag(b);
        for (std::size_t r = 1; r <= size; ++r) {
            for (std::size_t c = r; c <= (diagonal ? r : size); ++c) {
                const utils::Position position(r, c);
                if (directions.pivots.count(position) == 0) {
                    rows.push_back(equality(kernelBlock, position, directions, base[b]));
                }
            }
        }
    }

    // A bounded variable is its bound plus a non-negative entry u: the
    // forms speak of u from here on.
    Form objective = objectiveOf(image);
    shiftByBounds(objective);
    for (Form& row : rows) {
        shiftByBounds(row);
    }

    if (!eliminateFree(rows, objective)) {
        return;
    }
    finish(image, rows, objective);
}

std::vector<KernelForm::BlockBase> KernelForm::baseOf(const optimization::SDPAData& image) const
{
    std::vector<BlockBase> base(image.no_of_blocks() + 1);
    for (const auto& [matrix, blocks] : image.content()) {
        if (matrix != 0 && direction_[matrix - 1]) {
            continue;
        }
        for (const auto& [block, entries] : blocks) {
            for (const auto& [position, value] : entries) {
                if (present(value)) {
                    add(base[block].at[position], matrix == 0 ? CONSTANT : matrix - 1, matrix == 0 ? -value : value);
                }
            }
        }
    }
    return base;
}

// Reads the directions of block b, directions_[next] on, and fills in the
// base at each one's pivot.
KernelForm::BlockDirections KernelForm::readDirections(const optimization::SDPAData& image, std::size_t b,
                                                       std::size_t& next, const BlockBase& base)
{
    BlockDirections read;
    read.first = next;
    for (; next < directions_.size() && directions_[next].block == b; ++next) {
        Direction& d = directions_[next];
        read.pivots.emplace(d.pivot, next);
        read.pivotValues.emplace_back();
        for (const auto& [position, value] : image.content(d.variable + 1, b)) {
            if (position < d.pivot || d.pivot < position) {
                if (present(value)) {
                    read.touching[position].emplace_back(next, value);
                }
            } else {
                read.pivotValues.back() = value;
            }
        }
        const auto at = base.at.find(d.pivot);
        if (at != base.at.end()) {
            for (const auto& [k, value] : at->second) {
                if (k == CONSTANT) {
                    d.constant = value.toDouble();
                } else {
                    d.coefficients.emplace_back(k, value.toDouble());
                }
            }
        }
    }
    return read;
}

KernelForm::Form KernelForm::equality(unsigned kernelBlock, const utils::Position& position,
                                      const BlockDirections& directions, const BlockBase& base) const
{
    Functional f;
    f.emplace(position, math::getOne<math::Decimal>());
    const auto touches = directions.touching.find(position);
    if (touches != directions.touching.end()) {
        for (const auto& [d, value] : touches->second) {
            f.emplace(directions_[d].pivot, -value / directions.pivotValues[d - directions.first]);
        }
    }
    Form row;
    for (const auto& [at, factor] : f) {
        row.x.emplace(std::make_pair(kernelBlock, at), factor);
        const auto entries = base.at.find(at);
        if (entries == base.at.end()) {
            continue;
        }
        for (const auto& [k, value] : entries->second) {
            if (k == CONSTANT) {
                row.constant -= factor * value;
            } else {
                add(row.g, k, -factor * value);
            }
        }
    }
    return row;
}

// The objective sum_k c_k y_k.
KernelForm::Form KernelForm::objectiveOf(const optimization::SDPAData& image) const
{
    Form objective;
    for (std::size_t k = 0; k < variables_; ++k) {
        if (ordinary_[k]) {
            add(objective.g, k, math::Decimal(image.weight(k + 1)));
        }
    }
    return objective;
}

void KernelForm::shiftByBounds(Form& form) const
{
    for (const auto& [k, g] : form.g) {
        if (bounds_[k].bounded) {
            form.constant += g * bounds_[k].lower;
        }
    }
}

// Free variables are solved from the equalities rather than split into two
// non-negative entries: a split pair can grow without bound at an unchanged
// difference, which leaves a problem without an objective no analytic
// centre, and the libraries then drive the pair up until its difference
// drowns in rounding. Each free variable is solved from the shortest
// remaining equality that holds it, which is taken out of the library's
// data and eliminated from the others (exactly); the variables are then
// read back from their equalities in the reverse order.
class KernelForm::Elimination {
public:
    Elimination(std::vector<Form>& rows, Form& objective) : rows_(rows), objective_(objective), taken_(rows.size()) {}

    // Solves every free variable (by index), appending what reads it back;
    // false when the objective wants one that no equality holds.
    bool run(const std::vector<std::size_t>& free, std::vector<Pivot>& pivots)
    {
        for (std::size_t k : free) {
            occurrences_[k];
        }
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            for (const auto& [k, g] : rows_[i].g) {
                const auto found = occurrences_.find(k);
                if (found != occurrences_.end()) {
                    found->second.insert(i);
                }
            }
        }
        while (!occurrences_.empty()) {
            auto chosen = occurrences_.begin();
            for (auto it = occurrences_.begin(); it != occurrences_.end(); ++it) {
                if (it->second.size() < chosen->second.size()) {
                    chosen = it;
                }
            }
            const std::size_t j = chosen->first;
            const std::set<std::size_t> holding = chosen->second;
            occurrences_.erase(chosen);
            if (holding.empty()) {
                // Bound by no equality: any value serves, unless the
                // objective wants it, which makes the image form unbounded
                // too.
                if (objective_.g.count(j) != 0) {
                    return false;
                }
                continue;
            }
            const std::size_t pivot = pivotRow(j, holding);
            eliminate(j, pivot, holding);
            pivots.push_back(recovery(j, rows_[pivot]));
        }
        return true;
    }

    // Drops the equalities the variables were solved from and those that
    // read 0 = 0; false when one reads 0 = c with c not 0 (no solution at
    // all, which the image form is left to report) or none is left.
    bool keepRemaining()
    {
        std::vector<Form> kept;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (taken_[i]) {
                continue;
            }
            if (rows_[i].empty()) {
                if (!math::is_zero(rows_[i].constant)) {
                    return false;
                }
                continue;
            }
            kept.push_back(rows_[i]);
        }
        rows_.swap(kept);
        return !rows_.empty();
    }

private:
    // The shortest equality holding the variable; of those, the one with the
    // largest coefficient.
    std::size_t pivotRow(std::size_t j, const std::set<std::size_t>& holding) const
    {
        std::size_t pivot = *holding.begin();
        for (std::size_t i : holding) {
            const std::size_t length = rows_[i].x.size() + rows_[i].g.size();
            const std::size_t best = rows_[pivot].x.size() + rows_[pivot].g.size();
            if (length < best
                || (length == best
                    && std::fabs(rows_[i].g.at(j).toDouble()) > std::fabs(rows_[pivot].g.at(j).toDouble()))) {
                pivot = i;
            }
        }
        return pivot;
    }

    // Takes the pivot equality out and eliminates variable j with it from
    // the other equalities holding it and from the objective.
    void eliminate(std::size_t j, std::size_t pivot, const std::set<std::size_t>& holding)
    {
        taken_[pivot] = true;
        const Form& solved = rows_[pivot];
        const math::Decimal& coefficient = solved.g.at(j);
        for (const auto& [k, g] : solved.g) {
            const auto found = occurrences_.find(k);
            if (found != occurrences_.end()) {
                found->second.erase(pivot);
            }
        }
        for (std::size_t i : holding) {
            if (i == pivot) {
                continue;
            }
            rows_[i].addScaled(solved, -rows_[i].g.at(j) / coefficient);
            for (const auto& [k, g] : solved.g) {
                const auto found = occurrences_.find(k);
                if (found == occurrences_.end()) {
                    continue;
                }
                if (rows_[i].g.count(k) != 0) {
                    found->second.insert(i);
                } else {
                    found->second.erase(i);
                }
            }
        }
        const auto wanted = objective_.g.find(j);
        if (wanted != objective_.g.end()) {
            objective_.addScaled(solved, -wanted->second / coefficient);
        }
    }

    // What reads variable j back from the equality it was solved from.
    static Pivot recovery(std::size_t j, const Form& solved)
    {
        Pivot recovery{j, solved.g.at(j).toDouble(), solved.constant.toDouble(), {}, {}};
        for (const auto& [at, value] : solved.x) {
            recovery.x.emplace_back(at.first, at.second, value.toDouble());
        }
        for (const auto& [k, value] : solved.g) {
            if (k != j) {
                recovery.g.emplace_back(k, value.toDouble());
            }
        }
        return recovery;
    }

    std::vector<Form>& rows_;
    Form& objective_;
    std::map<std::size_t, std::set<std::size_t>> occurrences_; // free variable to the equalities holding it
    std::vector<bool> taken_;
};

bool KernelForm::eliminateFree(std::vector<Form>& rows, Form& objective)
{
    std::vector<std::size_t> free;
    for (std::size_t k = 0; k < variables_; ++k) {
        if (ordinary_[k] && !bounds_[k].bounded) {
            free.push_back(k);
        }
    }
    Elimination elimination(rows, objective);
    return elimination.run(free, pivots_) && elimination.keepRemaining();
}

void KernelForm::finish(const optimization::SDPAData& image, const std::vector<Form>& rows, const Form& objective)
{
    std::vector<std::size_t> columnOf(variables_, 0);
    if (!chooseColumns(rows, objective, columnOf)) {
        return;
    }
    objectiveConstant_ = objective.constant.toDouble();
    if (!std::isfinite(objectiveConstant_)) {
        return;
    }
    RawSDP raw;
    if (!assemble(image, rows, objective, columnOf, raw)) {
        return;
    }
    // A row whose entries all fell below the double range would reach the
    // library without an entry (the libraries refuse such a variable); a
    // block that no row holds (the elimination may take all of a block's
    // rows) would leave X unbounded there.
    if (findFault(raw).kind == RawFault::Kind::NUMBERS) {
        return;
    }
    std::vector<bool> held(raw.blocks.size() + 1, false);
    for (const RawEntry& e : raw.entries) {
        held[e.block] = held[e.block] || e.matrix != 0;
    }
    for (std::size_t b = 1; b <= raw.blocks.size(); ++b) {
        if (!held[b]) {
            return;
        }
    }
    if (!pivotsFinite()) {
        return;
    }
    checkInvariants(raw);
    sdp_ = raw;
    equalities_ = rows.size();
    usable_ = true;
}

// The diagonal entries: the bounded variables that an equality holds, in
// the order of the variables.
bool KernelForm::chooseColumns(const std::vector<Form>& rows, const Form& objective,
                               std::vector<std::size_t>& columnOf)
{
    for (const Form& row : rows) {
        for (const auto& [k, g] : row.g) {
            if (columnOf[k] == 0 && present(g)) {
                columns_.push_back(k);
                columnOf[k] = columns_.size();
            }
        }
    }
    for (const auto& [k, g] : objective.g) {
        if (columnOf[k] == 0 && g < math::getZero<math::Decimal>()) {
            return false; // unbounded in the image form as well: let it say so
        }
    }
    std::sort(columns_.begin(), columns_.end());
    for (std::size_t j = 0; j < columns_.size(); ++j) {
        columnOf[columns_[j]] = j + 1;
    }
    return true;
}

// Appends a form's entries to the library's data as matrix `matrix`,
// scaled: its positions in the general blocks, its variables in the
// diagonal block. tr(F X) counts an off-diagonal entry of F twice. False
// when a number does not fit a double.
bool KernelForm::append(RawSDP& raw, const Form& form, unsigned matrix, double scale,
                        const std::vector<std::size_t>& columnOf, unsigned diagonalBlock)
{
    for (const auto& [at, f] : form.x) {
        const utils::Position& position = at.second;
        const double value = scale * (position.row() == position.column() ? f : f / math::Decimal(2)).toDouble();
        if (!std::isfinite(value)) {
            return false;
        }
        if (value != 0.0) {
            raw.entries.push_back(RawEntry{matrix, at.first, static_cast<unsigned>(position.row()),
                                           static_cast<unsigned>(position.column()), value});
        }
    }
    std::vector<RawEntry> diagonal;
    for (const auto& [k, g] : form.g) {
        const double value = scale * g.toDouble();
        if (!std::isfinite(value)) {
            return false;
        }
        if (columnOf[k] != 0 && value != 0.0) {
            const unsigned index = static_cast<unsigned>(columnOf[k]);
            diagonal.push_back(RawEntry{matrix, diagonalBlock, index, index, value});
        }
    }
    std::sort(diagonal.begin(), diagonal.end(), [](const RawEntry& a, const RawEntry& b) { return a.row < b.row; });
    raw.entries.insert(raw.entries.end(), diagonal.begin(), diagonal.end());
    return true;
}

// The library's data: the general blocks, then one diagonal block of the
// variables' entries; the objective is maximised negated, C = -objective.
bool KernelForm::assemble(const optimization::SDPAData& image, const std::vector<Form>& rows, const Form& objective,
                          const std::vector<std::size_t>& columnOf, RawSDP& raw) const
{
    raw.variables = static_cast<unsigned>(rows.size());
    for (std::size_t b = 1; b < kernelBlock_.size(); ++b) {
        if (kernelBlock_[b] != 0) {
            raw.blocks.push_back(RawBlock{static_cast<unsigned>(image.blocksize(b)), image.isDiag(b)});
        }
    }
    const unsigned diagonalBlock = static_cast<unsigned>(raw.blocks.size() + 1);
    if (!columns_.empty()) {
        raw.blocks.push_back(RawBlock{static_cast<unsigned>(columns_.size()), true});
    }
    if (!append(raw, objective, 0, -1.0, columnOf, diagonalBlock)) {
        return false;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const double rhs = -rows[i].constant.toDouble();
        if (!std::isfinite(rhs) || !append(raw, rows[i], static_cast<unsigned>(i + 1), 1.0, columnOf, diagonalBlock)) {
            return false;
        }
        raw.weights.push_back(rhs);
    }
    return true;
}

// What reads the free variables back must be finite numbers, and divide by
// no 0.
bool KernelForm::pivotsFinite() const
{
    for (const Pivot& p : pivots_) {
        bool ok = std::isfinite(p.coefficient) && p.coefficient != 0.0 && std::isfinite(p.constant);
        for (const auto& entry : p.x) {
            ok = ok && std::isfinite(std::get<2>(entry));
        }
        for (const auto& entry : p.g) {
            ok = ok && std::isfinite(entry.second);
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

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
    // The forms' variables first (u for a bounded variable), then y.
    std::vector<double> v(variables_, 0.0);
    if (!columns_.empty()) {
        const std::vector<double>& diagonal = matrix.back();
        for (std::size_t j = 0; j < columns_.size(); ++j) {
            v[columns_[j]] = diagonal[j];
        }
    }
    for (auto p = pivots_.rbegin(); p != pivots_.rend(); ++p) {
        double rest = p->constant;
        for (const auto& [block, position, value] : p->x) {
            rest += value * entry(sdp_.blocks[block - 1], matrix[block - 1], position);
        }
        for (const auto& [k, value] : p->g) {
            rest += value * v[k];
        }
        v[p->variable] = -rest / p->coefficient;
    }
    std::vector<double> y(v);
    for (std::size_t k = 0; k < variables_; ++k) {
        if (ordinary_[k] && bounds_[k].bounded) {
            y[k] += bounds_[k].lower.toDouble();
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

double KernelForm::residual(const std::vector<std::vector<double>>& matrix) const
{
    std::vector<double> ax(sdp_.variables + 1, 0.0);
    for (const RawEntry& e : sdp_.entries) {
        if (e.matrix == 0) {
            continue;
        }
        const RawBlock& block = sdp_.blocks[e.block - 1];
        const double x = entry(block, matrix[e.block - 1], utils::Position(e.row, e.column));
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
