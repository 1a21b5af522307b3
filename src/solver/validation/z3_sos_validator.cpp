#include "solver/validation/z3_sos_validator.h"

#include <iostream>
#include <utility>

#include "solver/base/settings.h"

namespace solver {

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
    // The constraint as it must hold: its gap only gave the floating-point
    // solver room, and strictness lives in the relation or the expression.
    const math::Polynomial q = solution.insertInto(constraint.expression());
    const math::Decimal margin(constraint.isHard() ? hardMargin_ : softMargin_);
    if (settleConstant(system, constraint, q, margin, out)) {
        return;
    }
    Z3Query query{q, constraint.type(), constraint.premises(), margin, {}, limits_};
    constraint.symbols(query.coordinates);
    const Z3Answer answer = session_ ? session_->check(query) : checkWithZ3(query);
    if (!answer.failure.empty() && !answer.notAsked) {
        std::cerr << "[ EE ] Z3Validator: " << answer.failure << std::endl;
    }
    if (answer.spentBudget) {
        // Said once: the constraints that are not asked about get no line
        // of their own.
        std::cerr << "[ WW ] Z3Validator: the run's budget of "
                  << (session_ ? session_->budget() : Z3_RUN_RESOURCE_BUDGET)
                  << " Z3 steps is spent; every constraint left to check counts as undecided" << std::endl;
    }
    if (answer.result == SATResult::UNSAT) {
        return;
    }
    auto finding = std::make_shared<SOSCounterExample>(shared_from_this(), answer.result, system, constraint);
    for (const auto& coordinate : answer.point) {
        finding->value(coordinate.first, coordinate.second);
    }
    if (answer.hasError) {
        finding->error(answer.error);
    }
    if (reportIssues_ && answer.failure.empty()) {
        std::cerr << "[ II ] Z3Validator: found violated constraint\n"
                  << "\tconstraint: " << constraint << "\n"
                  << "\tcandiate solution: " << q << "\n"
                  << "\tcounterexample point: ";
        const char* separator = "";
        for (const auto& coordinate : answer.point) {
            std::cerr << separator << coordinate.first << "=" << coordinate.second;
            separator = ", ";
        }
        std::cerr << "\n\terror: " << answer.error << " ~= " << answer.error.toDouble() << "\n" << std::endl;
    }
    out.push_back(finding);
}

} // namespace solver
