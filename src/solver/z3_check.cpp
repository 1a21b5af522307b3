// The one place that talks to Z3: exact conversions between our numbers and
// polynomials and Z3 terms, and the query of one constraint.

#include "solver/z3_check.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gmpxx.h>
#include <z3++.h>

#include "utils/exception.h"

namespace math {

// Exact numbers to Z3 numerals and back. Numbers cross as "p/q" text: Z3
// reads that exactly, whereas sums and quotients of numerals depend on its
// simplifier to become numerals again, which it does not do for every size.
class Z3Converter {
public:
    explicit Z3Converter(z3::context& context) : context_(context) {}

    z3::expr toZ3Expr(const mpz_class& value) const { return context_.real_val(value.get_str().c_str()); }

    z3::expr toZ3Expr(mpq_class value) const
    {
        value.canonicalize();
        return context_.real_val(value.get_str().c_str());
    }

    z3::expr toZ3Expr(const Decimal& value) const { return toZ3Expr(value.toGMPRational()); }

    // A model value that is not a rational numeral (an algebraic number such
    // as a root of x^3 = 2) has no exact value here: that raises.
    mpq_class toMPQ(const z3::expr& e) const
    {
        z3::expr value = e.is_numeral() ? e : e.simplify();
        std::string text;
        if (!value.is_numeral(text)) {
            std::ostringstream message;
            message << "not a rational number: " << e;
            throw z3::exception(message.str().c_str());
        }
        try {
            mpq_class result(text, 10);
            result.canonicalize();
            return result;
        } catch (const std::invalid_argument&) {
            throw z3::exception(("not a rational number: " + text).c_str());
        }
    }

    Decimal toDecimal(const z3::expr& e) const { return Decimal(toMPQ(e)); }

private:
    z3::context& context_;
};

} // namespace math

namespace solver {

namespace {

typedef math::TMonomial<math::Symbol, math::Decimal> Monomial;
typedef math::TBaseTerm<math::Symbol, math::Decimal> BaseTerm;

} // namespace

z3::expr toZ3(z3::context& context, const math::Decimal& value)
{
    return math::Z3Converter(context).toZ3Expr(value);
}

z3::expr toZ3(z3::context& context, const BaseTerm& term)
{
    const z3::expr symbol = context.real_const(term.symbol().name().c_str());
    z3::expr result = symbol;
    for (unsigned i = 1; i < term.exponent(); ++i) {
        result = result * symbol;
    }
    return result;
}

z3::expr toZ3(z3::context& context, const Monomial& monomial)
{
    z3::expr result = toZ3(context, monomial.coefficient());
    for (const BaseTerm& term : monomial) {
        result = result * toZ3(context, term);
    }
    return result;
}

z3::expr toZ3(z3::context& context, const Z3Polynomial& polynomial)
{
    if (polynomial.isZero()) {
        return context.real_val("0");
    }
    z3::expr result = toZ3(context, polynomial.monomials().front());
    for (auto m = polynomial.begin() + 1; m != polynomial.end(); ++m) {
        result = result + toZ3(context, *m);
    }
    return result;
}

SATResult from_Z3(z3::check_result result)
{
    switch (result) {
    case z3::sat:
        return SATResult::SAT;
    case z3::unknown:
        return SATResult::MAYBE_SAT;
    case z3::unsat:
        return SATResult::UNSAT;
    }
    throw utils::InternalError("missing case in switch");
}

namespace {

// The negation of `e type 0` with the margin, as violatesRelation reads it.
z3::expr violation(z3::context& context, const z3::expr& e, math::RelationType type, const math::Decimal& margin)
{
    switch (type) {
    case math::RelationType::GE:
        return e < toZ3(context, margin);
    case math::RelationType::GT:
        return e <= toZ3(context, margin);
    case math::RelationType::EQ:
        return e != context.real_val("0");
    }
    throw utils::InternalError("unhandled case");
}

z3::expr premise(z3::context& context, const Z3Premise& relation)
{
    const z3::expr e = toZ3(context, relation.expression() + relation.gap());
    const z3::expr zero = context.real_val("0");
    switch (relation.type()) {
    case math::RelationType::GE:
        return e >= zero;
    case math::RelationType::GT:
        return e > zero;
    case math::RelationType::EQ:
        return e == zero;
    }
    throw utils::InternalError("unhandled case");
}

// Interrupts a Z3 check that runs longer than its time limit. Z3's own
// "timeout" parameter runs a timer thread that, in the Z3 of our platform
// (4.8), now and then deadlocks with the check it should stop, so that the
// query never returns; an interrupt from a thread of our own does not.
class Watchdog {
public:
    Watchdog(z3::context& context, unsigned timeLimitMs)
        : thread_([this, &context, timeLimitMs] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!wakeUp_.wait_for(lock, std::chrono::milliseconds(timeLimitMs), [this] { return stopped_; })) {
                  fired_ = true;
                  context.interrupt();
              }
          })
    {
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    ~Watchdog() { stop(); }

    // Ends the watch; true when the time limit was reached first.
    bool stop()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopped_ = true;
        }
        wakeUp_.notify_one();
        if (thread_.joinable()) {
            thread_.join();
        }
        return fired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable wakeUp_;
    bool stopped_ = false;
    bool fired_ = false;
    // Last: the thread starts once everything it uses exists.
    std::thread thread_;
};

