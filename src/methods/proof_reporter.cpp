/*
 * Writes the text of a proof run, one method per step, straight to the two streams it was given.
 * It keeps nothing between calls except the stream references, so the order of the text is the
 * order in which the schemes call it. Lines end in std::endl and are thus flushed at once, which
 * leaves the progress visible while a long solve runs. Lines marked "[ WW ]" go to the error
 * stream, so their place among the other lines depends on where the two streams lead.
 */
#include "methods/proof_reporter.h"

#include <ios>

namespace methods {

namespace {

// Opens and closes a reduction or splitting step, so that the steps can be found in a long log.
const char* const BANNER = "########################################################################";

} // namespace

// The streams are held by reference and not owned: both must outlive the reporter.
ProofReporter::ProofReporter(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

void ProofReporter::regions(const Regions& regions) const
{
    out_ << "Regions:" << std::endl;
    for (const model::CGRegion& region : regions) {
        out_ << "\t" << region << std::endl;
    }
}

// The space comes before each name, so an empty set leaves just the heading on its line, and x and
// y after "Convergent variables:" give "Convergent variables: x y". The order is that of the set.
void ProofReporter::variables(const char* heading, const Symbols& variables) const
{
    out_ << heading;
    for (const math::Symbol& variable : variables) {
        out_ << " " << variable;
    }
    out_ << std::endl;
}

// Common scheme

void ProofReporter::templateDegree(unsigned maxDegree) const
{
    out_ << "Trying Lyapunov templates of degree up to " << maxDegree << std::endl;
}

void ProofReporter::collectingMode(const hsys::HSMode& mode) const
{
    out_ << "Collecting data for " << mode.name() << std::endl;
}

// The variables are the union over the modes, since the common scheme has one template and one set
// for the whole automaton.
void ProofReporter::commonTemplate(const model::LFTemplate& lfTemplate, const Symbols& convergent) const
{
    out_ << "Using Lyapunov Template:\n\t" << lfTemplate << std::endl;
    out_ << "Convergent Variables are:\n\t";
    for (const math::Symbol& variable : convergent) {
        out_ << variable << " ";
    }
    out_ << std::endl;
}

void ProofReporter::modeConditions(const hsys::HSMode& mode, const Dynamics& dynamics, const Regions& regions) const
{
    out_ << "Mode " << mode.name() << " has:" << std::endl << "Dynamics:" << std::endl;
    for (const model::CGDynamic& dynamic : dynamics) {
        out_ << "\t" << dynamic << std::endl;
    }
    // The parameter hides the method of the same name, so the call needs this-> to compile; the
    // same holds in jumpConditions and flowVariables.
    this->regions(regions);
}

void ProofReporter::jump(const hsys::HSEdgeLabel& guardEdge, const hsys::HSEdgeLabel& targetEdge) const
{
    out_ << "Generating constraints for " << guardEdge << " -- " << targetEdge << std::endl;
}

// Follows the line that jump() wrote for the same pair and names no edge itself, so the two calls
// must stay together.
void ProofReporter::jumpConditions(const Regions& regions, const model::CGUpdate& update) const
{
    this->regions(regions);
    out_ << "Update:" << std::endl << "\t" << update << std::endl;
}

// Piecewise scheme

void ProofReporter::handlingMode(const hsys::HSMode& mode) const
{
    out_ << "Handling mode: " << mode.name() << std::endl;
}

void ProofReporter::flowVariables(const Symbols& variables) const
{
    this->variables("\tVariables with flow:", variables);
}

void ProofReporter::modeOrigin(bool containsOrigin) const
{
    out_ << (containsOrigin ? "\tThe mode contains the origin" : "\tThe mode does not contain the origin")
         << std::endl;
}

void ProofReporter::modeTemplate(const model::LFTemplate& lfTemplate) const
{
    out_ << "\tUsing this Lyapunov template: " << lfTemplate << std::endl;
}

void ProofReporter::convergentVariables(const Symbols& convergent) const
{
    variables("\tConvergent variables:", convergent);
}

void ProofReporter::stabilityProblem(const optimization::StabilityProblem& problem) const
{
    out_ << "Stability Problem:\n" << problem << std::endl;
}

// The number counts from 1, as in "Part 1 of 3", so a caller with an index from 0 adds one. The
// modes are dereferenced without a check and must not be null.
void ProofReporter::independentPart(std::size_t number, std::size_t count,
                                    const std::vector<hsys::HSModePtr>& modes) const
{
    out_ << "Part " << number << " of " << count << " (no jump joins its modes to the others):";
    for (const hsys::HSModePtr& mode : modes) {
        out_ << " " << mode->name();
    }
    out_ << std::endl;
}

// Expects the problem with the values already inserted; it prints no heading, unlike
// stabilityProblem, which shows the problem before the solve.
void ProofReporter::solvedProblem(const optimization::StabilityProblem& solved) const
{
    out_ << solved << std::endl;
}

// Result

void ProofReporter::solution(const solver::SOSSolution& solution) const
{
    out_ << solution << std::endl;
}

void ProofReporter::noSolution() const
{
    out_ << "### No solution has been found or the solution has been invalidated" << std::endl;
}

// The rate is derived here as gamma / beta, so beta must not be zero: gamma 1 and beta 4 give a
// rate of 0.25.
void ProofReporter::rates(const math::Decimal& alpha, const math::Decimal& beta, const math::Decimal& gamma) const
{
    // The mask clears a fixed flag before scientific is set; with both flags set, the standard
    // streams print hexadecimal floating-point numbers.
    out_.setf(std::ios::scientific, std::ios::floatfield);
    out_ << "### A solution with rate=" << gamma / beta << " with alpha=" << alpha << " and beta=" << beta
         << " and gamma=" << gamma << std::endl;
    // Back to the default notation, so that the scientific format does not leak into the
    // polynomials printed next. A notation that the caller had set before is not restored.
    out_.unsetf(std::ios::floatfield);
}

void ProofReporter::commonFunction(const math::Polynomial& function) const
{
    out_ << "### Common lyapunov function: " << function << std::endl;
}

// The template is printed with its open parameters first, then the function that the solution
// yields for that same template, so the two lines can be compared term by term.
void ProofReporter::modeFunction(const hsys::HSMode& mode, const model::LFTemplate& lfTemplate,
                                 const solver::StabilitySolution& solution) const
{
    out_ << "### Lyapunov template for mode " << mode.name() << ": " << lfTemplate << std::endl;
    out_ << "### Lyapunov function for mode " << mode.name() << ": " << solution.lf_function(lfTemplate)
         << std::endl;
}

// Decomposition scheme

void ProofReporter::component(const model::ConstraintGraphView::Components::ComponentPtr& component) const
{
    out_ << "Adding SCC: " << *component << std::endl;
}

// Needs the merged mode to exist already, as the members of the cycle are read from it and not
// from the mode being reduced.
void ProofReporter::reductionBegins(const model::CGMode& mode, const model::CGMergedMode& merged) const
{
    out_ << std::endl << std::endl << BANNER << std::endl
         << "#### begin of the reduction step" << std::endl
         << "#### will reduce a simple cycle on mode " << mode << std::endl;
    out_ << "#### the cycle contains: ";
    for (const model::CGModePtr& node : merged.mergedModes()) {
        out_ << *node << " ";
    }
    out_ << std::endl;
    out_ << "#### the new mode will be " << merged << std::endl;
}

void ProofReporter::nodeTemplate(const model::CGMode& node) const
{
    out_ << "### Lyapunov Template of " << node << " is " << node.lyapunovTemplate() << std::endl;
}

void ProofReporter::directionSolved(const optimization::Objective& direction,
                                    const solver::StabilitySolution* solution) const
{
    // The null test must come first, as the other branches dereference the solution. A solution
    // that is not good is still printed in full, so the log tells a missing answer from a rejected
    // one.
    if (solution == nullptr) {
        out_ << "### Found no solution minimizing " << direction << ": null pointer" << std::endl;
    } else if (!solution->isGood()) {
        out_ << "### Found no solution minimizing " << direction << ": " << *solution << std::endl;
    } else {
        out_ << "### Found a solution minimizing " << direction << ": " << *solution << std::endl;
    }
}

// A warning rather than an error: the function is left out and the run can go on.
void ProofReporter::zeroFunction(const math::Polynomial& function) const
{
    err_ << "[ WW ] Will not add " << function << " as Lyapunov Function." << std::endl;
}

void ProofReporter::replacing(const model::CGMode& mode, const model::CGMergedMode& merged) const
{
    out_ << "#### replacing " << mode << " with " << merged << std::endl;
}

void ProofReporter::reductionEnds(const model::CGMode& mode, const model::CGMergedMode& merged) const
{
    out_ << "#### removing nodes: ";
    for (const model::CGModePtr& member : merged.mergedModes()) {
        out_ << *member << " ";
    }
    out_ << std::endl;
    // The count and the functions come from the hull of mode, while the name in the heading is
    // that of merged. The hull must therefore hold its final functions before this call.
    out_ << "#### Lyapunov functions (" << mode.convexHull().size() << ") after reduction of mode " << merged
         << ": " << std::endl
         << mode.convexHull() << std::endl;
    out_ << "#### end of the reduction step" << std::endl << BANNER << std::endl;
}

void ProofReporter::splitBegins(const model::CGMode& node) const
{
    out_ << std::endl << std::endl << BANNER << std::endl
         << "#### start of the splitting step" << std::endl
         << "#### will split this mode: " << node << std::endl;
}

// The blank lines after the banner set the step apart, as those before the banner do in
// splitBegins.
void ProofReporter::splitEnds() const
{
    out_ << "#### end of the splitting step" << std::endl << BANNER << std::endl << std::endl << std::endl;
}

void ProofReporter::bridgeNotLinear(const model::CGEdge& edge) const
{
    out_ << "Warning sublinearity check not implemented. Please check this edge manually: " << edge << std::endl;
}

void ProofReporter::givingUp(std::uint64_t rounds) const
{
    err_ << "[ WW ] Giving up the component after " << rounds << " rounds of reducing and splitting." << std::endl;
}

// Prints the two factors and not their product: in 3 and out 4 read "3 x 4 copies". Nothing is
// multiplied here, so large counts cannot overflow in the message.
void ProofReporter::splitTooLarge(const model::CGMode& node, std::uint64_t in, std::uint64_t out,
                                  std::uint64_t limit) const
{
    err_ << "[ WW ] Will not split " << node << ": its " << in << " x " << out
         << " copies would give the component more than " << limit << " modes." << std::endl;
}

// Differs from splitTooLarge in the limit that stopped the split: here it is the size of the whole
// constraint graph, and the caller supplies the size it would have reached as grown.
void ProofReporter::splitGrowsGraph(const model::CGMode& node, std::uint64_t in, std::uint64_t out,
                                    std::uint64_t grown, std::uint64_t limit) const
{
    err_ << "[ WW ] Will not split " << node << ": its " << in << " x " << out
         << " copies would give the constraint graph " << grown << " modes, more than " << limit << "." << std::endl;
}

void ProofReporter::earlierDotFileStays(const std::string& name) const
{
    err_ << "[ WW ] Could not remove the dot file " << name << " of an earlier run" << std::endl;
}

} // namespace methods
