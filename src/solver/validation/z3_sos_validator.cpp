/*
 * Checks each constraint of a polynomial system against a solution and records a finding for each
 * one not shown to hold. The solution is first inserted into the constraint's expression. A cheap
 * stage then handles constant cases and samples for a point that breaks the relation, and only a
 * constraint it leaves open goes to Z3. Both stages use the same margin and pass their result as a
 * Z3Answer to one reporting method, which builds the finding and appends it to the caller's list.
 */
#include "solver/validation/z3_sos_validator.h"

#include <set>
#include <utility>

#include "solver/base/diagnostics.h"
#include "solver/base/settings.h"
#include "solver/validation/violation_search.h"

namespace solver {

// The settings are read once, here, so later changes to them don't reach an existing validator.
// The session may be null; decide then calls checkWithZ3 directly.
Z3SOSValidator::Z3SOSValidator(Z3Limits limits, std::shared_ptr<Z3Session> session)
    : reportIssues_(boolSetting("Z3Validator", "ReportIssues")),
      hardMargin_(finiteSetting("Z3Validator", "HardMargin")),
      softMargin_(finiteSetting("Z3Validator", "SoftMargin")),
      limits_(limits),
      session_(std::move(session))
{
}

Z3SOSValidator::~Z3SOSValidator() = default;

const std::string& Z3SOSValidator::name() const
{
    static const std::string text("Z3 Validator");
    return text;
}

void Z3SOSValidator::validate(const optimization::ConstraintSystem<>& system,
                              const optimization::BaseConstraint<>& constraint, const SOSSolution& solution,
                              std::vector<std::shared_ptr<SOSCounterExample>>& out) const
{
    if (!settle(system, constraint, solution, out)) {
        decide(system, constraint, solution, out);
    }
}

math::Decimal Z3SOSValidator::margin(const optimization::BaseConstraint<>& constraint) const
{
    // In the violation search an inequality scores as broken when its value is below the margin:
    // with a margin of 0.01, 0.004 scores as a violation and 0.02 does not.
    return math::Decimal(constraint.isHard() ? hardMargin_ : softMargin_);
}

bool Z3SOSValidator::settle(const optimization::ConstraintSystem<>& system,
                            const optimization::BaseConstraint<>& constraint, const SOSSolution& solution,
                            std::vector<std::shared_ptr<SOSCounterExample>>& out) const
{
    // The constraint as it must hold: its gap only gave the floating-point
    // solver room, and strictness lives in the relation or the expression.
    const math::Polynomial q = solution.insertInto(constraint.expression());
    const math::Decimal m = margin(constraint);
    if (settleConstant(system, constraint, q, m, out)) {
        return true;
    }
    // A constraint that the rounded answer visibly breaks needs no SMT
    // search, which may run to its limits before it finds the point where a
    // few evaluations do.
    std::set<math::Symbol> coordinates;
    // Taken from the constraint, not from q, because inserting the solution can cancel terms: a
    // symbol that drops out still gets a coordinate, 0, in the point.
    constraint.symbols(coordinates);
    Violation violation;
    // False is no proof that the constraint holds, only that sampling confirmed no violation, so
    // validate must go on to decide.
    if (!findViolation(q, constraint.type(), constraint.premises(), m, coordinates, violation)) {
        return false;
    }
    Z3Answer answer;
    answer.result = SATResult::SAT;
    answer.point = std::move(violation.point);
    answer.error = violation.value;
    answer.hasError = true;
    report(system, constraint, q, answer, "Violation search", out);
    return true;
}

void Z3SOSValidator::decide(const optimization::ConstraintSystem<>& system,
                            const optimization::BaseConstraint<>& constraint, const SOSSolution& solution,
                            std::vector<std::shared_ptr<SOSCounterExample>>& out) const
{
    const math::Polynomial q = solution.insertInto(constraint.expression());
    Z3Query query{q, constraint.type(), constraint.premises(), margin(constraint), {}, limits_};
    constraint.symbols(query.coordinates);
    const Z3Answer answer = session_ ? session_->check(query) : checkWithZ3(query);
    // An answer for a query that was not asked is not logged here, though it still goes on to
    // report unless its result is UNSAT.
    if (!answer.failure.empty() && !answer.notAsked) {
        diagnostics::error() << "Z3Validator: " << answer.failure;
    }
    if (answer.spentBudget) {
        // Said once: the constraints that are not asked about get no line
        // of their own.
        diagnostics::warning() << "Z3Validator: the run's budget of "
                               << (session_ ? session_->budget() : Z3_RUN_RESOURCE_BUDGET)
                               << " Z3 steps is spent; every constraint left to check counts as undecided";
    }
    // UNSAT means no violating point exists, so nothing is appended. Any other result becomes a
    // finding that carries that result.
    if (answer.result == SATResult::UNSAT) {
        return;
    }
    report(system, constraint, q, answer, "Z3Validator", out);
}

void Z3SOSValidator::report(const optimization::ConstraintSystem<>& system,
                            const optimization::BaseConstraint<>& constraint, const math::Polynomial& q,
                            const Z3Answer& answer, const char* finder,
                            std::vector<std::shared_ptr<SOSCounterExample>>& out) const
{
    // shared_from_this needs this validator to be owned by a shared_ptr already.
    auto finding = std::make_shared<SOSCounterExample>(shared_from_this(), answer.result, system, constraint);
    for (const auto& coordinate : answer.point) {
        finding->value(coordinate.first, coordinate.second);
    }
    if (answer.hasError) {
        finding->error(answer.error);
    }
    // Only the printed text depends on the setting and on an empty failure; the finding is
    // appended either way.
    if (reportIssues_ && answer.failure.empty()) {
        DiagnosticLine line = diagnostics::info();
        line << finder << ": found violated constraint\n"
             << "\tconstraint: " << constraint << "\n"
             << "\tcandiate solution: " << q << "\n"
             << "\tcounterexample point: ";
        const char* separator = "";
        for (const auto& coordinate : answer.point) {
            line << separator << coordinate.first << "=" << coordinate.second;
            separator = ", ";
        }
        line << "\n\terror: " << answer.error << " ~= " << answer.error.toDouble() << "\n";
    }
    out.push_back(finding);
}

} // namespace solver
