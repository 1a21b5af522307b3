#ifndef KORVANTH_SOLVER_VALIDATION_EXACT_ROUNDING_H
#define KORVANTH_SOLVER_VALIDATION_EXACT_ROUNDING_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "math/decimal.h"
#include "math/parameter.h"
#include "optimization/lmi_problem.h"
#include "solver/sos/linear_equalities.h"
#include "solver/lmi/lmi_scaling.h"
#include "solver/lmi/lmi_solution.h"
#include "solver/lmi/lmi_solver.h"
#include "solver/sos/exact_proof.h"
#include "solver/sos/sos_lmi_translator.h"

namespace solver {

class EigenvalueSolver;

// Turns the floating-point answer of the LMIs of a sums-of-squares
// translation into exact values that prove constraints exactly.
//
// The answer's values are rounded to short rationals, coarsely first
// (values below the rounding tolerance become exactly 0), finer when that
// fails. An answer at the optimum lies on the boundary of the cone, where
// rounding loses feasibility; when its coarse rounding proves too little, the
// caller moves it inwards (backOff: solving again with the objective held
// within half of its optimum and no objective of its own, which leads an
// interior-point solver to a central point) and rounds that one. The Gram form
// gives back its polynomial for any values of its parameters, so an LMI whose
// expression is positive semidefinite at the rounded values, decided in exact
// arithmetic, with non-negative multipliers and vanishing dropped terms,
// proves its constraint for every x.
class ExactRounding {
public:
    typedef std::map<math::Parameter, math::Decimal> Values;
    typedef ExactProof::Result Result;

    // The tolerances of the rounding ladder, relative to the largest value
    // of the whole answer, and where the LMIs' own largest values lie far
    // below it, in a second pass relative to those.
    static const std::vector<double>& ladder();

    // The scaling the answers were solved in: whether a value is noise is
    // judged against the answer's size as the library saw it, each value in
    // its parameter's unit. The eigenvalues, where given, let values that
    // clearly fail skip their exact decomposition; they never accept one.
    ExactRounding(const optimization::LMIProblem& problem, const SOSLMITranslator& translator,
                  const LMIScaling& scaling = LMIScaling(),
                  std::shared_ptr<const EigenvalueSolver> eigenvalues = nullptr);

    // The answer moved away from the boundary, or the answer itself when
    // there is no objective or the second solve does not succeed. The
    // solve is the unscaled one; the scaling is applied here.
    std::shared_ptr<LMISolution> backOff(const LMIScaling::Solve& solve,
                                         const std::shared_ptr<LMISolution>& answer) const;
    std::shared_ptr<LMISolution> backOff(const LMISolver& solver, const std::shared_ptr<LMISolution>& answer) const;

    // The first rung of the ladder whose values prove every provable
    // constraint, first as the answer is, then with the rows of nearly
    // vanishing diagonal entries of its Gram matrices put to zero (at once
    // on a rung that left only constraints with such rows unproven); else
    // the attempt that proves the most (the finer of equals); else the
    // answer unchanged. The second pass's attempts replace a first pass's
    // only when they prove more.
    // `rungs` limits the ladder to its first rungs.
    Result round(const std::shared_ptr<LMISolution>& answer, std::size_t rungs = SIZE_MAX) const;

    bool provesAll(const Result& result) const { return result.proven.size() == provable_.size(); }

    // The constraints that the values of the LMIs' parameters prove, with
    // the parameters the equalities eliminate completed from the others
    // (the values must hold every LMI parameter the equalities leave).
    std::set<std::size_t> prove(const Values& values) const;
    std::set<std::size_t> prove(const Values& values, const LinearEqualities& equalities) const;

    // Where a Gram matrix at the values has a diagonal entry that is zero up
    // to noise (against the largest diagonal entry of all LMIs of its
    // constraint), its whole row must be zero for the matrix to be positive
    // semidefinite: the equalities of those rows' entries. An answer in the
    // relative interior of such a face rounds exactly only once these hold
    // exactly. The constraints with such rows go to `constraints` when it
    // is given.
    std::vector<LinearForm> faces(const Values& values, std::set<std::size_t>* constraints = nullptr) const;

private:
    class Run;

    // Rows of Gram matrices, by the LMI's position in the problem.
    typedef std::map<std::size_t, std::set<std::uint32_t>> FaceRows;

    // The rows that faces() makes vanish at the values, and their entries
    // as linear forms in the parameters.
    FaceRows faceRows(const Values& values) const;
    std::vector<LinearForm> formsOf(const FaceRows& rows) const;
    // The largest value of the answer, each in its parameter's scale.
    math::Decimal scaleOf(const LMISolution& answer, const LMIScaling& scaling) const;
    // The size of one unit of the SDP library's variable for the parameter.
    math::Decimal unitOf(const math::Parameter& parameter) const;
    // prove, checking the suspects first and giving up (with nothing proven)
    // as soon as fewer than `needed` constraints can still be proven.
    std::set<std::size_t> prove(const Values& values, const LinearEqualities& equalities, std::size_t needed,
                                const std::set<std::size_t>& suspects) const;

    const optimization::LMIProblem& problem_;
    const SOSLMITranslator& translator_;
    LMIScaling scaling_;
    std::set<std::size_t> provable_;
    std::set<math::Parameter> parameters_; // the problem's
    std::shared_ptr<const EigenvalueSolver> eigenvalues_;
};

} // namespace solver

#endif
