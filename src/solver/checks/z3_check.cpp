// The one place that talks to Z3: exact conversions between our numbers and
// polynomials and Z3 terms, and the query of one constraint.

#include "solver/checks/z3_check.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <type_traits>
#include <vector>

#include <gmpxx.h>
#include <z3++.h>

#include "solver/base/cannot_run.h"
#include "solver/base/diagnostics.h"
#include "utils/exception.h"
#include "utils/out_of_memory.h"
#include "utils/write_all.h"

namespace solver {

namespace {

using math::Monomial;
using math::BaseTerm;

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

    z3::expr toZ3Expr(const math::Decimal& value) const { return toZ3Expr(value.toGMPRational()); }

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

    math::Decimal toDecimal(const z3::expr& e) const { return math::Decimal(toMPQ(e)); }

private:
    z3::context& context_;
};

z3::expr toZ3(z3::context& context, const math::Decimal& value)
{
    return Z3Converter(context).toZ3Expr(value);
}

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

namespace {

thread_local bool failingZ3Contexts = false;

// Z3 answers a configuration or context that it cannot allocate with a null
// handle, which z3::config and z3::context do not check: their next call
// into Z3 then crashes. Here it is the run's end for want of memory, as any
// allocation that fails.
template<class Handle>
Handle checked(Handle handle)
{
    if (handle == nullptr) {
        throw std::bad_alloc();
    }
    return handle;
}

Z3_context madeContext()
{
    const std::unique_ptr<std::remove_pointer_t<Z3_config>, decltype(&Z3_del_config)> config(
        checked(Z3_mk_config()), &Z3_del_config);
    Z3_set_param_value(config.get(), "auto-config", "true");
    Z3_context context = Z3_mk_context_rc(config.get());
    if (failingZ3Contexts && context != nullptr) {
        Z3_del_context(context);
        context = nullptr;
    }
    return checked(context);
}

} // namespace

// The context is made through Z3's C interface, where a null handle can be
// seen, and handed to the C++ interface only once it is known to exist.
class Z3Session::Context {
public:
    Context() : owned_(madeContext(), &Z3_del_context), wrapped_(owned_.get()) {}

