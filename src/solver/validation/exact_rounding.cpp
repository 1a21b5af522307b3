#include "solver/validation/exact_rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

#include "math/helpers.h"
#include "math/matrix.h"
#include "math/psd.h"
#include "math/rounding.h"
#include "solver/checks/eigenvalue_solver.h"
#include "solver/base/solver_exception.h"

namespace solver {

namespace {

using math::Matrix;

math::Decimal scalarValue(const LMISolution& solution, const math::Parameter& parameter)
{
    const Matrix& value = solution.value(parameter);
    return value.rows() == 1 && value.columns() == 1 ? value.at(0, 0) : math::Decimal(0);
}

// The simplest value within the tolerance that keeps the sign the parameter
// must have, when the value has it: a strictly positive parameter never
// becomes 0 however small it is.
math::Decimal roundKeepingSign(const math::Parameter& parameter, const math::Decimal& value,
                               const math::Decimal& tolerance)
{
    math::Decimal low = value - tolerance;
    const math::Decimal zero(0);
    if (parameter.isStrictlyPositive() && zero < value) {
        const math::Decimal half = value / math::Decimal(2);
        low = low < half ? half : low;
    } else if (parameter.isPositive() && !(value < zero)) {
        low = low < zero ? zero : low;
    }
    return math::simplestBetween(low, value + tolerance);
}

// Whether every parameter has the sign its type demands.
bool signsHold(const std::set<math::Parameter>& parameters, const ExactRounding::Values& values)
{
    const math::Decimal zero(0);
    for (const math::Parameter& parameter : parameters) {
        const auto found = values.find(parameter);
        const math::Decimal v = found == values.end() ? zero : found->second;
        if ((parameter.isStrictlyPositive() && !(zero < v)) || (parameter.isPositive() && v < zero)) {
            return false;
        }
    }
    return true;
}

// Whether floating-point eigenvalues show the symmetric matrix far from
// positive semidefinite: a cheap way to skip the exact decomposition of
// values that fail. It may only reject; acceptance is the exact check's
// alone.
bool clearlyIndefinite(const Matrix& gram, const EigenvalueSolver* eigenvalues)
{
    if (!eigenvalues) {
        return false;
    }
    math::Decimal largest(0);
    gram.forEachNonZero([&largest](std::uint32_t r, std::uint32_t c, const math::Decimal& v) {
        if (r == c && largest < v) {
            largest = v;
        }
    });
    double smallest = 0.0;
    try {
        smallest = eigenvalues->runCheckPositivSemidefinite(gram).real().toDouble();
    } catch (const SolverException&) {
        return false; // no estimate: the exact check decides
    }
    return smallest < -1e-6 * std::max(1.0, largest.toDouble());
}

// The scale against which each value counts as noise when the LMIs are
// taken one by one: the largest value of the least scaled LMI the parameter
// takes part in (the whole answer's for a parameter in none). The whole
// answer's scale alone lets the multipliers of a condition that holds
// vacuously (on an empty invariant, where the SDP library's answer runs off
// to 1e9 and more) make the function's own coefficients look like noise:
// they were rounded to 0, and the function with them.
ExactRounding::Values localScales(const optimization::LMIProblem& problem, const ExactRounding::Values& exact,
                                  const math::Decimal& whole)
{
    ExactRounding::Values scales;
    for (const optimization::LMIConstraint& lmi : problem.constraints()) {
        std::set<math::Parameter> parameters;
        lmi.parameters(parameters);
        math::Decimal largest(0);
        for (const math::Parameter& parameter : parameters) {
            const auto found = exact.find(parameter);
            if (found != exact.end()) {
                largest = std::max(largest, math::abs(found->second));
            }
        }
        for (const math::Parameter& parameter : parameters) {
            const auto known = scales.find(parameter);
            if (known == scales.end()) {
                scales.emplace(parameter, largest);
            } else {
                known->second = std::min(known->second, largest);
            }
        }
    }
    for (const auto& entry : exact) {
        scales.emplace(entry.first, whole);
    }
    return scales;
}

// The Gram matrix of an LMI's expression at the values.
Matrix gramAt(const optimization::LMIConstraint& lmi, const ExactRounding::Values& values)
{
    Matrix gram(lmi.dimension(), lmi.dimension(), math::Decimal(0));
    addValueOf(lmi.expression(), values, gram);
    return gram;
}

} // namespace

// Local scales this far below the whole answer's make a second pass of the
// ladder worth its exact checks; closer ones its rungs already cover.
const double LOCAL_SCALE_SPREAD = 1e-3;

// A diagonal entry of a Gram matrix at most this fraction of the largest is
// taken for a zero that the solver left as noise.
const double FACE_TOLERANCE = 1e-7;

const std::vector<double>& ExactRounding::ladder()
{
    static const std::vector<double> rungs{1e-3, 1e-5, 1e-7, 1e-9, 1e-11};
    return rungs;
}

ExactRounding::ExactRounding(const optimization::LMIProblem& problem, const SOSLMITranslator& translator,
                             const LMIScaling& scaling, std::shared_ptr<const EigenvalueSolver> eigenvalues)
    : problem_(problem),
      translator_(translator),
      scaling_(scaling),
      provable_(translator.provable()),
      eigenvalues_(std::move(eigenvalues))
{
    problem_.parameters(parameters_);
}

std::shared_ptr<LMISolution> ExactRounding::backOff(const LMISolver& solver,
                                                    const std::shared_ptr<LMISolution>& answer) const
{
    return backOff([&solver](const optimization::LMIProblem& problem) { return solver.solve(problem); }, answer);
}

std::shared_ptr<LMISolution> ExactRounding::backOff(const LMIScaling::Solve& solve,
                                                    const std::shared_ptr<LMISolution>& answer) const
{
    // Every point of the slab has a parameter of the wrong sign where the
    // optimum of this very problem, unrefined, shows that of all its
    // answers. An answer of a problem a refinement restricted shows nothing
    // of the whole one, however it looks.
    if (!answer || !answer->isSolved() || answer->signsRuledOut()) {
        return answer;
    }
    std::vector<math::Parameter> weighted;
    math::Decimal optimum(0);
    LinearForm objective;
    for (const math::Parameter& parameter : parameters_) {
        const double w = parameter.weight();
        if (w == 0.0 || !std::isfinite(w)) {
            continue;
        }
        weighted.push_back(parameter);
        objective.terms[parameter] = math::Decimal(w);
        optimum += math::Decimal(w) * scalarValue(*answer, parameter);
    }
    if (weighted.empty()) {
        return answer;
    }
    // objective <= optimum + |optimum| / 2, as target - objective >= 0.
    LinearForm slack;
    slack.add(objective, math::Decimal(-1));
    slack.constant = optimum + math::abs(optimum) / math::Decimal(2);
    optimization::LMIProblem central(problem_);
    central.addConstraint(scalarLMI(slack, optimization::ConstraintNecessity::HARD));
    // The centre of the slab, not its optimum: no objective.
    const math::WeightRestorer restorer(weighted);
    for (const math::Parameter& parameter : weighted) {
        parameter.weight(0.0);
    }
    std::shared_ptr<LMISolution> inner = scaling_.solve(solve, central);
    if (!(inner && inner->isSolved())) {
        // A set without a centre: one that no bound holds in some direction
        // (a multiplier of a premise that never holds may grow without end)
        // leaves each library to run off along it as far as it goes, and
        // some call that infeasible. A box twice the answer's size, in the
        // answer's own scale, gives the set a centre near the answer.
        const LMIScaling scaling = scaling_.withValuesOf(*answer);
        const math::Decimal size = math::Decimal(2) * std::max(scaleOf(*answer, scaling), math::Decimal(1));
        for (const math::Parameter& parameter : parameters_) {
            const math::Decimal bound = size * scaling.factor(parameter);
            for (const int sign : {1, -1}) {
                LinearForm side;
                side.addTerm(parameter, math::Decimal(-sign));
                side.constant = bound;
                central.addConstraint(scalarLMI(side, optimization::ConstraintNecessity::HARD));
            }
        }
        inner = scaling.solve(solve, central);
    }
    return inner && inner->isSolved() ? inner : answer;
}

math::Decimal ExactRounding::unitOf(const math::Parameter& parameter) const
{
    const int e = scaling_.exponent(parameter);
    return e == 0 ? math::Decimal(1) : LMIScaling::powerOfTwo(e);
}

math::Decimal ExactRounding::scaleOf(const LMISolution& answer, const LMIScaling& scaling) const
{
    math::Decimal scale(0);
    for (const math::Parameter& parameter : parameters_) {
        const math::Decimal v = math::abs(scalarValue(answer, parameter));
        const int e = scaling.exponent(parameter);
        const math::Decimal scaled = e == 0 ? v : v / LMIScaling::powerOfTwo(e);
        if (scale < scaled) {
            scale = scaled;
        }
    }
    return scale;
}

std::set<std::size_t> ExactRounding::prove(const Values& values) const
{
    return prove(values, translator_.equalities());
}

std::set<std::size_t> ExactRounding::prove(const Values& free, const LinearEqualities& equalities) const
{
    return prove(free, equalities, 0, {});
}

std::set<std::size_t> ExactRounding::prove(const Values& free, const LinearEqualities& equalities, std::size_t needed,
                                           const std::set<std::size_t>& suspects) const
{
    Values values(free);
    equalities.complete(values);
    // Values that break a sign requirement prove nothing: they are no
    // answer, whatever the Gram matrices say.
    if (!signsHold(parameters_, values)) {
        return {};
    }

    // The suspects first: where they fail, values that prove too little are
    // soon seen to.
    std::vector<std::reference_wrapper<const LMIOrigin>> order(translator_.origins().begin(),
                                                               translator_.origins().end());
    std::stable_partition(order.begin(), order.end(),
                          [&suspects](const LMIOrigin& origin) { return suspects.count(origin.constraint) > 0; });
    std::set<std::size_t> refuted;
    for (const LMIOrigin& origin : order) {
        if (provable_.count(origin.constraint) == 0 || refuted.count(origin.constraint) > 0) {
            continue;
        }
        const optimization::LMIConstraint& lmi = problem_.constraints().at(origin.lmi);
        // The terms the Gram form does not hold must vanish exactly. (The
        // multipliers of the S-procedure are positive parameters, whose
        // signs hold.)
        bool holds = true;
        for (const auto& term : origin.dropped.evaluate(values)) {
            holds = holds && math::is_zero(term.coefficient());
        }
        if (holds) {
            // The expression's Gram matrix alone: the LMI's gap is the room
            // the solver was asked for, no part of the constraint.
            const Matrix gram = gramAt(lmi, values);
            // Most matrices that hold show it by a certificate, which costs
            // less than the eigenvalues (and checks the symmetry they need).
            holds = math::hasSemidefiniteCertificate(gram) ||
                    (!clearlyIndefinite(gram, eigenvalues_.get()) && math::isPositiveSemidefinite(gram));
        }
        if (!holds) {
            refuted.insert(origin.constraint);
            if (provable_.size() - refuted.size() < needed) {
                return {};
            }
        }
    }
    std::set<std::size_t> proven;
    for (const std::size_t constraint : provable_) {
        if (refuted.count(constraint) == 0) {
            proven.insert(constraint);
        }
    }
    return proven;
}

ExactRounding::FaceRows ExactRounding::faceRows(const Values& values) const
{
    // The diagonals of the provable LMIs' Gram matrices at the values. Noise
    // is judged against the largest diagonal entry of the constraint's LMIs
    // together: where a sign symmetry split its Gram matrix, a block may lie
    // on the face as a whole.
    std::map<std::size_t, std::vector<math::Decimal>> diagonals;
    std::map<std::size_t, math::Decimal> largest;
    for (const LMIOrigin& origin : translator_.origins()) {
        if (provable_.count(origin.constraint) == 0) {
            continue;
        }
        const optimization::LMIConstraint& lmi = problem_.constraints().at(origin.lmi);
        const std::uint32_t n = lmi.dimension();
        const Matrix gram = gramAt(lmi, values);
        std::vector<math::Decimal>& diagonal = diagonals[origin.lmi];
        math::Decimal& most = largest[origin.constraint];
        for (std::uint32_t i = 0; i < n; ++i) {
            diagonal.push_back(gram.at(i, i));
            most = most < diagonal.back() ? diagonal.back() : most;
        }
    }
    // Per LMI the rows of noise; a constraint whose every row is noise has
    // no face to round onto.
    FaceRows rows;
    std::map<std::size_t, std::pair<std::size_t, std::size_t>> counts; // rows of noise, rows
    for (const LMIOrigin& origin : translator_.origins()) {
        const auto diagonal = diagonals.find(origin.lmi);
        if (diagonal == diagonals.end()) {
            continue;
        }
        const math::Decimal noise = largest.at(origin.constraint) * math::Decimal(FACE_TOLERANCE);
        std::set<std::uint32_t>& noisy = rows[origin.lmi];
        for (std::uint32_t i = 0; i < diagonal->second.size(); ++i) {
            if (!(noise < diagonal->second[i])) {
                noisy.insert(i);
            }
        }
        counts[origin.constraint].first += noisy.size();
        counts[origin.constraint].second += diagonal->second.size();
    }
    for (const LMIOrigin& origin : translator_.origins()) {
        const auto found = rows.find(origin.lmi);
        if (found == rows.end()) {
            continue;
        }
        const std::pair<std::size_t, std::size_t>& count = counts.at(origin.constraint);
        if (found->second.empty() || count.first == count.second) {
            rows.erase(found);
        }
    }
    return rows;
}

std::vector<LinearForm> ExactRounding::formsOf(const FaceRows& rows) const
{
    std::vector<LinearForm> result;
    for (const auto& [lmi, face] : rows) {
        // The entries of those rows as linear forms in the parameters.
        std::map<std::pair<std::uint32_t, std::uint32_t>, LinearForm> entries;
        for (const auto& term : problem_.constraints().at(lmi).expression()) {
            if (term.isZero() || !(term.isTypeScalar() || term.isTypeConstant())) {
                continue;
            }
            const bool constant = term.isTypeConstant();
            term.matrix().forEachNonZero([&](std::uint32_t r, std::uint32_t c, const math::Decimal& v) {
                if (face.count(r) == 0 || (face.count(c) > 0 && c < r)) {
                    return;
                }
                LinearForm& form = entries[{r, c}];
                if (constant) {
                    form.constant += v;
                } else {
                    form.addTerm(term.parameter(), v);
                }
            });
        }
        for (const auto& entry : entries) {
            if (!entry.second.isConstant() || !math::is_zero(entry.second.constant)) {
                result.push_back(entry.second);
            }
        }
    }
    return result;
}

std::vector<LinearForm> ExactRounding::faces(const Values& values, std::set<std::size_t>* constraints) const
{
    const FaceRows rows = faceRows(values);
    if (constraints != nullptr) {
        for (const LMIOrigin& origin : translator_.origins()) {
            if (rows.count(origin.lmi) != 0) {
                constraints->insert(origin.constraint);
            }
        }
    }
    return formsOf(rows);
}

// One rounding of an answer: the state its rungs share.
class ExactRounding::Run {
public:
    Run(const ExactRounding& owner, const std::shared_ptr<LMISolution>& answer, std::size_t rungs);

