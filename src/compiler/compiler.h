#ifndef KORVANTH_COMPILER_COMPILER_H
#define KORVANTH_COMPILER_COMPILER_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "hybrid_system/expression.h"
#include "hybrid_system/mode.h"
#include "hybrid_system/variable.h"
#include "math/decimal.h"
#include "math/dnf.h"
#include "math/integer.h"
#include "math/symbol.h"
#include "model/algebra.h"
#include "model/dynamic.h"
#include "model/region.h"
#include "model/update.h"
#include "utils/exception.h"
#include "utils/identity.h"

namespace hsys {
class HSAutomaton;
}

namespace model {
class CGMode;
class ConstraintGraph;
class ConstraintGraphView;
}

namespace compiler {

// Translates the parts of a simplified automaton that a proof needs into
// exact polynomials: variables into symbols, arithmetic into polynomials,
// flows and resets into dynamics and updates, guards and invariants (through
// their disjunctive normal form) into lists of regions.
//
// It also translates back: polynomials, regions, flows, resets, constraint-
// graph modes and whole constraint graphs into automaton objects; and a whole
// automaton into a constraint graph.
//
// A compiler remembers every variable it has met, in both directions, so one
// variable object yields the same symbol (and one symbol the same variable)
// until reset(), and what its translations into polynomials have spent (see
// MAX_TERM_OPERATIONS); one that translates AS_READ also keeps what it made of
// every variable and division (see Source). Apart from that every call stands
// alone: any expression of an automaton may be handed to any operation, and
// what does not translate raises an exception (mostly CompilerException; the
// polynomial algebra's own errors pass through).
class Compiler {
public:
    using Polynomial = math::Polynomial;
    using DNF = math::DNFDisjunct;

    // Powers are multiplied out; one of higher degree than this is refused.
    static constexpr std::int64_t MAX_POWER_DEGREE = 64;
    // No polynomial built on the way may hold more terms than this, and no
    // product may form more than this many monomial products.
    static constexpr std::size_t MAX_TERMS = 10000;
    // Nor may its coefficients need more bits than this in all (numerators
    // and denominators together): a few powers and products of large numbers
    // would otherwise take minutes and gigabytes, the more so in a dynamic
    // split into thousands of corner copies.
    static constexpr std::uint64_t MAX_COEFFICIENT_BITS = std::uint64_t(1) << 20;
    // What the translations into polynomials may spend in all until reset():
    // terms formed (every product of two terms, every term of a result) and
    // bits of the coefficients of every result. A dynamic split into thousands
    // of corner copies is compiled copy by copy, and a substituted constant
    // once per use, so the limits on one polynomial alone bound nothing.
    static constexpr std::uint64_t MAX_TERM_OPERATIONS = 5000000;
    static constexpr std::uint64_t MAX_SPENT_BITS = std::uint64_t(1) << 30;
    // An AS_READ translation may spend this much more for every node it is
    // handed (a kept one too, which costs as much as it is long): the budget
    // above then bounds the products and powers of a whole file, and a
    // division read after others that spent it is still told where its own
    // nodes pay for it, as most do. As each node of a file is handed on once,
    // what the file may spend in all grows with its length only.
    static constexpr std::uint64_t TERM_OPERATIONS_PER_NODE_READ = 16;
    static constexpr std::uint64_t BITS_PER_NODE_READ = 1024;
    // What an AS_READ compiler keeps at the most: bytes as it counts them (64
    // an entry and each term, and the bits of the coefficients), and entries
    // for exponents.
    static constexpr std::uint64_t MAX_KEPT_BYTES = std::uint64_t(1) << 22;
    static constexpr std::size_t MAX_KEPT_EXPONENTS = std::size_t(1) << 16;

    // Where the expressions handed to the translation into polynomials come
    // from. A proof compiles the SIMPLIFIED automaton, in which a parameter
    // raises utils::WrongUsage and an interval constant a CompilerException.
    // The reader asks AS_READ, before simplifying, what the translation will
    // make of a division or an exponent: there a constant stands for its
    // definition, in an exponent too, a parameter or interval constant is a
    // symbol of its own (a divisor that is 0 with it in is still 0), a
    // convergent variable with an equilibrium stands for itself plus its
    // equilibrium, as the simplifier shifts it, and a quantity bounded to a
    // single number (p IN [1, 1]) raises a CompilerException: it is a number
    // or a symbol depending on where it stands, which is not known as it is
    // read. The reader asks about every division and exponent as it reads
    // them, innermost first, and the operands of each hold the ones before:
    // what an AS_READ translation makes of a variable or a division, and what
    // an exponent that is a power or a constant comes to, is kept (a refusal
    // as well, as "does not translate"), so that every node is translated
    // once: a division for the one division around it, which takes it over,
    // a variable for every use.
    enum class Source { SIMPLIFIED, AS_READ };