    z3::context& get() { return wrapped_(); }

private:
    // Outlives the wrapper, which does not own it.
    std::unique_ptr<std::remove_pointer_t<Z3_context>, decltype(&Z3_del_context)> owned_;
    z3::scoped_context wrapped_;
};

FailingZ3Contexts::FailingZ3Contexts()
{
    failingZ3Contexts = true;
}

FailingZ3Contexts::~FailingZ3Contexts()
{
    failingZ3Contexts = false;
}

namespace {

// Z3's count of steps in the solver's context so far. Z3 reports it as a
// 32-bit number that wraps; differences are right as long as one check
// takes fewer than 2^32 steps, far above any limit we set.
unsigned stepsSoFar(const z3::solver& solver)
{
    const z3::stats statistics = solver.statistics();
    for (unsigned i = 0; i < statistics.size(); ++i) {
        if (statistics.key(i) == "rlimit count" && statistics.is_uint(i)) {
            return statistics.uint_value(i);
        }
    }
    throw z3::exception("Z3 reports no count of its steps");
}

// The symbols whose model values make the counterexample point, in the
// order the checking process reports them.
std::set<math::Symbol> pointSymbols(const Z3Query& query)
{
    std::set<math::Symbol> symbols(query.coordinates);
    query.expression.symbols(symbols);
    return symbols;
}

// A text for one line of the report, never empty: the parent makes an
// answer's failure of it, and a failure must say something.
std::string oneLine(std::string text, const char* whenEmpty)
{
    if (text.empty()) {
        return whenEmpty;
    }
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// Whether Z3 says that it ran out of memory, in the message of its
// exception or as its reason for an "unknown": an allocation failed inside
// it, which it reports instead of passing it on.
bool saysOutOfMemory(const std::string& text)
{
    return text.find("out of memory") != std::string::npos || text.find("memout") != std::string::npos;
}

// What a check is called in the message of one that could not run.
const char* const Z3_CHECK = "a Z3 check";

void* doNothing(void*)
{
    return nullptr;
}

// Whether a thread can be started now, as far as the limit of threads goes
// (ulimit -u counts them with the processes): only EAGAIN says no. Asked
// after roomForAThread, since want of memory for a stack gives EAGAIN too.
bool threadCanStart()
{
    pthread_t thread;
    const int error = ::pthread_create(&thread, nullptr, doNothing, nullptr);
    if (error == 0) {
        ::pthread_join(thread, nullptr);
    }
    return error != EAGAIN;
}

// The exit status of a check's process that was refused a thread: not 0,
// a check's normal end, nor 1, bindToParent's, nor
// utils::WORKER_OUT_OF_MEMORY_STATUS.
const int THREAD_REFUSED_STATUS = 4;

// In a check's process, where Z3 failed without saying why: a thread that
// Z3 could not start is the likely cause, and Z3 does not tell it from an
// error of its own. When no thread can start now, the process ends as one
// that ran out of memory or as one refused a thread, whichever keeps it
// from starting one, so that the parent reports the cause instead of an
// answer without a reason.
void endIfNoThreadCanStart()
{
    if (!roomForAThread()) {
        utils::endOutOfMemory();
    }
    if (!threadCanStart()) {
        ::_exit(THREAD_REFUSED_STATUS);
    }
}

// The check itself, in the process forked for it. Its report is one item a
// line: "steps N", then "unsat", "unknown REASON" or "sat" followed by one
// "value P/Q" line per symbol of pointSymbols, or, where Z3 failed,
// "failure sat TEXT" (after a satisfiable check) or "failure unknown TEXT".
// A model value that is no rational number (an algebraic number such as the
// cube root of 2) is such a failure. Memory that runs out, whatever Z3 makes
// of it, raises std::bad_alloc; a thread that Z3 was refused ends the
// process (see endIfNoThreadCanStart).
std::string checkInChild(z3::context& context, const Z3Query& query, unsigned resourceLimit)
{
    std::ostringstream report;
    unsigned spent = 0;
    SATResult result = SATResult::MAYBE_SAT;
    z3::solver solver(context);
    try {
        z3::params parameters(context);
        parameters.set("rlimit", resourceLimit);
        solver.set(parameters);
        solver.add(violation(context, toZ3(context, query.expression), query.type, query.margin));
        for (const math::PolynomialRelation& p : query.premises) {
            solver.add(premise(context, p));
        }
        const unsigned before = stepsSoFar(solver);
        result = from_Z3(solver.check());
        spent = stepsSoFar(solver) - before;
        report << "steps " << spent << "\n";
        switch (result) {
        case SATResult::UNSAT:
            report << "unsat\n";
            return report.str();
        case SATResult::MAYBE_SAT: {
            const std::string reason = solver.reason_unknown();
            if (saysOutOfMemory(reason)) {
                throw std::bad_alloc();
            }
            if (reason.empty()) {
                endIfNoThreadCanStart();
            }
            report << "unknown " << oneLine(reason, "Z3 gave no reason") << "\n";
            return report.str();
        }
        case SATResult::SAT:
            break;
        }
        // Completed, so that a variable the model leaves open gets a value
        // too.
        const z3::model model = solver.get_model();
        const Z3Converter converter(context);
        std::ostringstream values;
        for (const math::Symbol& symbol : pointSymbols(query)) {
            const z3::expr value = model.eval(context.real_const(symbol.name().c_str()), true);
            try {
                values << "value " << converter.toMPQ(value).get_str() << "\n";
            } catch (const z3::exception& e) {
                throw z3::exception(("model value of " + symbol.name() + " is " + e.msg()).c_str());
            }
        }
        report << "sat\n" << values.str();
    } catch (const z3::exception& e) {
        if (saysOutOfMemory(e.msg())) {
            throw std::bad_alloc();
        }
        report.str("");
        report << "steps " << spent << "\n"
               << "failure " << (result == SATResult::SAT ? "sat " : "unknown ")
               << oneLine(e.msg(), "Z3 failed without a message") << "\n";
    }
    return report.str();
}

// Reads the report of checkInChild into the answer, with the expression's
// exact value at the model's point; false when the report is cut short.
bool readReport(const std::string& text, const Z3Query& query, Z3Answer& answer, unsigned& steps)
{
    std::istringstream report(text);
    std::string word;
    if (!(report >> word) || word != "steps" || !(report >> steps) || !(report >> word)) {
        return false;
    }
    std::string rest;
    if (word == "unsat") {
        answer.result = SATResult::UNSAT;
        return true;
    }
    if (word == "unknown") {
        if (!std::getline(report >> std::ws, rest)) {
            return false;
        }
        answer.result = SATResult::MAYBE_SAT;
        answer.failure = "no decision (" + rest + ")";
        return true;
    }
    if (word == "failure") {
        if (!(report >> word) || !std::getline(report >> std::ws, rest)) {
            return false;
        }
        answer.result = word == "sat" ? SATResult::SAT : SATResult::MAYBE_SAT;
        answer.failure = rest;
        return true;
    }
    if (word != "sat") {
        return false;
    }
    std::map<math::Symbol, math::Polynomial> values;
    for (const math::Symbol& symbol : pointSymbols(query)) {
        std::string value;
        if (!(report >> word >> value) || word != "value") {
            return false;
        }
        mpq_class number;
        if (number.set_str(value, 10) != 0) {
            return false;
        }
        number.canonicalize();
        answer.point[symbol] = math::Decimal(number);
        values[symbol] = math::Polynomial(answer.point[symbol]);
    }
    math::Polynomial at(query.expression);
    at.substituteSymbol(values);
    if (!at.isConstant()) {
        throw utils::InternalError("could not evaluate expression");
    }
    answer.result = SATResult::SAT;
    answer.error = at.coefficient();
    answer.hasError = true;
    if (!violatesRelation(query.type, answer.error, query.margin)) {
        std::ostringstream message;
        message << "the model does not violate the constraint on recheck (value " << answer.error << ")";
        answer.failure = message.str();
    }
    return true;
}

// Seconds of CPU time a check's process may use beyond the watchdog's
// limit. A check computes on one thread (Z3's other one only keeps time),
// so its CPU time does not run ahead of the watchdog's clock: this limit
// acts only when nothing watches.
const rlim_t CHECK_CPU_MARGIN_S = 2;

// Run first in a check's process, before anything else. The process ends
// when its parent does, for whatever reason, SIGKILL included: otherwise
// it would go on at full speed with nobody to stop it or read its answer.
// (The signal follows the thread that forked, which is the one that waits
// for the check.) A parent that died before the signal was set is no
// longer the parent. The process also holds its own limit of CPU time, a
// little above the watchdog's, so that it ends even when its parent lives
// on but cannot watch (stopped, say): soft and hard limit alike, so that
// the kernel kills it outright. And memory that runs out in it ends it
// with a status of its own, without a word: the parent reports it.
void bindToParent(pid_t parent, unsigned watchdogMs)
{
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) {
        ::_exit(1);
    }
    struct rlimit limit;
    if (::getrlimit(RLIMIT_CPU, &limit) != 0) {
        ::_exit(1);
    }
    const rlim_t seconds = watchdogMs / 1000 + 1 + CHECK_CPU_MARGIN_S;
    limit.rlim_cur = std::min(limit.rlim_cur, seconds);
    limit.rlim_max = std::min(limit.rlim_max, seconds);
    if (::setrlimit(RLIMIT_CPU, &limit) != 0) {
        ::_exit(1);
    }
    utils::leaveOutOfMemoryToParent();
}

// The check's process from its start to its end. It writes its report on
// `channel` and ends with _exit: no exit handler runs, and no buffer that
// is a copy of the parent's is written.
[[noreturn]] void runCheck(int channel, pid_t parent, z3::context& context, const Z3Query& query,
                           unsigned resourceLimit, unsigned watchdogMs)
{
    bindToParent(parent, watchdogMs);
    std::string report;
    try {
        report = checkInChild(context, query, resourceLimit);
    } catch (const std::bad_alloc&) {
        utils::endOutOfMemory();
    } catch (const z3::exception& e) {
        if (saysOutOfMemory(e.msg())) {
            utils::endOutOfMemory();
        }
        // Cut short: the parent takes it for no answer.
    } catch (...) {
        // The same, unless a thread was refused: std::thread raises
        // std::system_error then.
        endIfNoThreadCanStart();
    }
    // A report cut short reads as no answer.
    static_cast<void>(utils::writeAll(channel, report.data(), report.size()));
    ::_exit(0);
}

// A check's process as its parent holds it: killed and reaped unless it was
// reaped already, so that no way out of the wait (the watchdog, a failed
// read, an exception) leaves it running or unreaped.
class CheckProcess {
public:
    explicit CheckProcess(pid_t pid) : pid_(pid) {}
    CheckProcess(const CheckProcess&) = delete;
    CheckProcess& operator=(const CheckProcess&) = delete;

