#ifndef KORVANTH_MATH_FWD_H
#define KORVANTH_MATH_FWD_H

// Short names for the one instance of each class template of the algebra,
// declared without the templates' definitions (and without GMP's headers),
// so that code may name these types wherever a declaration suffices. The
// header defining a template includes this one.

namespace math {

class Decimal;
class Integer;
class Symbol;
class Parameter;

template<class S_, class V_>
class TBaseTerm;
template<class S_, class V_>
class TMonomial;
template<class S_, class V_>
class TPolynomial;
template<class S_, class P_, class V_>
class TParamMonomial;
template<class S_, class P_, class V_>
class TParamPolynomial;
template<class T>
class Relation;
template<class T>
class TDNFLiteral;
template<class T>
class TDNFConjunct;
template<class T>
class TDNFDisjunct;
template<class T>
class TMatrix;
template<class P, class C>
class TLinTerm;
template<class P, class C>
class TLinMatTerm;
template<class P, class C, class Term>
class TLinExpr;

// Polynomials over symbols with exact coefficients.
using BaseTerm = TBaseTerm<Symbol, Decimal>;
using Monomial = TMonomial<Symbol, Decimal>;
using Polynomial = TPolynomial<Symbol, Decimal>;

// Polynomials whose coefficients are linear in parameters.
using ParamMonomial = TParamMonomial<Symbol, Parameter, Decimal>;
using ParamPolynomial = TParamPolynomial<Symbol, Parameter, Decimal>;

// Polynomials compared with zero, and their logic.
using PolynomialRelation = Relation<Polynomial>;
using ParamRelation = Relation<ParamPolynomial>;
using DNFLiteral = TDNFLiteral<Polynomial>;
using DNFConjunct = TDNFConjunct<Polynomial>;
using DNFDisjunct = TDNFDisjunct<Polynomial>;

// Exact matrices and linear expressions in parameters: with exact weights,
// with floating-point weights (the printed objective of LMI problems), and
// with matrix-valued terms (the sides of linear matrix inequalities).
using Matrix = TMatrix<Decimal>;
using LinTerm = TLinTerm<Parameter, Decimal>;
using LinExpr = TLinExpr<Parameter, Decimal, LinTerm>;
using DoubleLinTerm = TLinTerm<Parameter, double>;
using DoubleLinExpr = TLinExpr<Parameter, double, DoubleLinTerm>;
using LinMatTerm = TLinMatTerm<Parameter, Decimal>;
using LinMatExpr = TLinExpr<Parameter, Decimal, LinMatTerm>;

} // namespace math

#endif
