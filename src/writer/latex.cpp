/*
 * Writes LaTeX text to a caller's stream and brackets it with scopes. Opening a scope raises a
 * depth counter in the shared LaTeX object, and its epilog lowers that counter when the last copy
 * dies, so only the step from 0 to 1 and the step back to 0 write anything. Numbers and names are
 * first formed in streams of their own and then sent on as finished text.
 */
#include "writer/latex.h"

#include <utility>

namespace writer {

LaTeXScope::Epilog::~Epilog() = default;

LaTeXScope::LaTeXScope(LaTeX* latex, std::shared_ptr<Epilog> epilog)
    : latex_(latex), epilog_(std::move(epilog))
{
}

LaTeXScope::LaTeXScope(const LaTeXScope& other) = default;

LaTeXScope::~LaTeXScope()
{
    // The body runs before the members are destroyed, so the last copy still counts itself here
    // and sees 1.
    if (epilog_ && epilog_.use_count() == 1) {
        (*epilog_)(latex_);
    }
}

LaTeXDocumentScope::LaTeXDocumentScope(LaTeX* latex)
    : LaTeXScope(latex, std::make_shared<Epilog>())
{
    if (++latex_->documentDepth_ == 1) {
        latex_->prolog();
    }
}

void LaTeXDocumentScope::Epilog::operator()(LaTeX* latex) const
{
    if (--latex->documentDepth_ == 0) {
        latex->epilog();
    }
}

LaTeXMathScope::LaTeXMathScope(LaTeX* latex) : LaTeXScope(latex, std::make_shared<Epilog>())
{
    if (++latex_->mathDepth_ == 1) {
        latex_->out_ << "\\(";
    }
}

void LaTeXMathScope::Epilog::operator()(LaTeX* latex) const
{
    if (--latex->mathDepth_ == 0) {
        latex->out_ << "\\)";
    }
}

LaTeXAlignScope::LaTeXAlignScope(LaTeX* latex) : LaTeXScope(latex, std::make_shared<Epilog>())
{
    if (++latex_->alignDepth_ == 1) {
        latex_->out_ << "\n\\begin{align*}\n";
    }
}

void LaTeXAlignScope::Epilog::operator()(LaTeX* latex) const
{
    if (--latex->alignDepth_ == 0) {
        latex->out_ << "\n\\end{align*}\n";
    }
}

LaTeX::LaTeX(std::ostream& out, bool document)
    : document_(document), out_(out), mathDepth_(0), alignDepth_(0), documentDepth_(0)
{
    if (document_) {
        prolog();
    }
}

LaTeX::~LaTeX()
{
    if (document_) {
        epilog();
    }
}

void LaTeX::prolog()
{
    // amsmath supplies the align* environment that alignScope opens.
    out_ << "\\documentclass{minimal}\n"
            "\\usepackage[utf8]{inputenc}\n"
            "\\usepackage[T1]{fontenc}\n"
            "\\usepackage{amsmath}\n"
            "\\usepackage{amssymb}\n"
            "\\usepackage{breqn}\n"
            "\\allowdisplaybreaks\n"
            "\\begin{document}\n";
}

void LaTeX::epilog()
{
    out_ << "\\end{document}\n";
}

// The derived scope is copied into its base part, which keeps the closing
// action alive; destroying the derived object then closes nothing.
LaTeXScope LaTeX::documentScope()
{
    return LaTeXScope(LaTeXDocumentScope(this));
}

LaTeXScope LaTeX::mathScope()
{
    // The share count goes 1, 2, 1 here: the copy raises it before the temporary's destructor
    // looks, so that destructor writes no closing text.
    return LaTeXScope(LaTeXMathScope(this));
}

LaTeXScope LaTeX::alignScope()
{
    return LaTeXScope(LaTeXAlignScope(this));
}

LaTeX& LaTeX::operator<<(double value)
{
    // A fresh stream: the writer's own stream settings take no part.
    std::ostringstream number;
    // Default formatting keeps six significant digits: 1234567 gives 1.23457e+06, written as
    // 1.23457*10^{+06}.
    number << value;
    std::string text = number.str();
    const auto e = text.find('e');
    if (e == std::string::npos) {
        out_ << text;
    } else {
        text.replace(e, 1, "*10^{");
        out_ << text << '}';
    }
    return *this;
}

std::stringstream& fixSubscripts(std::stringstream& out, const std::string& name,
                                 unsigned long from)
{
    // Each "_" opens a group that closes only at the end of the name, so the
    // closing braces are counted and written at the end, without recursion.
    unsigned long open = 0;
    // A name ending in "_" leaves from at its size, so "x_" becomes x_{} with an empty group;
    // "a__b" becomes a_{_{b}}.
    while (from < name.size()) {
        const auto underscore = name.find('_', from);
        if (underscore == std::string::npos) {
            out << name.substr(from);
            break;
        }
        out << name.substr(from, underscore - from) << "_{";
        ++open;
        from = underscore + 1;
    }
    for (; open > 0; --open) {
        out << '}';
    }
    return out;
}

LatexMath::LatexMath(const std::string& name)
    : stream_(std::ios_base::in | std::ios_base::out)
{
    fixSubscripts(stream_, name, 0);
    text_ = stream_.str();
}

LaTeX& operator<<(LaTeX& latex, const LatexMath& math)
{
    // The text is a std::string, so this picks the member template and does not call itself.
    return latex << math.text_;
}

} // namespace writer
