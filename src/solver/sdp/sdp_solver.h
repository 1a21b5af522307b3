#ifndef KORVANTH_SOLVER_SDP_SDP_SOLVER_H
#define KORVANTH_SOLVER_SDP_SDP_SOLVER_H

#include <iosfwd>
#include <memory>
#include <vector>

#include "optimization/lmi_problem.h"
#include "optimization/sdpa_data.h"
#include "solver/lmi/lmi_solution.h"
#include "solver/lmi/lmi_solver.h"
#include "solver/sdp/sdp_kernel_form.h"
#include "solver/sdp/sdp_raw.h"

namespace solver {

// The LMI solution a backend builds from an SDP result: one value per SDP
// variable, gathered into the parameters' value matrices.
class SDPSolution : public LMISolution {
public:
    SDPSolution(SolverResult result, double primalObjective, double dualObjective);
    ~SDPSolution() override;

    static std::shared_ptr<SDPSolution> create(SolverResult result, double first, double second);

    using LMISolution::setValue;
    // Sets the variable's entry of its parameter's value (a zero matrix of
    // the parameter's dimension until then); for a symmetric parameter the
    // mirrored entry too, as the variable's coefficients stand for both. The
    // value must be finite.
    void setValue(const optimization::VarInfo& variable, double value);
};

// "SDPSolution( ", the result and status, the two objectives and the values.
std::ostream& operator<<(std::ostream& os, const SDPSolution& solution);

// An LMI solver that translates the problem into SDP data and hands it to a
// library (runLibrary, implemented by the backends), in the image form or,
// when that is clearly smaller, in the kernel form (see sdp::KernelForm).
class SDPSolver : public LMISolver {
public:
    // None of either suits callers that solve once through solve below,
    // where the solve loop plays no part.
    SDPSolver(Optimizers optimizers, Validators validators);
    ~SDPSolver() override;

    // A fresh translator's SDP data of the problem.
    optimization::SDPAData toSDPA(const optimization::LMIProblem& problem) const;

    // One translation and one backend run, without optimizing or
    // validating; it hides the solve loop for callers that hold an
    // SDPSolver. A weight or margin that is not a finite number reaches no
    // library: the solution is failed, with every value 0. The kernel form
    // is solved when it is usable and worthwhile, and its solution taken
    // when it is solved or proven to have none (provenInfeasible); the
    // image form is solved otherwise. An answer proven to have no solution
    // is not refinable: the refinements only fix parameters, which cannot
    // give a problem without solutions one. The solution
    // is the same in meaning either way. The image form is solved only up
    // to maxImageVariables: above that, a kernel form's answer that is not
    // solved stands, and a problem without a usable kernel form raises
    // SolverException "Refusing an SDP of <n> variables without a smaller
    // kernel form (limit <maxImageVariables>)".
    std::shared_ptr<SDPSolution> solve(const optimization::LMIProblem& problem) const;

    // The image-form variables above which the image form is not solved:
    // the libraries factor a dense matrix of their number squared on every
    // step, so that one solve at this size already takes seconds and one of
    // five times as many (which the translator still lets through for the
    // kernel form) hours.
    static constexpr std::size_t maxImageVariables = 2500;

    std::shared_ptr<LMISolution> runSolver(const optimization::LMIProblem& problem) const override;

    // Solves the SDP in the image form; never null. Data that no library
    // may see gets its answer here (unknown without values when there is
    // nothing to solve; failed with every value 0 when a weight or entry is
    // not a finite double); variables without entries take the value 0; a
    // value from the library that is not finite makes the whole solution
    // failed with every value 0. A solution the library proves infeasible
    // is not refinable.
    std::shared_ptr<SDPSolution> runSDPSolver(const optimization::SDPAData& data) const;

    // Solves the image-form data through its usable kernel form; never
    // null. The solution holds a value for every variable of the data, as
    // the image form's would, and objectives in the image form's order and
    // sign. Values that are not finite make it failed with every value 0;
    // a library's success whose equalities are off by a relative 1e-4 or
    // more is unknown. A solution the library proves infeasible is not
    // refinable. A kernel form that is not usable raises
    // utils::InternalError.
    std::shared_ptr<SDPSolution> runKernelSolver(const optimization::SDPAData& data,
                                                 const sdp::KernelForm& kernel) const;

protected:
    // The backend's library call: fills the outcome and says what its
    // result means.
    virtual SolverResult runLibrary(const sdp::RawSDP& sdp, sdp::RawOutcome& outcome) const = 0;
    // Whether the library's outcome proves that the LMI problem has no
    // solution, whatever its objective: in the image form its parameters are
    // the dual variables, in the kernel form its matrix is the primal one.
    // By default no outcome does.
    virtual bool provenInfeasible(const sdp::RawOutcome& outcome, bool kernelForm) const;
    // The relative accuracy to which the library's outcome is an optimum
    // (the gap of its objectives against 1 plus their sizes), or NaN where
    // the library does not report one. By default it never does.
    virtual double optimumTolerance(const sdp::RawOutcome& outcome) const;
    // Called after every solve, with the library's outcome or null when no
    // library was called.
    virtual void summarise(const SDPSolution& solution, const sdp::RawOutcome* outcome) const = 0;

    // Marks a solved solution optimal where the library reports its outcome
    // so (see LMISolution::isOptimal).
    void markOptimum(SDPSolution& solution, const sdp::RawOutcome& outcome) const;
    // The solution from a library's values for the prepared variables (the
    // last step of runSDPSolver).
    static std::shared_ptr<SDPSolution> solutionOf(const optimization::SDPAData& data, const sdp::Prepared& prepared,
                                                   SolverResult result, double primal, double dual,
                                                   const std::vector<double>& values);
};

} // namespace solver

#endif
