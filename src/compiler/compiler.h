#ifndef KORVANTH_COMPILER_COMPILER_H
#define KORVANTH_COMPILER_COMPILER_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "hybrid_system/expression.h"
#include "hybrid_system/mode.h"
#include "hybrid_system/variable.h"
#include "math/dnf.h"
#include "math/integer.h"
#include "math/symbol.h"
#include "model/algebra.h"
#include "model/dynamic.h"
#include "model/region.h"
#include "model/update.h"
#include "utils/identity.h"

namespace compiler {

// Translates the parts of a simplified automaton that a proof needs into
// exact polynomials: variables into symbols, arithmetic into polynomials,
// flows and resets into dynamics and updates, guards and invariants (through
// their disjunctive normal form) into lists of regions.
//
// A compiler remembers every variable it has met, so one variable object
// yields the same symbol for the compiler's whole life. Apart from that every
// call stands alone: any expression of an automaton may be handed to any
// operation, and what does not translate raises an exception (mostly
// CompilerException; the polynomial algebra's own errors pass through).
class Compiler {
public:
    using Polynomial = model::Polynomial;
    using DNF = math::TDNFDisjunct<Polynomial>;

    // Powers are multiplied out; one of higher degree than this is refused.
    static constexpr std::int64_t MAX_POWER_DEGREE = 64;
    // No polynomial built on the way may hold more terms than this, and no
    // product may form more than this many monomial products.
    static constexpr std::size_t MAX_TERMS = 10000;

    Compiler();
    ~Compiler();

    // The symbol of a state, input or output variable, made on first use;
    // a constant raises utils::InternalError, a parameter utils::WrongUsage.
    math::Symbol variable(const hsys::HSVariablePtr& variable);
    // The polynomial of an arithmetic expression; constants are compiled
    // through their values.
    Polynomial toPolynomial(const hsys::HSExpressionPtr& expression);
    // The value of a constant integer expression (an exponent).
    math::Integer toInteger(const hsys::HSExpressionPtr& expression) const;
    // The normal form of a boolean expression over comparisons.
    DNF toDNF(const hsys::HSExpressionPtr& expression);
    // One region per conjunct of the guard's normal form: empty for a guard
    // that can never hold, one region without relations for one that always
    // does.
    std::vector<model::CGRegion> toCGRegions(const hsys::HSGuardPtr& guard);
    model::CGDynamic toCGDynamic(const hsys::HSDynamicPtr& dynamic);
    // Only the assigned variables get a reset.
    model::CGUpdate toCGUpdate(const hsys::HSUpdatePtr& update);

private:
    Polynomial power(const hsys::HSExpression& node, const Polynomial& base, const hsys::HSExpressionPtr& exponent);
    Polynomial multiply(const hsys::HSExpression& node, const Polynomial& a, const Polynomial& b) const;
    const Polynomial& checkedSize(const hsys::HSExpression& node, const Polynomial& p) const;

    std::map<hsys::HSVariablePtr, math::Symbol, utils::IdentityLess> symbols_;
    std::map<math::Symbol, hsys::HSVariablePtr> variables_;
};

} // namespace compiler

#endif
