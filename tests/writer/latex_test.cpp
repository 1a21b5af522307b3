/*
 * Pins the exact text that the LaTeX writer puts on a string stream. Frames and environments are
 * tied to object lifetimes, so the tests use inner blocks to force the closing text out before
 * comparing. Number formatting and nested subscripts are checked against literal strings.
 */
#include "writer/latex.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <optional>
#include <sstream>
#include <string>

namespace {

const std::string preamble = "\\documentclass{minimal}\n"
                             "\\usepackage[utf8]{inputenc}\n"
                             "\\usepackage[T1]{fontenc}\n"
                             "\\usepackage{amsmath}\n"
                             "\\usepackage{amssymb}\n"
                             "\\usepackage{breqn}\n"
                             "\\allowdisplaybreaks\n"
                             "\\begin{document}\n";
const std::string documentEnd = "\\end{document}\n";

// Collects the output of `fixSubscripts` as a string; `from` is the index of the first character
// to be written.
std::string subscripts(const std::string& name, unsigned long from = 0)
{
    std::stringstream out;
    writer::fixSubscripts(out, name, from);
    return out.str();
}

} // namespace

TEST(LaTeXWriter, DocumentFrame)
{
    // The inner block destroys the writer before the stream is read, since the document end
    // appears only on destruction.
    std::ostringstream out;
    { writer::LaTeX latex(out, true); }
    EXPECT_EQ(preamble + documentEnd, out.str());

    std::ostringstream plain;
    { writer::LaTeX latex(plain, false); }
    EXPECT_EQ("", plain.str());

    // A document scope counts apart from the flag: a second frame.
    std::ostringstream twice;
    {
        // Locals die in reverse order, so the scope writes its end first and the writer's own
        // frame closes after it.
        writer::LaTeX latex(twice, true);
        auto scope = latex.documentScope();
        latex << "x";
    }
    EXPECT_EQ(preamble + preamble + "x" + documentEnd + documentEnd, twice.str());
}

TEST(LaTeXWriter, ScopesOpenAndCloseOnceWhenNested)
{
    std::ostringstream out;
    writer::LaTeX latex(out, false);
    {
        auto outer = latex.mathScope();
        latex << "a";
        {
            // The inner scope adds no delimiters, and its end must not close the outer one: "c"
            // still lands before the closing mark.
            auto inner = latex.mathScope();
            latex << "b";
        }
        latex << "c";
    }
    EXPECT_EQ("\\(abc\\)", out.str());

    // The same writer is reused, so this also shows that math can open again after the earlier
    // scopes have closed.
    out.str("");
    {
        auto align = latex.alignScope();
        auto nestedAlign = latex.alignScope();
        // Math opens inside align although align is already nested: the two kinds do not suppress
        // each other.
        auto math = latex.mathScope();
        latex << "x";
    }
    EXPECT_EQ("\n\\begin{align*}\n\\(x\\)\n\\end{align*}\n", out.str());
}

TEST(LaTeXWriter, CopiedScopeClosesWithItsLastCopy)
{
    std::ostringstream out;
    writer::LaTeX latex(out, false);
    // The optional lets the test destroy the original scope before its copy, which then has to
    // keep the environment open.
    std::optional<writer::LaTeXScope> first(latex.alignScope());
    const std::string opened = "\n\\begin{align*}\n";
    EXPECT_EQ(opened, out.str());
    {
        writer::LaTeXScope second(*first);
        first.reset();
        EXPECT_EQ(opened, out.str());
    }
    EXPECT_EQ(opened + "\n\\end{align*}\n", out.str());
}

TEST(LaTeXWriter, NumbersInLaTeXForm)
{
    // Values keep up to six significant digits, so 1234567 becomes 1.23457 with exponent +06; the
    // exponent's sign and leading zero stay as the stream prints them.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.5, "0.5"},
        {100000, "100000"},
        {1e-07, "1*10^{-07}"},
        {2.5e+10, "2.5*10^{+10}"},
        {1234567, "1.23457*10^{+06}"},
        {-3e-300, "-3*10^{-300}"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        out << std::fixed << std::setprecision(1); // ignored for doubles
        writer::LaTeX latex(out, false);
        latex << c.value;
        EXPECT_EQ(c.text, out.str()) << c.value;
    }

    std::ostringstream out;
    writer::LaTeX latex(out, false);
    latex << "n=" << 7UL << ' ' << std::string("s") << ' ' << 0.25;
    EXPECT_EQ("n=7 s 0.25", out.str());
}

TEST(LaTeXWriter, SubscriptsNest)
{
    EXPECT_EQ("plain", subscripts("plain"));
    EXPECT_EQ("a_{b}", subscripts("a_b"));
    EXPECT_EQ("a_{b_{c}}", subscripts("a_b_c"));
    EXPECT_EQ("_{x}", subscripts("_x"));
    // Each underscore opens a group that runs to the end of the name, so two in a row give a group
    // that starts with another subscript.
    EXPECT_EQ("a_{_{b}}", subscripts("a__b"));
    EXPECT_EQ("x_{}", subscripts("x_"));
    EXPECT_EQ("", subscripts(""));
    // Index 2 of "a_b_c" is "b", so the skipped underscore opens no brace and just one is closed.
    EXPECT_EQ("b_{c}", subscripts("a_b_c", 2));
    EXPECT_EQ("", subscripts("ab", 5)); // a start past the end writes nothing

    std::ostringstream out;
    writer::LaTeX latex(out, false);
    latex << writer::LatexMath("V_1_2") << " " << writer::LatexMath("x");
    EXPECT_EQ("V_{1_{2}} x", out.str());
}
