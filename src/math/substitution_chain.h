#ifndef KORVANTH_MATH_SUBSTITUTION_CHAIN_H
#define KORVANTH_MATH_SUBSTITUTION_CHAIN_H

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "math/decimal.h"
#include "math/param_polynomial.h"
#include "math/parameter.h"

namespace math {

// Substitutions (monomial -> polynomial, as ParamPolynomial::substitute)
// applied one after the other in the order of their positions, each on the
// result of the previous. Only a substitution whose parameter the
// polynomial has at its turn can change it, so each polynomial is offered
// only those, found by parameter: a long chain applied to many polynomials
// (one replacement per jump of a ring of modes, to every condition) would
// otherwise cost the product of their numbers. The chain refers to the
// monomials and polynomials it is given, which must outlive it; a
// replacement may change between two uses.
template<class Position, class Before = std::less<Position>>
class TSubstitutionChain {
public:
    explicit TSubstitutionChain(Before before = Before()) : before_(before) {}

    void insert(const Position& position, const ParamMonomial& monomial, const ParamPolynomial& replacement)
    {
        std::vector<Link>& links = byParameter_[monomial.parameter()];
        const auto at = std::upper_bound(links.begin(), links.end(), position, [this](const Position& p, const Link& l) {
            return before_(p, l.position);
        });
        links.insert(at, Link{position, &monomial, &replacement});
        ++size_;
    }

    void erase(const Position& position, const Parameter& parameter)
    {
        const auto found = byParameter_.find(parameter);
        if (found == byParameter_.end()) {
            return;
        }
        std::vector<Link>& links = found->second;
        const auto at = std::find_if(links.begin(), links.end(), [this, &position](const Link& l) {
            return !before_(l.position, position) && !before_(position, l.position);
        });
        if (at != links.end()) {
            links.erase(at);
            --size_;
        }
    }

    bool empty() const { return size_ == 0; }

    // The same polynomial as substituting every pair in order. With met,
    // also the parameters of p and of every replacement substituted: the
    // parameters the polynomial had at some point of the chain.
    ParamPolynomial appliedTo(const ParamPolynomial& p, std::set<Parameter>* met = nullptr) const
    {
        ParamPolynomial result(p);
        if (met != nullptr) {
            p.parameters(*met);
        }
        if (empty()) {
            return result;
        }
        const Link* last = nullptr;
        while (true) {
            const Link* first = nullptr;
            const Parameter* previous = nullptr;
            for (const ParamMonomial& t : result) {
                // Terms come sorted by parameter: each is looked up once.
                if (previous != nullptr && *previous == t.parameter()) {
                    continue;
                }
                previous = &t.parameter();
                const auto found = byParameter_.find(t.parameter());
                if (found == byParameter_.end()) {
                    continue;
                }
                const std::vector<Link>& links = found->second;
                auto candidate = links.begin();
                if (last != nullptr) {
                    candidate = std::upper_bound(links.begin(), links.end(), last->position,
                                                 [this](const Position& p, const Link& l) { return before_(p, l.position); });
                }
                if (candidate != links.end() && (first == nullptr || before_(candidate->position, first->position))) {
                    first = &*candidate;
                }
            }
            if (first == nullptr) {
                break;
            }
            result.substitute(*first->monomial, *first->replacement);
            if (met != nullptr) {
                first->replacement->parameters(*met);
            }
            last = first;
        }
        // Every substitution sums the polynomial up, which makes a lone zero
        // term the zero polynomial, whether the substitution is skipped here
        // or not.
        if (result.monomials().size() == 1 && is_zero<Decimal>(result.monomials().front().coefficient())) {
            return ParamPolynomial();
        }
        return result;
    }

private:
    struct Link {
        Position position;
        const ParamMonomial* monomial;
        const ParamPolynomial* replacement;
    };

    Before before_;
    // The links of each parameter, by position.
    std::map<Parameter, std::vector<Link>> byParameter_;
    std::size_t size_ = 0;
};

// The pairs (monomial, replacement) of a range, in the range's order.
class SubstitutionChain : public TSubstitutionChain<std::size_t> {
public:
    SubstitutionChain() = default;

    template<class Iterator>
    SubstitutionChain(Iterator first, Iterator last)
    {
        for (std::size_t position = 0; first != last; ++first, ++position) {
            insert(position, first->first, first->second);
        }
    }
};

} // namespace math

#endif
