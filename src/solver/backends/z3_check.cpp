// The one place that talks to Z3: exact conversions between our numbers and
// polynomials and Z3 terms, and the query of one constraint.

#include "solver/backends/z3_check.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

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

using math::Monomial;
using math::BaseTerm;

} // namespace

z3::expr toZ3(z3::context& context, const math::Decimal& value)
{
    return math::Z3Converter(context).toZ3Expr(value);
}

namespace {

// Sums and products are built as one application to all their arguments:
// chains of binary ones cost a term per step, and Z3 flattens them into
// this form anyway.
z3::expr product(const z3::expr_vector& factors)
{
    if (factors.size() == 1) {
        return factors[0];
    }
    std::vector<Z3_ast> args;
    args.reserve(factors.size());
    for (unsigned i = 0; i < factors.size(); ++i) {
        args.push_back(factors[i]);
    }
    z3::context& context = factors.ctx();
    const Z3_ast result = Z3_mk_mul(context, static_cast<unsigned>(args.size()), args.data());
    context.check_error();
    return z3::expr(context, result);
}

// Appends the factors of x^e: e copies of x.
void appendFactors(z3::context& context, const BaseTerm& term, z3::expr_vector& factors)
{
    const z3::expr symbol = context.real_const(term.symbol().name().c_str());
    for (unsigned i = 0; i < term.exponent(); ++i) {
        factors.push_back(symbol);
    }
}

} // namespace

z3::expr toZ3(z3::context& context, const BaseTerm& term)
{
    z3::expr_vector factors(context);
    appendFactors(context, term, factors);
    return product(factors);
}

z3::expr toZ3(z3::context& context, const Monomial& monomial)
{
    z3::expr_vector factors(context);
    factors.push_back(toZ3(context, monomial.coefficient()));
    for (const BaseTerm& term : monomial) {
        appendFactors(context, term, factors);
    }
    return product(factors);
}

z3::expr toZ3(z3::context& context, const math::Polynomial& polynomial)
{
    if (polynomial.isZero()) {
        return context.real_val("0");
    }
    z3::expr_vector monomials(context);
    for (const Monomial& m : polynomial) {
        monomials.push_back(toZ3(context, m));
    }
    return monomials.size() == 1 ? monomials[0] : z3::sum(monomials);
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

z3::expr premise(z3::context& context, const math::PolynomialRelation& relation)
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

// Interrupts a Z3 check that runs longer than the wall-clock limit. Z3's own
// "timeout" parameter runs a timer thread that, in the Z3 of our platform
// (4.8), now and then deadlocks with the check it should stop, so that the
// query never returns; an interrupt from a thread of our own does not. Z3
// forgets an interrupt that lands before its check has begun, so once the
// limit is reached the watchdog interrupts again and again until the check
// has returned.
class Watchdog {
public:
    Watchdog(z3::context& context, unsigned limitMs)
        : thread_([this, &context, limitMs] {
              std::unique_lock<std::mutex> lock(mutex_);
              const auto stopped = [this] { return stopped_; };
              if (wakeUp_.wait_for(lock, std::chrono::milliseconds(limitMs), stopped)) {
                  return;
              }
              fired_ = true;
              context.interrupt();
              wakeUp_.notify_all();
              while (!wakeUp_.wait_for(lock, std::chrono::milliseconds(5), stopped)) {
                  context.interrupt();
              }
          })
    {
        if (limitMs == 0) {
            // The limit is up before the check has begun: the first interrupt
            // lands there, as it may on a busy machine with any limit.
            std::unique_lock<std::mutex> lock(mutex_);
            wakeUp_.wait(lock, [this] { return fired_; });
        }
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    ~Watchdog() { stop(); }

    // Ends the watch; true when the limit was reached first.
    bool stop()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopped_ = true;
        }
        wakeUp_.notify_all();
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
    std::map<math::Symbol, math::Polynomial> values;
    std::map<math::Symbol, math::Decimal> point;
    for (const math::Symbol& symbol : symbols) {
        const z3::expr value = model.eval(context.real_const(symbol.name().c_str()), true);
        try {
            point[symbol] = converter.toDecimal(value);
        } catch (const z3::exception& e) {
            throw z3::exception(("model value of " + symbol.name() + " is " + e.msg()).c_str());
        }
        values[symbol] = math::Polynomial(point[symbol]);
    }
    math::Polynomial at(query.expression);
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

class Z3Session::Context {
public:
    Context() : context_(configured(config_)) {}

    z3::context& get() { return context_; }

private:
    static z3::config& configured(z3::config& config)
    {
        config.set("auto-config", true);
        return config;
    }

    z3::config config_;
    z3::context context_;
};

namespace {

// Asks one query in a solver of its own; `interrupted` tells whether the
// watchdog had to step in.
void ask(z3::context& context, const Z3Query& query, Z3Answer& answer, bool& interrupted)
{
    z3::solver solver(context);
    z3::params parameters(context);
    parameters.set("rlimit", query.limits.resourceLimit);
    // Ctrl-C is the user's wish to end the program, which Z3 would take as
    // no more than the end of this check.
    parameters.set("ctrl_c", false);
    solver.set(parameters);
    solver.add(violation(context, toZ3(context, query.expression), query.type, query.margin));
    for (const math::PolynomialRelation& p : query.premises) {
        solver.add(premise(context, p));
    }
    {
        Watchdog watchdog(context, query.limits.watchdogMs);
        answer.result = from_Z3(solver.check());
        interrupted = watchdog.stop();
    }
    switch (answer.result) {
    case SATResult::UNSAT:
        return;
    case SATResult::MAYBE_SAT:
        answer.failure = "no decision (" + (interrupted ? std::string("timeout") : solver.reason_unknown()) + ")";
        return;
    case SATResult::SAT:
        break;
    }
    readModel(context, solver.get_model(), query, answer);
    if (!violatesRelation(query.type, answer.error, query.margin)) {
        std::ostringstream message;
        message << "the model does not violate the constraint on recheck (value " << answer.error << ")";
        answer.failure = message.str();
    }
}

} // namespace

Z3Session::Z3Session() = default;

Z3Session::~Z3Session() = default;

Z3Answer Z3Session::check(const Z3Query& query)
{
    Z3Answer answer;
    bool interrupted = false;
    bool failed = false;
    try {
        if (!context_) {
            context_ = std::make_unique<Context>();
        }
        ask(context_->get(), query, answer, interrupted);
    } catch (const z3::exception& e) {
        answer.failure = e.msg();
        answer.point.clear();
        answer.hasError = false;
        answer.error = math::Decimal();
        failed = true;
    }
    if (interrupted || failed) {
        // An interrupt may have landed after the check had returned, and a
        // failure may have left the context in any state: the next query
        // gets a fresh one.
        context_.reset();
    }
    return answer;
}

Z3Answer checkWithZ3(const Z3Query& query)
{
    static std::mutex mutex;
    static Z3Session session;
    const std::lock_guard<std::mutex> lock(mutex);
    return session.check(query);
}

} // namespace solver
