/*
 * Finds the matrix directions in which a Gram matrix can move while its polynomial stays the same.
 * The constructor forms the products of basis monomials, groups them by exponents and turns each
 * pair of equal products with distinct indices into one symmetric matrix. It walks the pairs twice
 * through the same helper: first to count and check the limits, then to build, so the matrices
 * come out in the helper's order.
 */
#include "solver/sos_dependencies.h"

#include <ostream>
#include <sstream>

#include "math/helpers.h"
#include "solver/newton_polytope.h"
#include "utils/string_join.h"
#include "solver/solver_exception.h"

namespace solver {

namespace {

// Calls visit(P, Q) for every two products P (earlier in the list) and Q
// (later) that are equal and share neither their first nor their second
// index, ordered by P's position, then Q's.
template<class Visit>
void forEachDependency(const std::vector<SOSMonomialProduct>& products, Visit visit)
{
    // Positions of equal products, in list order.
    std::map<std::map<math::Symbol, unsigned>, std::vector<std::size_t> > groups;
    std::vector<const std::vector<std::size_t>*> groupOf(products.size());
    for (std::size_t p = 0; p < products.size(); ++p) {
        std::vector<std::size_t>& group = groups[products[p].exponents];
        group.push_back(p);
        // The pointer stays valid while more groups are added, since std::map does not move its
        // elements.
        groupOf[p] = &group;
    }
    std::vector<std::size_t> rank(products.size());
    for (const auto& entry : groups) {
        for (std::size_t k = 0; k < entry.second.size(); ++k) {
            rank[entry.second[k]] = k;
        }
    }
    for (std::size_t p = 0; p < products.size(); ++p) {
        const std::vector<std::size_t>& group = *groupOf[p];
        const SOSMonomialProduct& first = products[p];
        // Starting behind p's own rank visits each pair once, with the earlier product first.
        for (std::size_t k = rank[p] + 1; k < group.size(); ++k) {
            const SOSMonomialProduct& second = products[group[k]];
            // Equal products sharing one index would need two basis monomials with the same
            // exponents.
            if (first.first != second.first && first.second != second.second) {
                visit(first, second);
            }
        }
    }
}

// Non-zero cells the product fills: a diagonal one hits the same cell twice.
std::size_t entriesOf(const SOSMonomialProduct& product)
{
    return product.first == product.second ? 1 : 2;
}

} // namespace

SOSMonomialProduct::SOSMonomialProduct(const Monomial& a, unsigned long i, const Monomial& b, unsigned long j)
    : first(i)
    , second(j)
{
    a.maxExponents(exponents);
    for (const auto& power : b) {
        // A symbol absent so far starts at 0: x^2 times x*y gives x^3*y.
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
        // Starting at i takes each unordered pair once, so 3 monomials give 6 products.
        for (std::size_t j = i; j < n; ++j) {
            products.emplace_back(basis[i], i, basis[j], j);
        }
    }

    // Counted before anything is allocated.
    std::size_t count = 0;
    std::size_t entries = 0;
    forEachDependency(products, [&](const SOSMonomialProduct& p, const SOSMonomialProduct& q) {
        ++count;
        entries += entriesOf(p) + entriesOf(q);
    });
    // Dense matrices store their zeros too, so few dependencies over a large basis can still
    // exceed this limit.
    const std::size_t dense = count * n * n;
    if (entries > maxEntries || dense > maxDenseEntries) {
        std::ostringstream message;
        message << "Refusing " << count << " dependency matrices over a Gram basis of " << n << " monomials: "
                << entries << " dependency entries (limit " << maxEntries << "), " << dense
                << " entries in dense matrices (limit " << maxDenseEntries << ")";
        throw SolverException(message.str());
    }

    const Matrix zero(static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(n), math::getZero<math::Decimal>());
    const math::Decimal one(1);
    data_->entries.reserve(count);
    forEachDependency(products, [&](const SOSMonomialProduct& p, const SOSMonomialProduct& q) {
        // For the basis 1, x, x^2, products (0,2) and (1,1) are both x^2: the matrix gets 1 at
        // (0,2) and (2,0) and -2 at (1,1), and x^2 + x^2 - 2*x^2 = 0.
        Matrix d(zero);
        d.at(p.first, p.second) += one;
        d.at(p.second, p.first) += one;
        d.at(q.first, q.second) -= one;
        d.at(q.second, q.first) -= one;
        data_->entries.push_back(d);
    });
}

std::ostream& operator<<(std::ostream& os, const SOSDependencies& dependencies)
{
    os << "SOSDependencies{ ";
    return utils::writeJoined(os, dependencies, ", ") << "}";
}

} // namespace solver
