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

KernelForm::KernelForm(const optimization::SDPAData& image, Build mode)
{
    const std::size_t m = image.no_of_matrices();
    const std::size_t n = image.no_of_blocks();
    if (m == 0 || n == 0 || m != image.variables().size()) {
        return;
    }
    // Without a constant and an objective the problem is homogeneous: y = 0
    // solves it, and the image form's answer keeps the zeros exact where
    // the data's symmetry forces them. The kernel form's matrices make up a
    // cone without a centre to converge to, and its read-back would put
    // rounding noise in place of those zeros, which no exact check can
    // settle.
    if (image.content(0).empty() && image.weights().empty()) {
        return;
    }
    variables_ = m;

    // The blocks each variable has an entry in, and the variables of each
    // block.
    std::vector<std::vector<std::size_t>> blocksOf(m);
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
            if (used && matrix != 0) {
                blocksOf[matrix - 1].push_back(block);
                variablesOf[block].push_back(matrix - 1);
            }
        }
    }
    for (const auto& blocks : blocksOf) {
        if (!blocks.empty()) {
            ++imageVariables_;
        }
    }
    if (mode == Build::WHEN_WORTHWHILE && imageVariables_ < fewestImageVariables) {
        return;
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
        if (bounds_[k].bounded || !(a > math::getZero<math::Decimal>())) {
            continue;
        }
        bounds_[k].bounded = true;
        bounds_[k].lower = image.content(0, b, 1, 1) / a;
        boundBlock[b] = true;
    }

    // Directions: variables without weight whose entries lie in one block
    // that is not a bound, each with a private position.
    direction_.assign(m, false);
    ordinary_.assign(m, false);
    std::vector<std::size_t> generalBlocks;
    for (std::size_t b = 1; b <= n; ++b) {
        if (boundBlock[b]) {
            continue;
        }
        generalBlocks.push_back(b);
        std::vector<std::size_t> candidates;
        std::map<utils::Position, unsigned> touched;
        for (std::size_t k : variablesOf[b]) {
            if (blocksOf[k].size() == 1 && image.weight(k + 1) == 0.0) {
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
        const std::size_t size = image.blocksize(b);
        const std::size_t positions = image.isDiag(b) ? size : size * (size + 1) / 2;
        if (positions <= found) {
            return; // a block without equalities would leave X unbounded there
        }
        equalities_ += positions - found;
    }
    for (std::size_t k = 0; k < m; ++k) {
        ordinary_[k] = !direction_[k] && !blocksOf[k].empty();
    }
    // Each free variable takes at most one equality with it when it is
    // solved: the fewest equalities there can be decide whether building
    // is worth it, the built ones whether the kernel form is.
    std::size_t free = 0;
    for (std::size_t k = 0; k < m; ++k) {
        if (ordinary_[k] && !bounds_[k].bounded) {
            ++free;
        }
    }
    const std::size_t fewest = equalities_ > free ? equalities_ - free : 1;
    if (mode == Build::WHEN_WORTHWHILE && !worthwhile(fewest, imageVariables_)) {
        return;
    }
    build(image, generalBlocks);
    if (mode == Build::WHEN_WORTHWHILE && !worthwhile(equalities_, imageVariables_)) {
        usable_ = false;
    }
}

void KernelForm::build(const optimization::SDPAData& image, const std::vector<std::size_t>& generalBlocks)
{
    const std::size_t n = image.no_of_blocks();
    kernelBlock_.assign(n + 1, 0);

    // The base of every general block, base(y) = -F_0 + sum of the ordinary
    // variables' F_k y_k, by position.
    std::vector<std::map<utils::Position, Coefficients>> base(n + 1);
    for (const auto& [matrix, blocks] : image.content()) {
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
    // functional f = e_p - sum over the directions D touching p of
    // D(p) / D(pivot) e_pivot vanishes on every direction, since no other
    // direction touches a pivot; f(X) = f(base(y)).
    std::vector<Form> rows;
    std::vector<math::Decimal> pivotValues(directions_.size());
    unsigned kernelBlock = 0;
    std::size_t next = 0; // directions_ are in block order
    for (std::size_t b : generalBlocks) {
        kernelBlock_[b] = ++kernelBlock;
        std::map<utils::Position, std::vector<std::pair<std::size_t, math::Decimal>>> touching;
        std::map<utils::Position, std::size_t> pivots;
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
                Functional f;
                f.emplace(position, math::getOne<math::Decimal>());
                const auto touches = touching.find(position);
                if (touches != touching.end()) {
                    for (const auto& [d, value] : touches->second) {
                        f.emplace(directions_[d].pivot, -value / pivotValues[d]);
                    }
                }
                Form row;
                for (const auto& [at, factor] : f) {
                    row.x.emplace(std::make_pair(kernelBlock, at), factor);
                    const auto entries = base[b].find(at);
                    if (entries == base[b].end()) {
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
                rows.push_back(row);
            }
        }
    }

    // The objective sum_k c_k y_k. A bounded variable is its bound plus a
    // non-negative entry u: the forms speak of u from here on.
    Form objective;
    for (std::size_t k = 0; k < variables_; ++k) {
        if (ordinary_[k]) {
            add(objective.g, k, math::Decimal(image.weight(k + 1)));
        }
    }
    const auto shift = [this](Form& form) {
        for (const auto& [k, g] : form.g) {
            if (bounds_[k].bounded) {
                form.constant += g * bounds_[k].lower;
            }
        }
    };
    shift(objective);
    for (Form& row : rows) {
        shift(row);
    }

    if (!eliminateFree(rows, objective)) {
        return;
    }
    finish(image, rows, objective);
}

// Free variables are solved from the equalities rather than split into two
// non-negative entries: a split pair can grow without bound at an unchanged
// difference, which leaves a problem without an objective no analytic
// centre, and the libraries then drive the pair up until its difference
// drowns in rounding. Each free variable is solved from the shortest
// remaining equality that holds it, which is taken out of the library's
// data and eliminated from the others (exactly); the variables are then
// read back from their equalities in the reverse order.
bool KernelForm::eliminateFree(std::vector<Form>& rows, Form& objective)
{
    std::map<std::size_t, std::set<std::size_t>> occurrences;
    for (std::size_t k = 0; k < variables_; ++k) {
        if (ordinary_[k] && !bounds_[k].bounded) {
            occurrences[k];
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (const auto& [k, g] : rows[i].g) {
            const auto found = occurrences.find(k);
            if (found != occurrences.end()) {
                found->second.insert(i);
            }
        }
    }
    std::vector<bool> taken(rows.size(), false);
    while (!occurrences.empty()) {
        auto chosen = occurrences.begin();
        for (auto it = occurrences.begin(); it != occurrences.end(); ++it) {
            if (it->second.size() < chosen->second.size()) {
                chosen = it;
            }
        }
        const std::size_t j = chosen->first;
        const std::set<std::size_t> holding = chosen->second;
        occurrences.erase(chosen);
        if (holding.empty()) {
            // Bound by no equality: any value serves, unless the objective
            // wants it, which makes the image form unbounded too.
            if (objective.g.count(j) != 0) {
                return false;
            }
            continue;
        }
        std::size_t pivot = *holding.begin();
        for (std::size_t i : holding) {
            const std::size_t length = rows[i].x.size() + rows[i].g.size();
            const std::size_t best = rows[pivot].x.size() + rows[pivot].g.size();
            if (length < best
                || (length == best
                    && std::fabs(rows[i].g.at(j).toDouble()) > std::fabs(rows[pivot].g.at(j).toDouble()))) {
                pivot = i;
            }
        }
        taken[pivot] = true;
        const Form& solved = rows[pivot];
        const math::Decimal& coefficient = solved.g.at(j);
        for (const auto& [k, g] : solved.g) {
            const auto found = occurrences.find(k);
            if (found != occurrences.end()) {
                found->second.erase(pivot);
            }
        }
        for (std::size_t i : holding) {
            if (i == pivot) {
                continue;
            }
            rows[i].addScaled(solved, -rows[i].g.at(j) / coefficient);
            for (const auto& [k, g] : solved.g) {
                const auto found = occurrences.find(k);
                if (found == occurrences.end()) {
                    continue;
                }
                if (rows[i].g.count(k) != 0) {
                    found->second.insert(i);
                } else {
                    found->second.erase(i);
                }
            }
        }
        const auto wanted = objective.g.find(j);
        if (wanted != objective.g.end()) {
            objective.addScaled(solved, -wanted->second / coefficient);
        }

        Pivot recovery{j, coefficient.toDouble(), solved.constant.toDouble(), {}, {}};
        for (const auto& [at, value] : solved.x) {
            recovery.x.emplace_back(at.first, at.second, value.toDouble());
        }
        for (const auto& [k, value] : solved.g) {
            if (k != j) {
                recovery.g.emplace_back(k, value.toDouble());
            }
        }
        pivots_.push_back(recovery);
    }
    std::vector<Form> kept;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (taken[i]) {
            continue;
        }
        if (rows[i].empty()) {
            // 0 = constant: redundant, or no solution at all (which the
            // image form is left to report).
            if (!math::is_zero(rows[i].constant)) {
                return false;
            }
            continue;
        }
        kept.push_back(rows[i]);
    }
    rows.swap(kept);
    return !rows.empty();
}

void KernelForm::finish(const optimization::SDPAData& image, const std::vector<Form>& rows, const Form& objective)
{
    // The diagonal entries: the bounded variables that an equality holds.
    std::vector<std::size_t> columnOf(variables_, 0); // column + 1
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
            return; // unbounded in the image form as well: let it say so
        }
    }
    std::sort(columns_.begin(), columns_.end());
    for (std::size_t j = 0; j < columns_.size(); ++j) {
        columnOf[columns_[j]] = j + 1;
    }
    objectiveConstant_ = objective.constant.toDouble();
    if (!finite(objectiveConstant_)) {
        return;
    }

    // The library's data: the general blocks, then one diagonal block of
    // the variables' entries. tr(F X) counts an off-diagonal entry of F
    // twice.
    RawSDP raw;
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
    // Appends the form's entries as matrix `matrix`, scaled; false when a
    // number does not fit a double.
    const auto append = [&raw, &columnOf, diagonalBlock](const Form& form, unsigned matrix, double scale) {
        for (const auto& [at, f] : form.x) {
            const utils::Position& position = at.second;
            const double value =
                scale * (position.row() == position.column() ? f : f / math::Decimal(2)).toDouble();
            if (!finite(value)) {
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
            if (!finite(value)) {
                return false;
            }
            if (columnOf[k] != 0 && value != 0.0) {
                const unsigned index = static_cast<unsigned>(columnOf[k]);
                diagonal.push_back(RawEntry{matrix, diagonalBlock, index, index, value});
            }
        }
        std::sort(diagonal.begin(), diagonal.end(),
                  [](const RawEntry& a, const RawEntry& b) { return a.row < b.row; });
        raw.entries.insert(raw.entries.end(), diagonal.begin(), diagonal.end());
        return true;
    };
    // The objective is maximised negated: C = -objective.
    if (!append(objective, 0, -1.0)) {
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const double rhs = -rows[i].constant.toDouble();
        if (!finite(rhs) || !append(rows[i], static_cast<unsigned>(i + 1), 1.0)) {
            return;
        }
        raw.weights.push_back(rhs);
    }
    // A row whose entries all fell below the double range would reach the
    // library without an entry; a block that no row holds (the elimination
    // may take all of a block's rows) would leave X unbounded there.
    std::vector<bool> used(rows.size() + 1, false);
    std::vector<bool> held(raw.blocks.size() + 1, false);
    for (const RawEntry& e : raw.entries) {
        used[e.matrix] = true;
        held[e.block] = held[e.block] || e.matrix != 0;
    }
    for (std::size_t i = 1; i <= rows.size(); ++i) {
        if (!used[i]) {
            return;
        }
    }
    for (std::size_t b = 1; b <= raw.blocks.size(); ++b) {
        if (!held[b]) {
            return;
        }
    }
    for (const Pivot& p : pivots_) {
        bool ok = finite(p.coefficient) && p.coefficient != 0.0 && finite(p.constant);
        for (const auto& entry : p.x) {
            ok = ok && finite(std::get<2>(entry));
        }
        for (const auto& entry : p.g) {
            ok = ok && finite(entry.second);
        }
        if (!ok) {
            return;
        }
    }
    checkInvariants(raw);
    sdp_ = raw;
    equalities_ = rows.size();
    usable_ = true;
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
