#ifndef KORVANTH_SOLVER_SDP_SDP_KERNEL_FORM_H
#define KORVANTH_SOLVER_SDP_SDP_KERNEL_FORM_H

#include <cstddef>
#include <tuple>
#include <utility>
#include <vector>

#include "math/decimal.h"
#include "solver/sdp/sdp_raw.h"
#include "utils/position.h"

namespace optimization {
class SDPAData;
}

namespace solver {
namespace sdp {

// The image-form SDP data of an LMI problem (find y with sum_k F_k y_k - F_0
// positive semidefinite, block by block) restated as a problem on the
// primal matrix X of the pair: each block's matrix becomes a positive
// semidefinite block of X tied to the variables by linear equalities.
//
// Why: the sums-of-squares constraints bring one free variable per
// direction in which a Gram matrix can move without changing its
// polynomial. Such a variable occurs in one block only, and together they
// make up most of the image form's variables; the libraries factor a dense
// matrix of the number of variables squared at every step. Here the
// directions vanish: a block Q = base(y) + sum_s D_s s is exactly a
// positive semidefinite X whose projections onto the complement of
// span{D_s} match base(y), one equality per basis functional of that
// complement (one per distinct monomial for a Gram matrix). A variable with
// a bound block (a 1 x 1 block a y - e with a > 0, as the translation makes
// for the positive and strictly positive parameters) becomes e / a plus a
// non-negative diagonal entry of X. Every other variable is solved from one
// of the equalities and eliminated from the rest, exactly, and read back
// from that equality at the end: split into the difference of two
// non-negative entries instead, it would leave a problem without objective
// unbounded along the pair, and the libraries drive such a pair up until
// its difference drowns in rounding. The objective sum_k c_k y_k (in terms
// of what is left after the elimination) is maximised as its negation
// tr(C X).
//
// Every direction must have a position that no other direction of its block
// touches: its value is read from there when the answer is mapped back. A
// candidate without one stays an ordinary free variable. The kernel form is
// not usable (and the image form must be solved) when the problem has
// neither a constant nor an objective (see the constructor), when a block
// is left without any equality, a variable that no equality holds would
// make the objective unbounded, an equality reduces to 0 = c with c not 0,
// or a number does not fit a finite double.
class KernelForm {
public:
    // Whether the kernel form's equalities are few enough against the image
    // form's variables. They must at most halve them, since the kernel form
    // costs an exact elimination and a read-back that the image form does
    // not need; and below 64 variables the library's work is too small in
    // either form to be worth that.
    static constexpr std::size_t fewestImageVariables = 64;
    static bool worthwhile(std::size_t equalities, std::size_t imageVariables)
    {
        return equalities >= 1 && imageVariables >= fewestImageVariables && 2 * equalities <= imageVariables;
    }

    // Whether the equalities are built only when the kernel form is
    // worthwhile, or whenever it is possible (to compare the two forms).
    enum class Build { WHEN_WORTHWHILE, ALWAYS };

    explicit KernelForm(const optimization::SDPAData& image, Build build = Build::WHEN_WORTHWHILE);

    // The image form's number of variables (those with an entry) and the
    // kernel form's number of equalities: the library's once built, before
    // that the positions less the directions.
    std::size_t imageVariables() const { return imageVariables_; }
    std::size_t equalities() const { return equalities_; }
    // Built completely: the data below can be solved and mapped back.
    bool usable() const { return usable_; }
    // The kernel data for a library; meaningful when usable.
    const RawSDP& sdp() const { return sdp_; }
    // The variables that are directions, read back from a private position.
    std::size_t directions() const { return directions_.size(); }

    // The image form's variable values (index k - 1 for variable k) from
    // the primal matrix a library returned (per block, dense column-major
    // or the diagonal; another shape raises utils::InternalError), and the
    // relative residual of the equalities, |A(X) - a| / (1 + |a|) in the
    // Euclidean norm.
    std::vector<double> values(const std::vector<std::vector<double>>& matrix) const;
    double residual(const std::vector<std::vector<double>>& matrix) const;

    // The image form's objective sum_k c_k y_k from the library's value of
    // tr(C X), with the constant the bounds and the elimination leave.
    double objective(double trace) const { return objectiveConstant_ - trace; }

private:
    struct Form;
    struct Bound {
        bool bounded = false;
        math::Decimal lower;
    };
    struct Direction {
        std::size_t variable;  // index k - 1
        std::size_t block;     // image block
        utils::Position pivot; // 1-based, row <= column
        double pivotValue;
        // The base's entry at the pivot: the constant and the ordinary
        // variables' coefficients there.
        double constant;
        std::vector<std::pair<std::size_t, double>> coefficients;
    };
    // A free variable solved from an equality of the form
    // coefficient * y + sum x X + sum g v + constant = 0, v being the
    // bounded variables' entries u and the free variables solved later.
    struct Pivot {
        std::size_t variable;
        double coefficient;
        double constant;
        std::vector<std::tuple<unsigned, utils::Position, double>> x; // kernel block, position
        std::vector<std::pair<std::size_t, double>> g;
    };

    void build(const optimization::SDPAData& image, const std::vector<std::size_t>& generalBlocks);
    bool eliminateFree(std::vector<Form>& rows, Form& objective);
    void finish(const optimization::SDPAData& image, const std::vector<Form>& rows, const Form& objective);

    std::size_t variables_ = 0;
    std::size_t imageVariables_ = 0;
    std::size_t equalities_ = 0;
    bool usable_ = false;
    RawSDP sdp_;
    std::vector<Bound> bounds_;          // by variable
    std::vector<bool> direction_;        // by variable
    std::vector<bool> ordinary_;         // by variable: no direction, with an entry
    std::vector<Direction> directions_;
    std::vector<Pivot> pivots_;          // in the order of elimination
    std::vector<std::size_t> columns_;   // the variables of the diagonal entries
    std::vector<unsigned> kernelBlock_;  // image block to kernel block (0: none)
    double objectiveConstant_ = 0.0;
};

} // namespace sdp
} // namespace solver

#endif
