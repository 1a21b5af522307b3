#include "solver/sos/sign_symmetry.h"

#include <algorithm>

#include "math/helpers.h"
#include "solver/sos/linear_equalities.h"

namespace solver {

namespace {

typedef std::vector<std::uint64_t> Bits;

bool isZero(const Bits& bits)
{
    return std::all_of(bits.begin(), bits.end(), [](std::uint64_t word) { return word == 0; });
}

bool bit(const Bits& bits, std::size_t i)
{
    return ((bits[i / 64] >> (i % 64)) & 1u) != 0;
}

void flip(Bits& bits, std::size_t i)
{
    bits[i / 64] ^= std::uint64_t(1) << (i % 64);
}

void addInto(Bits& into, const Bits& other)
{
    for (std::size_t w = 0; w < into.size(); ++w) {
        into[w] ^= other[w];
    }
}

// Whether the change negates a monomial of these parities: the parity of
// their common bits.
bool negates(const Bits& change, const Bits& parities)
{
    std::uint64_t common = 0;
    for (std::size_t w = 0; w < change.size(); ++w) {
        common ^= change[w] & parities[w];
    }
    return __builtin_parityll(common) != 0;
}

// The rows that a change must be orthogonal to (over the field of two
// elements), kept in reduced echelon form: row r has its leading bit at
// pivots[r], which no other row has.
class Echelon {
public:
    explicit Echelon(std::size_t bits) : bits_(bits) {}

    void add(Bits row)
    {
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            if (bit(row, pivots_[r])) {
                addInto(row, rows_[r]);
            }
        }
        if (isZero(row)) {
            return;
        }
        std::size_t pivot = 0;
        while (!bit(row, pivot)) {
            ++pivot;
        }
        for (Bits& other : rows_) {
            if (bit(other, pivot)) {
                addInto(other, row);
            }
        }
        rows_.push_back(std::move(row));
        pivots_.push_back(pivot);
    }

    // A basis of the changes orthogonal to every row: one per bit that
    // leads no row, that bit set and each pivot bit set as its row asks.
    std::vector<Bits> kernel(std::size_t most) const
    {
        std::vector<bool> leading(bits_, false);
        for (std::size_t p : pivots_) {
            leading[p] = true;
        }
        std::vector<Bits> result;
        for (std::size_t free = 0; free < bits_ && result.size() < most; ++free) {
            if (leading[free]) {
                continue;
            }
            Bits change((bits_ + 63) / 64, 0);
            flip(change, free);
            for (std::size_t r = 0; r < rows_.size(); ++r) {
                if (bit(rows_[r], free)) {
                    flip(change, pivots_[r]);
                }
            }
            result.push_back(std::move(change));
        }
        return result;
    }

private:
    std::size_t bits_;
    std::vector<Bits> rows_;
    std::vector<std::size_t> pivots_;
};

// A parameter the change may negate: any value it takes, its negative may
// take as well, without moving the objective.
bool negatable(const math::Parameter& parameter)
{
    return parameter != math::ParamMonomial::getDefaultParameter() && parameter.isScalar() &&
           LinearEqualities::eliminable(parameter);
}

} // namespace

SignSymmetry::SignSymmetry(const std::vector<Constraint>& constraints)
{
    for (const Constraint& constraint : constraints) {
        for (const auto* polynomial : {&constraint.expression(), &constraint.gap()}) {
            for (const auto& term : *polynomial) {
                for (const auto& power : term.monomial()) {
                    index_.emplace(power.symbol(), index_.size());
                }
            }
        }
    }
    if (index_.empty()) {
        return;
    }
    // A change keeps a term when it negates its monomial exactly when it
    // negates its parameter: a number's monomial it must not negate, and
    // all monomials of one free parameter alike.
    Echelon echelon(index_.size());
    std::map<math::Parameter, Bits> first;
    for (const Constraint& constraint : constraints) {
        for (const auto* polynomial : {&constraint.expression(), &constraint.gap()}) {
            for (const auto& term : *polynomial) {
                if (math::is_zero<math::Decimal>(term.coefficient())) {
                    continue;
                }
                Bits row = parities(term.monomial());
                if (negatable(term.parameter())) {
                    const auto found = first.emplace(term.parameter(), row);
                    if (found.second) {
                        continue;
                    }
                    addInto(row, found.first->second);
                }
                echelon.add(std::move(row));
            }
        }
    }
    changes_ = echelon.kernel(64);
    for (const auto& entry : first) {
        for (const Bits& change : changes_) {
            if (negates(change, entry.second)) {
                vanishing_.insert(entry.first);
                break;
            }
        }
    }
}

SignSymmetry::Bits SignSymmetry::parities(const math::Monomial& monomial) const
{
    Bits result((index_.size() + 63) / 64, 0);
    for (const auto& power : monomial) {
        const auto found = index_.find(power.symbol());
        if (found != index_.end() && power.exponent() % 2 != 0) {
            flip(result, found->second);
        }
    }
    return result;
}

SignSymmetry::Pattern SignSymmetry::patternOf(const math::Monomial& monomial) const
{
    if (changes_.empty()) {
        return 0;
    }
    const Bits own = parities(monomial);
    Pattern pattern = 0;
    for (std::size_t j = 0; j < changes_.size(); ++j) {
        if (negates(changes_[j], own)) {
            pattern |= Pattern(1) << j;
        }
    }
    return pattern;
}

} // namespace solver