    ~CheckProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            static_cast<void>(reap());
        }
    }

    // Waits for the process to end; its status as waitpid gives it, or -1
    // (which is no normal end) when there is none to get.
    int reap()
    {
        int status = -1;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_;
};

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { ::close(fd_); }

    int get() const { return fd_; }

private:
    int fd_;
};

// A thread's flag (in field 9 of its stat) that it has begun to exit: it
// runs no more of the program's code and holds none of its locks, though
// /proc lists it for a moment after pthread_join has returned for it.
const unsigned long EXITING_FLAG = 0x4;

// How many threads this process runs, as /proc tells, leaving out those
// that are exiting; 0 when /proc does not tell.
unsigned runningThreads()
{
    struct Closing {
        void operator()(DIR* directory) const { ::closedir(directory); }
    };
    // Closed however the count ends: reading a thread's file may throw.
    const std::unique_ptr<DIR, Closing> tasks(::opendir("/proc/self/task"));
    if (!tasks) {
        return 0;
    }
    unsigned count = 0;
    while (const dirent* entry = ::readdir(tasks.get())) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream file(std::string("/proc/self/task/") + entry->d_name + "/stat");
        std::string stat;
        if (!std::getline(file, stat)) {
            // Gone since it was listed.
            continue;
        }
        // The command name in parentheses may hold anything; the flags
        // follow the state and five numbers.
        std::istringstream fields(stat.substr(stat.rfind(')') + 1));
        std::string field;
        unsigned long flags = 0;
        for (int i = 0; i < 6 && fields >> field; ++i) {
        }
        if (!(fields >> flags) || (flags & EXITING_FLAG) == 0) {
            ++count;
        }
    }
    return count;
}

