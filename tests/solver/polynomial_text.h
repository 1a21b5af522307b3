#ifndef KORVANTH_TESTS_SOLVER_POLYNOMIAL_TEXT_H
#define KORVANTH_TESTS_SOLVER_POLYNOMIAL_TEXT_H

#include <cctype>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "math/decimal.h"
#include "math/lin_expr.h"
#include "math/lin_mat_term.h"
#include "math/matrix.h"
#include "math/monomial.h"
#include "math/param_polynomial.h"
#include "math/parameter.h"
#include "math/symbol.h"

namespace polynomial_text {

using math::Monomial;
using math::ParamMonomial;
using math::ParamPolynomial;

inline math::Symbol symbol(const std::string& name)
{
    return math::Symbol(name, false, math::SymbolType::STATE);
}

// Reads a sum of products such as "x^4 - 3*x^2*y^2 + a*x + 1/2". Factors
// are integers, fractions p/q, and names with an optional exponent; a name
// of one of the given parameters makes the term carry that parameter, any
// other name is a state symbol. Meant for test inputs only.
inline ParamPolynomial poly(const std::string& text, const std::vector<math::Parameter>& parameters = {})
{
    std::vector<ParamMonomial> terms;
    std::size_t at = 0;
    auto skip = [&]() {
        while (at < text.size() && text[at] == ' ') {
            ++at;
        }
    };
    auto number = [&]() {
        std::size_t start = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            ++at;
        }
        return std::stol(text.substr(start, at - start));
    };
    skip();
    while (at < text.size()) {
        bool negative = false;
        if (text[at] == '+' || text[at] == '-') {
            negative = text[at] == '-';
            ++at;
            skip();
        }
        math::Decimal coefficient(negative ? -1 : 1);
        math::Parameter parameter = ParamMonomial::getDefaultParameter();
        Monomial::Terms powers;
        for (;;) {
            skip();
            if (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
                math::Decimal value(static_cast<int>(number()));
                if (at < text.size() && text[at] == '/') {
                    ++at;
                    value = value / math::Decimal(static_cast<int>(number()));
                }
                coefficient = coefficient * value;
            } else if (at < text.size() && std::isalpha(static_cast<unsigned char>(text[at]))) {
                std::size_t start = at;
                while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_')) {
                    ++at;
                }
                const std::string name = text.substr(start, at - start);
                unsigned exponent = 1;
                if (at < text.size() && text[at] == '^') {
                    ++at;
                    exponent = static_cast<unsigned>(number());
                }
                bool isParameter = false;
                for (const math::Parameter& p : parameters) {
                    if (p.name() == name) {
                        parameter = p;
                        isParameter = true;
                    }
                }
                if (!isParameter) {
                    powers.emplace_back(symbol(name), exponent);
                }
            } else {
                throw std::invalid_argument("bad polynomial text: " + text);
            }
            skip();
            if (at < text.size() && text[at] == '*') {
                ++at;
                continue;
            }
            break;
        }
        terms.emplace_back(Monomial(powers, coefficient), parameter);
    }
    return ParamPolynomial(terms);
}

// The first monomial of a polynomial text, coefficient included.
inline Monomial mono(const std::string& text)
{
    return poly(text).monomials().front().monomial();
}

inline std::vector<Monomial> basis(const std::vector<std::string>& texts)
{
    std::vector<Monomial> result;
    for (const std::string& t : texts) {
        result.push_back(mono(t));
    }
    return result;
}

// The non-zero entries of a matrix as "(i,j)=v" joined by blanks, row by
// row.
inline std::string entries(const math::Matrix& m)
{
    std::ostringstream out;
    for (unsigned i = 0; i < m.rows(); ++i) {
        for (unsigned j = 0; j < m.columns(); ++j) {
            if (!math::is_zero<math::Decimal>(m.at(i, j))) {
                out << (out.tellp() > 0 ? " " : "") << "(" << i << "," << j << ")=" << m.at(i, j);
            }
        }
    }
    return out.str();
}

// The terms of a linear matrix expression as "name:entries", "C" naming
// the constant term.
using math::LinMatTerm;
inline std::vector<std::string> terms(const math::LinMatExpr& expression)
{
    std::vector<std::string> out;
    for (const LinMatTerm& term : expression) {
        out.push_back((term.isTypeConstant() ? std::string("C") : term.parameter().name()) + ":"
                      + entries(term.matrix()));
    }
    return out;
}

} // namespace polynomial_text

#endif
