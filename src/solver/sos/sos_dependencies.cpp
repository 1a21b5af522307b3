#include "solver/sos/sos_dependencies.h"

#include <algorithm>
#include <ostream>
#include <sstream>
#include <utility>

#include "math/helpers.h"
#include "solver/sos/newton_polytope.h"
#include "utils/string_join.h"
#include "solver/base/solver_exception.h"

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

// Pairs of equal products that span the same directions as all pairs that
// may be paired: every member of a group of equal products is paired with
// the group's first; a member that cannot be, with another member that
// joins it to the rest. Each group of k members gives k - 1 pairs when its
// members can all be joined. Ordered by P's position, then Q's.
std::vector<Pair> spanningPairs(const std::vector<SOSMonomialProduct>& products)
{
    std::map<std::map<math::Symbol, unsigned>, std::vector<std::size_t> > groups;
    for (std::size_t p = 0; p < products.size(); ++p) {
        groups[products[p].exponents].push_back(p);
    }
    std::vector<Pair> pairs;
    std::vector<std::size_t> parent;
    for (const auto& entry : groups) {
        const std::vector<std::size_t>& group = entry.second;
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
            continue;
        }
        // Members that share an index with the first (possible only in a
        // basis that repeats a monomial) join through the others. Every
        // pair that joins two parts of the group has such a member, so only
        // their pairs are tried.
        parent.resize(group.size());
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

SOSDependencies::SOSDependencies(const Basis& basis)
    : data_(static_cast<unsigned>(basis.size()))
{
    const std::size_t n = basis.size();
    NewtonPolytope::checkBasisSize(n, " for the dependencies");
    std::vector<SOSMonomialProduct> products;
    products.reserve(n * (n + 1) / 2);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i; j < n; ++j) {
            products.emplace_back(basis[i], i, basis[j], j);
        }
    }

    // Counted before any matrix is made.
    const std::vector<Pair> pairs = spanningPairs(products);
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