// Runs checkInChild in a process of its own and returns its report; empty
// when the process did not report within `watchdogMs` (then it is killed,
// and `timedOut` is set) or ended without a whole report. Memory that ran
// out in it raises utils::WorkerOutOfMemory here, a std::bad_alloc as in
// the parent, which names the check; a process, pipe or thread that the
// system refuses raises CannotRun. Z3 does not heed its resource limit or
// an interrupt everywhere: in the algebra of its nonlinear arithmetic a
// check on large coefficients ran for hours past both. Only a process can
// be stopped for sure, and what it allocated goes with it.
// What makes the fork safe: the child uses only the Z3 context, which the
// parent leaves alone while the child runs and in which Z3 has no thread
// of its own (the parent never checks itself); it calls nothing that needs
// another of the parent's threads (no BLAS, no SDP library), of which there
// are none at this point anyway (OpenBLAS is held to one thread, see
// sdp_solver.cpp, and the SDP library's threads live within a solve), and
// the fork is refused while /proc shows one, so that a library that comes
// to leave a thread running fails loudly instead of deadlocking a check now
// and then; the C library leaves its allocator usable in the child; and
// the child ends with _exit.
std::string checkInProcess(z3::context& context, const Z3Query& query, unsigned resourceLimit,
                           unsigned watchdogMs, bool& timedOut)
{
    const unsigned threads = runningThreads();
    if (threads > 1) {
        throw utils::InternalError("refusing to fork a Z3 check while the process runs " + std::to_string(threads) +
                                   " threads");
    }
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        throw CannotRun(Z3_CHECK, errno, "processes");
    }
    std::cout.flush();
    diagnostics::flush();
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(channel[0]);
        ::close(channel[1]);
        if (error == ENOMEM) {
            throw std::bad_alloc();
        }
        throw CannotRun(Z3_CHECK, error, "processes");
    }
    if (child == 0) {
        ::close(channel[0]);
        runCheck(channel[1], parent, context, query, resourceLimit, watchdogMs);
    }
    ::close(channel[1]);
    CheckProcess process(child);
    const Descriptor reading(channel[0]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(watchdogMs);
    std::string report;
    timedOut = false;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            // Killed and reaped on the way out.
            return std::string();
        }
        pollfd watched{reading.get(), POLLIN, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "could not read the check's answer");
        }
        if (ready <= 0) {
            continue;
        }
        const ssize_t got = ::read(reading.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw std::system_error(errno, std::generic_category(), "could not read the check's answer");
        }
        if (got == 0) {
            break;
        }
        report.append(buffer, static_cast<std::size_t>(got));
    }
    // The end of its output is the end of the process: nothing else holds
    // the pipe, so this wait is short.
    const int status = process.reap();
    if (WIFEXITED(status) && WEXITSTATUS(status) == utils::WORKER_OUT_OF_MEMORY_STATUS) {
        throw utils::WorkerOutOfMemory(Z3_CHECK_OUT_OF_MEMORY);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == THREAD_REFUSED_STATUS) {
        throw CannotRun(Z3_CHECK, EAGAIN, "threads");
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::string();
    }
    return report;
}

} // namespace

