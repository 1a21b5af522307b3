#include "solver/sos/sos_dependencies.h"

#include <algorithm>
#include <ostream>
#include <sstream>
#include <utility>

#include "math/helpers.h"
#include "solver/sos/newton_polytope.h"
#include "utils/string_join.h"
#include "solver/base/solver_exception.h"
#include "utils/exception.h"

namespace solver {

namespace {

// Two products whose difference is one direction: P (earlier in the list)
// and Q (later), by their positions in the list.
typedef std::pair<std::size_t, std::size_t> Pair;

bool canPair(const SOSMonomialProduct& p, const SOSMonomialProduct& q)
{
    return p.first != q.first && p.second != q.second;
}

// The representative of a member in a forest kept as parent links.
std::size_t rootOf(std::vector<std::size_t>& parent, std::size_t member)
{
    while (parent[member] != member) {
        parent[member] = parent[parent[member]];
        member = parent[member];
    }
    return member;
}

// Pairs of members of one group of equal products that span the
// differences of all of them: every member is paired with the first; a
// member that cannot be, with another member that joins it to the rest.
// k members give k - 1 pairs when they can all be joined.
void joinGroup(const std::vector<SOSMonomialProduct>& products, const std::vector<std::size_t>& group,
               std::vector<Pair>& pairs)
{
    const SOSMonomialProduct& first = products[group.front()];
    bool allJoined = true;
    for (std::size_t k = 1; k < group.size(); ++k) {
        if (canPair(first, products[group[k]])) {
            pairs.emplace_back(group.front(), group[k]);
        } else {
            allJoined = false;
        }
    }
    if (allJoined) {
        return;
    }
    // Members that share an index with the first (possible only in a basis
    // that repeats a monomial) join through the others. Every pair that
    // joins two parts of the group has such a member, so only their pairs
    // are tried.
    std::vector<std::size_t> parent(group.size());
    std::vector<std::size_t> apart;
    for (std::size_t k = 0; k < group.size(); ++k) {
        const bool joined = k == 0 || canPair(first, products[group[k]]);
        parent[k] = joined ? 0 : k;
        if (!joined) {
            apart.push_back(k);
        }
    }
    for (std::size_t a : apart) {
        for (std::size_t b = 1; b < group.size(); ++b) {
            const std::size_t ra = rootOf(parent, a);
            const std::size_t rb = rootOf(parent, b);
            if (ra != rb && canPair(products[group[a]], products[group[b]])) {
                parent[std::max(ra, rb)] = std::min(ra, rb);
                pairs.emplace_back(group[std::min(a, b)], group[std::max(a, b)]);
            }
        }
    }
}

// Pairs of equal products that span the same directions as all pairs that
// may be paired, ordered by P's position, then Q's. Equal products are
// joined within their block first (by the block of their first factor),
// and each further block's first to the first block's: the directions
// within a block stay in it, and one per further block crosses.
std::vector<Pair> spanningPairs(const std::vector<SOSMonomialProduct>& products,
                                const std::vector<std::size_t>& blockOf)
{
    std::map<std::map<math::Symbol, unsigned>, std::map<std::size_t, std::vector<std::size_t> > > groups;
    for (std::size_t p = 0; p < products.size(); ++p) {
        const std::size_t block = blockOf.empty() ? 0 : blockOf[products[p].first];
        groups[products[p].exponents][block].push_back(p);
    }
    std::vector<Pair> pairs;
    for (const auto& entry : groups) {
        const std::size_t head = entry.second.begin()->second.front();
        for (const auto& block : entry.second) {
            joinGroup(products, block.second, pairs);
            const std::size_t first = block.second.front();
            if (first != head) {
                pairs.emplace_back(std::min(head, first), std::max(head, first));
            }
        }
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

} // namespace

SOSMonomialProduct::SOSMonomialProduct(const Monomial& a, unsigned long i, const Monomial& b, unsigned long j)
    : first(i)
    , second(j)
{
    a.maxExponents(exponents);
    for (const auto& power : b) {
        exponents[power.symbol()] += power.exponent();
    }
}

SOSDependencies::SOSDependencies(const Basis& basis, const std::vector<std::size_t>& blocks)
    : data_(static_cast<unsigned>(basis.size()))
{
    const std::size_t n = basis.size();
    NewtonPolytope::checkBasisSize(n, " for the dependencies");
    if (!blocks.empty() && blocks.size() != n) {
        throw utils::InternalError("dependencies: a block for every basis monomial");
    }
    std::vector<SOSMonomialProduct> products;
    products.reserve(n * (n + 1) / 2);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i; j < n; ++j) {
            if (blocks.empty() || blocks[i] == blocks[j]) {
                products.emplace_back(basis[i], i, basis[j], j);
            }
        }
    }

    // Counted before any matrix is made.
    const std::vector<Pair> pairs = spanningPairs(products, blocks);
    if (pairs.size() > maxDirections) {
        std::ostringstream message;
        message << "Refusing " << pairs.size() << " dependency matrices over a Gram basis of " << n
                << " monomials (limit " << maxDirections << ")";
        throw SolverException(message.str());
    }

    // The four positions of one direction are distinct: P and Q are
    // different products with row <= column, so each entry is set once.
    const Matrix zero(static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(n), math::getZero<math::Decimal>());
    const math::Decimal one(1);
    const math::Decimal two(2);
    const math::Decimal minusOne(-1);
    const math::Decimal minusTwo(-2);
    data_.write()->entries.reserve(pairs.size());
    for (const Pair& pair : pairs) {
        const SOSMonomialProduct& p = products[pair.first];
        const SOSMonomialProduct& q = products[pair.second];
        Matrix d(zero);
        if (p.first == p.second) {
            d.at(p.first, p.first) = two;
        } else {
            d.at(p.first, p.second) = one;
            d.at(p.second, p.first) = one;
        }
        if (q.first == q.second) {
            d.at(q.first, q.first) = minusTwo;
        } else {
            d.at(q.first, q.second) = minusOne;
            d.at(q.second, q.first) = minusOne;
        }
        data_.write()->entries.push_back(d);
    }
}

std::ostream& operator<<(std::ostream& os, const SOSDependencies& dependencies)
{
    os << "SOSDependencies{ ";
    return utils::writeJoined(os, dependencies, ", ") << "}";
}

} // namespace solver