    explicit Compiler(Source source = Source::SIMPLIFIED);
    ~Compiler();

    // The symbol of a state, input or output variable, made on first use;
    // a constant raises utils::InternalError, a parameter utils::WrongUsage.
    math::Symbol variable(const hsys::HSVariablePtr& variable);
    // The polynomial of an arithmetic expression; constants are compiled
    // through their values.
    Polynomial toPolynomial(const hsys::HSExpressionPtr& expression);
    // Why the translation refuses to divide the dividend by the divisor, in
    // the modeller's words; null where it divides. Only a single term other
    // than 0 (a number times powers of variables) divides, and only a
    // dividend each of whose terms is a multiple of it: a number other than 0
    // divides anything.
    static const char* divisionRefusal(const Polynomial& dividend, const Polynomial& divisor);
    // The same for a division node (an hsys::HSBinaryMathOperation dividing;
    // anything else raises utils::InternalError), its operands translated
    // first, the divisor before the dividend. A divisor that is 0 or a sum is
    // refused whatever the dividend, even one that does not translate; apart
    // from that, null where an operand does not translate (it is refused on
    // its own, later) or runs out of what the translations may spend: the
    // translation's refusals (CompilerException, and the algebra's
    // math::MathException and utils::NotYetImplementedException) are taken as
    // "cannot tell", every other error leaves. Meant for AS_READ, where the
    // quotient is kept for the divisions around this one.
    const char* divisionRefusal(const hsys::HSExpressionPtr& division);
    // Why the translation will refuse the exponent as no whole number, in
    // the modeller's words, as toInteger takes it once the simplifier has
    // put every constant's definition in its place: a real number in it, or
    // a division in it with a remainder (the integer rule refuses it at the
    // division, even where the whole comes out whole, as in (1/2) * 2). Null
    // where it is a whole number and where the translation refuses it for
    // something else or cannot tell: a variable, parameter or interval
    // constant in it, a power in it, a number beyond 64 bits on the way (the
    // refusals for a negative exponent and a degree above MAX_POWER_DEGREE
    // come later, in their own words). Meant for AS_READ.
    const char* exponentRefusal(const hsys::HSExpressionPtr& exponent);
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

    // Forgets every variable and symbol met so far and what has been spent.
    void reset();
    // The automaton variable of a symbol: a real variable without bounds or
    // value, made and remembered on first use; a symbol of type NONE raises
    // utils::InternalError.
    hsys::HSVariablePtr variable(const math::Symbol& symbol);
    // The value of a constant real expression.
    math::Decimal toReal(const hsys::HSExpressionPtr& expression) const;

    // Polynomials back into expressions: x^n, then coefficient * powers,
    // then the monomials summed (the literal 0 for the zero polynomial).
    hsys::HSExpressionPtr toExpression(const math::BaseTerm& term);
    hsys::HSExpressionPtr toExpression(const math::Monomial& monomial);
    hsys::HSExpressionPtr toExpression(const math::Polynomial& polynomial);
    // The conjunction of the region's comparisons with 0; null for the whole
    // state space. Only "== 0" and ">= 0" of the zero polynomial are left out,
    // as they always hold.
    hsys::HSExpressionPtr toExpression(const model::CGRegion& region);
    // Null where the region is the whole state space.
    hsys::HSGuardPtr toGuard(const model::CGRegion& region);
    hsys::HSDynamicPtr toDynamic(const model::CGDynamic& dynamic);
    // Null for an update without resets.
    hsys::HSUpdatePtr toUpdate(const model::CGUpdate& update);
    // Named after the sub-modes' automaton modes, with one flow per
    // sub-mode and the union of their regions as invariant.
    hsys::HSModePtr toMode(const model::CGMode& mode);
    // An automaton with the graph's variables, one mode per node and one
    // jump per sub-edge (of the edges and of the modes' self-loops), each
    // with probability 1.
    std::shared_ptr<hsys::HSAutomaton> toAutomata(const model::ConstraintGraphView& graph);

    // The flows of a mode (none for a null mode), its invariant's regions
    // (none for a mode without invariant; a null mode raises
    // utils::NullPointerException), a guard's regions (none for a null
    // guard) and a jump's reset (empty for a null update), as the constraint
    // graph holds them.
    std::vector<model::CGDynamic> generateDynamics(const hsys::HSModePtr& mode);
    std::vector<model::CGRegion> generateRegions(const hsys::HSModePtr& mode);
    std::vector<model::CGRegion> generateRegions(const hsys::HSGuardPtr& guard);
    model::CGUpdate generateUpdate(const hsys::HSUpdatePtr& update);