const char* const Z3_CHECK_OUT_OF_MEMORY =
    "Out of memory: a Z3 check's process could not allocate the memory it needed";

Z3Session::Z3Session(unsigned long long budget) : budget_(budget), remaining_(budget) {}

Z3Session::~Z3Session() = default;

Z3Answer Z3Session::check(const Z3Query& query)
{
    Z3Answer answer;
    if (remaining_ == 0) {
        answer.failure = "no decision (the run's budget of Z3 steps is spent)";
        answer.notAsked = true;
        return answer;
    }
    unsigned limit =
        static_cast<unsigned>(std::min<unsigned long long>(remaining_, std::numeric_limits<unsigned>::max()));
    // A query limit of 0 is none.
    if (query.limits.resourceLimit != 0) {
        limit = std::min(limit, query.limits.resourceLimit);
    }
    bool timedOut = false;
    bool counted = false;
    unsigned steps = 0;
    try {
        if (!context_) {
            context_ = std::make_unique<Context>();
        }
        const std::string report = checkInProcess(context_->get(), query, limit, query.limits.watchdogMs, timedOut);
        if (timedOut) {
            answer.failure = "no decision (timeout)";
        } else if (!readReport(report, query, answer, steps)) {
            answer = Z3Answer();
            answer.failure = "no decision (the check ended without an answer)";
        } else {
            counted = true;
        }
    } catch (const z3::exception& e) {
        if (saysOutOfMemory(e.msg())) {
            throw std::bad_alloc();
        }
        answer = Z3Answer();
        answer.failure = oneLine(e.msg(), "Z3 failed without a message");
        // The context may be in any state: the next query gets a fresh one.
        context_.reset();
    } catch (const std::system_error& e) {
        answer = Z3Answer();
        answer.failure = std::string("no decision (") + e.what() + ")";
    }
    // A check that was stopped, or ended without saying what it spent, is
    // charged its whole limit: a run of checks that never finish is bounded
    // by the budget too.
    const unsigned long long charged = counted ? steps : limit;
    remaining_ = charged < remaining_ ? remaining_ - charged : 0;
    answer.spentBudget = remaining_ == 0;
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