// Reads the counterexample point from the model, completed so that a
// variable the model leaves open gets a value too, and the expression's
// exact value there.
void readModel(z3::context& context, const z3::model& model, const Z3Query& query, Z3Answer& answer)
{
    std::set<math::Symbol> symbols(query.coordinates);
    query.expression.symbols(symbols);
    const math::Z3Converter converter(context);
    std::map<math::Symbol, Z3Polynomial> values;
    std::map<math::Symbol, math::Decimal> point;
    for (const math::Symbol& symbol : symbols) {
        const z3::expr value = model.eval(context.real_const(symbol.name().c_str()), true);
        try {
            point[symbol] = converter.toDecimal(value);
        } catch (const z3::exception& e) {
            throw z3::exception(("model value of " + symbol.name() + " is " + e.msg()).c_str());
        }
        values[symbol] = Z3Polynomial(point[symbol]);
    }
    Z3Polynomial at(query.expression);
    at.substituteSymbol(values);
    if (!at.isConstant()) {
        throw utils::InternalError("could not evaluate expression");
    }
    answer.point = point;
    answer.error = at.coefficient();
    answer.hasError = true;
}

} // namespace

bool violatesRelation(math::RelationType type, const math::Decimal& value, const math::Decimal& margin)
{
    switch (type) {
    case math::RelationType::GE:
        return value < margin;
    case math::RelationType::GT:
        return value <= margin;
    case math::RelationType::EQ:
        return value != math::getZero<math::Decimal>();
    }
    throw utils::InternalError("unhandled case");
}

Z3Answer checkWithZ3(const Z3Query& query)
{
    Z3Answer answer;
    try {
        z3::config config;
        config.set("auto-config", true);
        z3::context context(config);
        z3::solver solver(context);
        solver.add(violation(context, toZ3(context, query.expression), query.type, query.margin));
        for (const Z3Premise& p : query.premises) {
            solver.add(premise(context, p));
        }
        Watchdog watchdog(context, query.timeLimitMs);
        answer.result = from_Z3(solver.check());
        const bool timedOut = watchdog.stop();
        switch (answer.result) {
        case SATResult::UNSAT:
            return answer;
        case SATResult::MAYBE_SAT:
            answer.failure = "no decision (" + (timedOut ? std::string("timeout") : solver.reason_unknown()) + ")";
            return answer;
        case SATResult::SAT:
            break;
        }
        readModel(context, solver.get_model(), query, answer);
        if (!violatesRelation(query.type, answer.error, query.margin)) {
            std::ostringstream message;
            message << "the model does not violate the constraint on recheck (value " << answer.error << ")";
            answer.failure = message.str();
        }
    } catch (const z3::exception& e) {
        answer.failure = e.msg();
        answer.point.clear();
        answer.hasError = false;
        answer.error = math::Decimal();
    }
    return answer;
}

} // namespace solver