    // The scale of the whole answer first; where the LMIs' own scales lie
    // far below it, those too, taken only when they prove more.
    Result result()
    {
        for (pass_ = 0; pass_ < passes_.size(); ++pass_) {
            // Each value's tolerance per unit of rung: its scale in its
            // parameter's unit.
            tolerances_.clear();
            for (const auto& entry : passes_[pass_]) {
                tolerances_.emplace_hint(tolerances_.end(), entry.first, entry.second * owner_.unitOf(entry.first));
            }
            if (climb()) {
                break;
            }
        }
        // The answer is made once, from the best values: each of a
        // thousand parameters is a matrix of its own there.
        if (!best_.proven.empty()) {
            auto solution = std::make_shared<LMISolution>(*answer_);
            for (const math::Parameter& parameter : owner_.parameters_) {
                solution->setValue(parameter, Matrix(1, 1, bestValues_[parameter]));
            }
            best_.solution = solution;
        }
        return best_;
    }

private:
    void passesOf(const Values& magnitudes);
    void knowFaces();
    std::set<std::size_t> attempt(std::size_t step, const LinearEqualities& equalities, Values& rounded,
                                  bool whole);
    void attemptOnFaces(std::size_t step);
    bool climb();

    const ExactRounding& owner_;
    const std::shared_ptr<LMISolution>& answer_;
    const std::size_t steps_;
    Values exact_;
    std::vector<Values> passes_;
    std::size_t pass_ = 0;
    Values tolerances_;
    // The best attempt so far: what it proves (its answer made at the end)
    // and its values, completed by its equalities.
    Result best_;
    Values bestValues_;
    // The constraints that the last values did not prove.
    std::set<std::size_t> suspects_;
    // The faces of the answer's Gram matrices made exact, and the
    // constraints whose matrices have one; found at the first need.
    bool facesKnown_ = false;
    bool facial_ = false;
    LinearEqualities onFaces_;
    FaceRows faceRowsOfAnswer_;
    std::set<std::size_t> withFaces_;
};

ExactRounding::Run::Run(const ExactRounding& owner, const std::shared_ptr<LMISolution>& answer, std::size_t rungs)
    : owner_(owner)
    , answer_(answer)
    , steps_(std::min(rungs, ladder().size()))
    , best_{answer, {}}
    , onFaces_(owner.translator_.equalities())
{
    // Sizes are compared in the units the SDP library saw (the scaling's),
    // and each tolerance is taken back to the parameter's own unit.
    Values magnitudes;
    for (const math::Parameter& parameter : owner_.parameters_) {
        const math::Decimal v = scalarValue(*answer_, parameter);
        exact_[parameter] = v;
        magnitudes[parameter] = math::abs(v) / owner_.unitOf(parameter);
    }
    passesOf(magnitudes);
}

void ExactRounding::Run::passesOf(const Values& magnitudes)
{
    const math::Decimal whole = owner_.scaleOf(*answer_, owner_.scaling_);
    Values global;
    for (const auto& entry : exact_) {
        global.emplace(entry.first, whole);
    }
    passes_.push_back(std::move(global));
    Values local = localScales(owner_.problem_, magnitudes, whole);
    const math::Decimal spread = whole * math::Decimal(LOCAL_SCALE_SPREAD);
    if (std::any_of(local.begin(), local.end(), [&](const auto& entry) { return entry.second < spread; })) {
        passes_.push_back(std::move(local));
    }
}

void ExactRounding::Run::knowFaces()
{
    if (facesKnown_) {
        return;
    }
    facesKnown_ = true;
    faceRowsOfAnswer_ = owner_.faceRows(exact_);
    for (const LMIOrigin& origin : owner_.translator_.origins()) {
        if (faceRowsOfAnswer_.count(origin.lmi) != 0) {
            withFaces_.insert(origin.constraint);
        }
    }
    const std::vector<LinearForm> rows = owner_.formsOf(faceRowsOfAnswer_);
    for (const LinearForm& row : rows) {
        onFaces_.add(row);
    }
    facial_ = !rows.empty() && !onFaces_.inconsistent();
}

// One rung of the ladder under the equalities; what it proves. With
// `whole`, every constraint is checked, however few it proves.
std::set<std::size_t> ExactRounding::Run::attempt(std::size_t step, const LinearEqualities& equalities,
                                                  Values& rounded, bool whole)
{
    const math::Decimal rung(ladder()[step]);
    rounded.clear();
    for (const auto& entry : exact_) {
        if (equalities.eliminated().count(entry.first) == 0) {
            rounded.emplace_hint(rounded.end(), entry.first,
                                 roundKeepingSign(entry.first, entry.second, tolerances_.at(entry.first) * rung));
        }
    }
    // Values that cannot prove as much as the best so far (more, in the
    // second pass) are given up on early: they would change nothing.
    const std::size_t needed = best_.proven.size() + (pass_ == 0 ? 0 : 1);
    const std::set<std::size_t> proven = owner_.prove(rounded, equalities, whole ? 0 : needed, suspects_);
    if (!proven.empty()) {
        suspects_ = owner_.provable_;
        for (const std::size_t constraint : proven) {
            suspects_.erase(constraint);
        }
    }
    // Of rungs that prove as much, the finer leaves the values of the
    // constraints still to be checked closer to the answer.
    if (!proven.empty() && proven.size() >= needed) {
        bestValues_ = rounded;
        equalities.complete(bestValues_);
        best_.proven = proven;
    }
    return proven;
}

// A rung with the faces made exact. A face the answer lies on can hide the
// next one: rows whose diagonal is noise only once the first face's rows
// vanish exactly (where the x row of a decrease must vanish, the x^2 row
// holds x^4's coefficient, which then has no other place). While every
// constraint left unproven has rows of noise at the rounded values, the
// rows of noise not yet made exact are made exact too and the rung is tried
// again; each round makes at least one more row exact.
void ExactRounding::Run::attemptOnFaces(std::size_t step)
{
    LinearEqualities equalities = onFaces_;
    FaceRows imposed = faceRowsOfAnswer_;
    Values rounded;
    for (;;) {
        const std::set<std::size_t> proven = attempt(step, equalities, rounded, true);
        if (owner_.provesAll(best_)) {
            return;
        }
        std::set<std::size_t> refuted;
        for (const std::size_t constraint : owner_.provable_) {
            if (proven.count(constraint) == 0) {
                refuted.insert(constraint);
            }
        }
        equalities.complete(rounded);
        const FaceRows seen = owner_.faceRows(rounded);
        FaceRows added;
        for (const LMIOrigin& origin : owner_.translator_.origins()) {
            const auto rows = seen.find(origin.lmi);
            if (rows == seen.end()) {
                continue;
            }
            refuted.erase(origin.constraint);
            for (const std::uint32_t row : rows->second) {
                if (imposed[origin.lmi].insert(row).second) {
                    added[origin.lmi].insert(row);
                }
            }
        }
        if (!refuted.empty() || added.empty()) {
            return;
        }
        for (const LinearForm& row : owner_.formsOf(added)) {
            equalities.add(row);
        }
        if (equalities.inconsistent()) {
            return;
        }
    }
}

// The rungs of one pass; whether every provable constraint is proven.
bool ExactRounding::Run::climb()
{
    // The values as they are, rung by rung. Where only constraints whose
    // Gram matrices have a face are left unproven, no finer rung will make
    // the face's rows vanish exactly: the same rung is tried at once with
    // the faces made exact.
    const LinearEqualities& plain = owner_.translator_.equalities();
    std::vector<bool> facialTried(steps_, false);
    Values rounded;
    for (std::size_t step = 0; step < steps_; ++step) {
        const std::set<std::size_t> proven = attempt(step, plain, rounded, false);
        if (owner_.provesAll(best_)) {
            return true;
        }
        if (proven.empty()) {
            continue;
        }
        knowFaces();
        const bool onlyFaces = std::all_of(owner_.provable_.begin(), owner_.provable_.end(), [&](std::size_t c) {
            return proven.count(c) > 0 || withFaces_.count(c) > 0;
        });
        if (facial_ && onlyFaces) {
            facialTried[step] = true;
            attemptOnFaces(step);
            if (owner_.provesAll(best_)) {
                return true;
            }
        }
    }
    // Then the faces made exact on the rungs not yet tried so.
    for (std::size_t step = 0; step < steps_; ++step) {
        knowFaces();
        if (!facial_) {
            break;
        }
        if (!facialTried[step]) {
            attemptOnFaces(step);
            if (owner_.provesAll(best_)) {
                return true;
            }
        }
    }
    return false;
}

ExactRounding::Result ExactRounding::round(const std::shared_ptr<LMISolution>& answer, std::size_t rungs) const
{
    if (!answer || provable_.empty()) {
        return Result{answer, {}};
    }
    return Run(*this, answer, rungs).result();
}

} // namespace solver
