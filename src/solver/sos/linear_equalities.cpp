/*
 * Solves linear equations between parameters by substitution, one equation at a time. coefficients
 * splits a polynomial into one form per monomial, add reduces a form by the eliminations so far
 * and solves it for one parameter, and apply and complete carry the results into polynomials and
 * value maps. The shared state is eliminated_, whose right-hand sides hold no eliminated
 * parameter; reduce, apply and complete rely on this to finish in a single pass.
 */
#include "solver/sos/linear_equalities.h"

#include <ostream>

#include "math/helpers.h"
#include "math/monomial.h"
#include "math/order.h"

namespace solver {

namespace {

using math::Monomial;
typedef LinearEqualities::ParamPolynomial::Term Term;

} // namespace

math::Decimal LinearForm::evaluate(const std::map<math::Parameter, math::Decimal>& values) const
{
    math::Decimal sum = constant;
    for (const auto& term : terms) {
        const auto found = values.find(term.first);
        if (found != values.end()) {
            sum += term.second * found->second;
        }
    }
    return sum;
}

void LinearForm::add(const LinearForm& other, const math::Decimal& factor)
{
    constant += other.constant * factor;
    for (const auto& term : other.terms) {
        addTerm(term.first, term.second * factor);
    }
}

void LinearForm::addTerm(const math::Parameter& parameter, const math::Decimal& coefficient)
{
    math::Decimal& c = terms[parameter];
    c += coefficient;
    // A coefficient that cancels to 0 must go, because isConstant takes an empty map to mean that
    // no parameter is left.
    if (math::is_zero(c)) {
        terms.erase(parameter);
    }
}

std::ostream& operator<<(std::ostream& os, const LinearForm& form)
{
    for (const auto& term : form.terms) {
        os << (term.second < math::Decimal(0) ? "" : "+") << term.second << "*" << term.first;
    }
    // An empty form still prints its constant, so the output is never blank.
    if (!math::is_zero(form.constant) || form.terms.empty()) {
        os << (form.constant < math::Decimal(0) ? "" : "+") << form.constant;
    }
    return os;
}

std::vector<LinearForm> LinearEqualities::coefficients(const ParamPolynomial& polynomial)
{
    std::map<Monomial, LinearForm, math::Order<Monomial> > byMonomial{math::Order<Monomial>(math::DEG_REVLEX)};
    for (const Term& term : polynomial) {
        const math::Decimal c = term.coefficient();
        if (math::is_zero(c)) {
            continue;
        }
        // The key has coefficient 1, so terms that differ only in coefficient or parameter meet in
        // one form: a*x + b*x - 2*x gives a + b - 2.
        LinearForm& form = byMonomial[Monomial(term.terms(), math::Decimal(1))];
        if (term.hasDefaultParameter()) {
            form.constant += c;
        } else {
            form.addTerm(term.parameter(), c);
        }
    }
    std::vector<LinearForm> result;
    for (auto& entry : byMonomial) {
        // Forms whose parts cancelled out are left off, as 0 = 0 says nothing.
        if (!entry.second.terms.empty() || !math::is_zero(entry.second.constant)) {
            result.push_back(entry.second);
        }
    }
    return result;
}

bool LinearEqualities::eliminable(const math::Parameter& parameter)
{
    // A sign requirement would be lost with the parameter, and a weight
    // would drop out of the objective.
    return parameter.isNoneType() && parameter.weight() == 0.0;
}

LinearForm LinearEqualities::reduce(const LinearForm& form) const
{
    LinearForm result;
    result.constant = form.constant;
    for (const auto& term : form.terms) {
        const auto found = eliminated_.find(term.first);
        if (found == eliminated_.end()) {
            result.addTerm(term.first, term.second);
        } else {
            result.add(found->second, term.second);
        }
    }
    return result;
}

void LinearEqualities::add(const LinearForm& equality)
{
    const LinearForm form = reduce(equality);
    if (form.isConstant()) {
        inconsistent_ = inconsistent_ || !math::is_zero(form.constant);
        return;
    }
    const math::Parameter* pivot = nullptr;
    for (const auto& term : form.terms) {
        if (eliminable(term.first)) {
            pivot = &term.first;
            break;
        }
    }
    if (pivot == nullptr) {
        residual_.push_back(form);
        return;
    }
    // pivot = -(form - c * pivot) / c
    const math::Parameter p = *pivot;
    const math::Decimal c = form.terms.at(p);
    LinearForm value;
    // With 2a + 4b - 6 and pivot a, the factor -1/2 gives -a - 2b + 3, and erasing a leaves a =
    // -2b + 3.
    value.add(form, math::Decimal(-1) / c);
    value.terms.erase(p);
    // Puts the new value into the earlier right-hand sides so that none mentions p: x = a + 1
    // becomes x = -2b + 4. The factor is copied before the erase invalidates found.
    for (auto& entry : eliminated_) {
        const auto found = entry.second.terms.find(p);
        if (found != entry.second.terms.end()) {
            const math::Decimal factor = found->second;
            entry.second.terms.erase(found);
            entry.second.add(value, factor);
        }
    }
    eliminated_.emplace(p, value);
}

LinearEqualities::ParamPolynomial LinearEqualities::apply(const ParamPolynomial& polynomial) const
{
    if (eliminated_.empty()) {
        return polynomial;
    }
    std::vector<Term> terms;
    bool changed = false;
    for (const Term& term : polynomial) {
        const auto found = eliminated_.find(term.parameter());
        if (term.hasDefaultParameter() || found == eliminated_.end()) {
            terms.push_back(term);
            continue;
        }
        changed = true;
        const LinearForm& form = found->second;
        // With a = -2b + 3, the term a*x^2 becomes 3*x^2 - 2b*x^2; if the form is 0, the term
        // vanishes.
        if (!math::is_zero(form.constant)) {
            terms.emplace_back(term.monomial() * form.constant, Term::getDefaultParameter());
        }
        for (const auto& q : form.terms) {
            terms.emplace_back(term.monomial() * q.second, q.first);
        }
    }
    if (!changed) {
        return polynomial;
    }
    ParamPolynomial result(terms);
    return result;
}

void LinearEqualities::complete(std::map<math::Parameter, math::Decimal>& values) const
{
    for (const auto& entry : eliminated_) {
        // The right-hand sides name only parameters that stay, so the order of this loop does not
        // matter: no value written here is read by a later step.
        values[entry.first] = entry.second.evaluate(values);
    }
}

} // namespace solver