    // Fills the graph with one ordinary mode per automaton mode and one edge
    // per pair of a jump's source and one of its targets; returns a handle
    // sharing the graph. A jump from a mode to itself raises
    // utils::NotYetImplementedException.
    model::ConstraintGraph toConstraintGraph(const std::shared_ptr<hsys::HSAutomaton>& automaton,
                                             model::ConstraintGraph& graph);

    // The choices a caller of the graph builder makes: the error a malformed
    // automaton raises (the function throws it), and whether a jump from a
    // mode back to itself becomes a self-loop of the mode's graph mode
    // instead of raising utils::NotYetImplementedException.
    struct GraphBuild {
        void (*malformed)(const std::string& message);
        bool selfloops;
    };
    model::ConstraintGraph toConstraintGraph(const std::shared_ptr<hsys::HSAutomaton>& automaton,
                                             model::ConstraintGraph& graph, const GraphBuild& how);

    // Adds the symbol of every variable of the range.
    template<class It>
    std::set<math::Symbol>& collectVariables(It begin, It end, std::set<math::Symbol>& out)
    {
        for (; begin != end; ++begin) {
            const hsys::HSVariablePtr& v = *begin;
            if (!v) {
                throw utils::NullPointerException("NullPointer");
            }
            out.insert(variable(v));
        }
        return out;
    }

private:
    // What an AS_READ translation made of a variable or division: whether
    // it translates, its polynomial and the bits of its coefficients, and
    // whether a shift by an equilibrium other than 0 went into it.
    struct Kept {
        bool translates;
        bool shifted;
        Polynomial polynomial;
        std::uint64_t bits;
    };
    // What an exponent comes to as the translation's integer rule takes it.
    struct Exponent {
        enum Kind { WHOLE, REAL, REMAINDER, OTHER } kind;
        std::int64_t value;
    };

    Polynomial translate(const hsys::HSExpressionPtr& expression);
    Polynomial translateOnce(const hsys::HSExpressionPtr& expression);
    void keep(const hsys::HSExpression& node, Kept kept);
    static std::uint64_t weightOf(const Kept& kept);
    Exponent exponentAsRead(const hsys::HSExpressionPtr& exponent);
    Exponent evaluateExponent(const hsys::HSExpression& node);
    Polynomial variablePolynomial(const hsys::HSVariablePtr& variable);
    Polynomial power(const hsys::HSExpression& node, const Polynomial& base, const hsys::HSExpressionPtr& exponent);
    Polynomial multiply(const hsys::HSExpression& node, const Polynomial& a, const Polynomial& b);
    Polynomial divide(const hsys::HSExpression& node, const Polynomial& a, const Polynomial& b);
    // The result after checking its size and counting what it spent.
    const Polynomial& checkedSize(const hsys::HSExpression& node, const Polynomial& p);
    // Refuses a result whose coefficients may need more bits than allowed.
    void checkBits(const hsys::HSExpression& node, std::uint64_t bits) const;
    void spendTerms(const hsys::HSExpression& node, std::uint64_t terms);
    // Counts terms formed and bits of coefficients made, or refuses them
    // where they would go beyond what may be spent.
    void spend(const hsys::HSExpression& node, std::uint64_t terms, std::uint64_t bits);
    // What the translations may spend in all until reset(): the budget, and
    // for AS_READ what the nodes translated so far add to it.
    std::uint64_t termLimit() const;
    std::uint64_t bitLimit() const;

    Source source_;
    // Whether an AS_READ translation shifted a variable by an equilibrium
    // other than 0 since this was last cleared: a divisor that is a sum
    // only through the shift is named so.
    bool shifted_ = false;
    std::map<hsys::HSVariablePtr, math::Symbol, utils::IdentityLess> symbols_;
    std::map<math::Symbol, hsys::HSVariablePtr> variables_;
    std::uint64_t spentTerms_ = 0;
    std::uint64_t spentBits_ = 0;
    // AS_READ only: nodes translated, and what was made of variables and
    // divisions, and what exponents that are powers or constants come to, by
    // the serial of the node. Most of what is kept is never asked for again
    // (a division with none around it), so each table is emptied when it
    // grows beyond its bound: what is dropped is translated again if asked
    // for, and spends again.
    std::uint64_t nodesRead_ = 0;
    std::unordered_map<std::uint64_t, Kept> kept_;
    std::uint64_t keptWeight_ = 0;
    std::unordered_map<std::uint64_t, Exponent> exponents_;
};

} // namespace compiler

#endif
