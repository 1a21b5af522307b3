/*
 * Writes symbols in typewriter and parameters in sans-serif math type, so that equal names of the
 * two kinds stay distinguishable in print.
 */
#include "math/parameter.h"
#include "math/symbol.h"
#include "writer/latex.h"

namespace math {

writer::LaTeX& operator<<(writer::LaTeX& latex, const Symbol& symbol)
{
    latex << "\\mathtt{";
    latex << writer::LatexMath(symbol.name());
    return latex << "}";
}

writer::LaTeX& operator<<(writer::LaTeX& latex, const Parameter& parameter)
{
    latex << "\\mathsf{";
    latex << writer::LatexMath(parameter.name());
    return latex << "}";
}

} // namespace math
