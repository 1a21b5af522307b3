/*
 * Checks a container for block-structured matrix data in the sparse SDPA text format, together
 * with its reader and its two writers. Block sizes have to be set before entries, because an entry
 * is checked against the size of its block. Matrix 0 holds the constant part, while the matrices
 * from 1 on have weights. One example with a known text serves most tests: they change or misuse
 * it and compare the text to see what was altered. Reading and writing are tested as inverses,
 * down to the exact double of a weight.
 */
#include "optimization/sdpa_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "math/test_helpers.h"
#include "optimization/optimization_exception.h"
#include "support/error_message.h"

namespace {

using math::Decimal;
using math::Parameter;
using math_test::latex;
using math_test::text;
using optimization::SDPAData;
using optimization::SDPADataException;
using optimization::VarInfo;
using test_support::messageOf;

// Two blocks of sizes 2 and 1, one off-diagonal entry in block 1, weights
// 0 and 0.5 for matrices 1 and 2.
SDPAData example()
{
    SDPAData data;
    data.no_of_matrices(2);
    data.no_of_blocks(2);
    data.blocksize(1, 2);
    data.blocksize(2, 1);
    data.weight(1, 0.0);
    data.weight(2, 0.5);
    // The entries are added out of order on purpose; the text lists them by matrix, then block,
    // row and column.
    data.addLine(2, 1, 2, 2, Decimal(7));
    data.addLine(0, 1, 1, 2, Decimal(3));
    data.addLine(1, 2, 1, 1, Decimal(-1));
    return data;
}

// The lines hold the number of matrices, the number of blocks, the block sizes and the weights,
// followed by entries as matrix, block, row, column and value. Block 2 is written as -1 because
// the format marks diagonal blocks by a negative size; block 1 has an entry at (1,2) and stays
// positive.
const std::string exampleText = "2\n2\n2 -1\n0 0.5\n0 1 1 2 3\n1 2 1 1 -1\n2 1 2 2 7";

SDPAData read(const std::string& text)
{
    std::istringstream in(text);
    SDPAData data;
    in >> data;
    return data;
}

TEST(VarInfoTest, NamedByParameterRowAndColumn)
{
    const Parameter p("P", Parameter::SYMMETRIC);
    const VarInfo v(p, 2, 1);
    EXPECT_EQ("P_row2_col1", v.name());
    EXPECT_EQ(p, v.variable());
    EXPECT_EQ(2u, v.row());
    EXPECT_EQ(1u, v.column());
    EXPECT_EQ("P_row2_col1", VarInfo::varname(p, 2, 1));
    // By name as a string: row 10 sorts before row 2.
    EXPECT_TRUE(VarInfo(p, 10, 1) < v);
    // A default object still has a well-formed name, built from the default parameter and zero
    // indices.
    const VarInfo none;
    EXPECT_EQ(Parameter(), none.variable());
    EXPECT_EQ(none.variable().name() + "_row0_col0", none.name());
}

TEST(SDPADataTest, AddLineRefusesIndicesOutsideTheBlock)
{
    struct Case {
        unsigned block, row, column;
        const char* message;
    };
    // Indices count from 1. A block without a size behaves like one of size 0, so even (1,1) is
    // too large for it. Index 0 is reported against the lower bound, also for block 0, which has
    // no size either.
    const std::vector<Case> cases = {
        {3, 1, 1, "Index out of bounds: (1,1) > (0,0)"}, // size unset
        {1, 3, 1, "Index out of bounds: (3,1) > (2,2)"},
        {1, 1, 3, "Index out of bounds: (1,3) > (2,2)"},
        {1, 0, 1, "Index out of bounds: (0,1) < (1,1)"},
        {2, 1, 0, "Index out of bounds: (1,0) < (1,1)"},
        {0, 0, 0, "Index out of bounds: (0,0) < (1,1)"},
    };
    for (const Case& c : cases) {
        SDPAData data = example();
        EXPECT_EQ(c.message, messageOf<SDPADataException>([&] { data.addLine(1, c.block, c.row, c.column, 5); }));
        // The example is made anew for each case, so a partly stored entry would be seen in the
        // case that caused it.
        EXPECT_EQ(exampleText, text(data));
    }
}

TEST(SDPADataTest, EntriesZerosAndDiagonalFlags)
{
    SDPAData data = example();
    // One off-diagonal entry, the 3 at (1,2), is what makes block 1 non-diagonal. Block 9 was
    // never mentioned and therefore counts as diagonal.
    EXPECT_FALSE(data.isDiag(1));
    EXPECT_TRUE(data.isDiag(2));
    EXPECT_TRUE(data.isDiag(9));

    // Zero values store nothing, remove nothing and flag nothing.
    data.blocksize(3, 2);
    data.addLine(1, 3, 1, 2, Decimal(0));
    data.addLine(2, 1, 2, 2, Decimal(0));
    EXPECT_TRUE(data.isDiag(3));
    // Writing a zero does not erase: the 7 from the example is still there.
    EXPECT_EQ(Decimal(7), data.content(2, 1, 2, 2));
    EXPECT_TRUE(data.content(1, 3).empty());

    // A later value replaces an earlier one.
    data.addLine(2, 1, 2, 2, Decimal(1) / Decimal(3));
    EXPECT_EQ(Decimal(1) / Decimal(3), data.content(2, 1, 2, 2));

    EXPECT_TRUE(data.content(5).empty());
    EXPECT_TRUE(data.content(0, 2).empty());
    // The stored entry is (1,2). Its mirror image (2,1) is not filled in, so asking for it gives
    // 0.
    EXPECT_EQ(Decimal(0), data.content(0, 1, 2, 1));
    // The count is still that of the example, so the lookups of matrix 5 and the other absent
    // entries created nothing.
    EXPECT_EQ(3u, data.content().size());
}

TEST(SDPADataTest, ZeroSizesAndWeightsAreRemoved)
{
    SDPAData data = example();
    data.blocksize(2, 0);
    data.weight(2, 0.0);
    EXPECT_EQ(0u, data.blocksize(2));
    EXPECT_EQ(0.0, data.weight(2));
    // The map is empty because the example's weight 0 for matrix 1 was never stored and the 0.5 of
    // matrix 2 has just been removed. Reading an absent weight gives 0.0.
    EXPECT_TRUE(data.weights().empty());
    EXPECT_EQ(2u, data.blocksize(1));
}

TEST(SDPADataTest, WeightsMustBeFinite)
{
    SDPAData data = example();
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        const std::string message = messageOf<SDPADataException>([&] { data.weight(1, bad); });
        // A position of 0 means that the message starts with this text; what follows it is left
        // open.
        EXPECT_EQ(0u, message.find("Weight of matrix 1 is not a finite number")) << message;
    }
    EXPECT_EQ(exampleText, text(data));
}

TEST(SDPADataTest, WritersOfACopyLeaveTheOriginal)
{
    // Variables do not appear in the text form, so their number is added to make the first
    // writer's change visible.
    const auto state = [](const SDPAData& d) { return text(d) + " | " + std::to_string(d.variables().size()); };
    const SDPAData original = example();
    const std::string before = state(original);
    const std::vector<std::function<void(SDPAData&)>> writers = {
        [](SDPAData& d) { d.addVariable(VarInfo(Parameter("P", Parameter::NONE), 1, 1)); },
        [](SDPAData& d) { d.no_of_matrices(3); },
        [](SDPAData& d) { d.no_of_blocks(1); },
        [](SDPAData& d) { d.blocksize(2, 4); },
        [](SDPAData& d) { d.weight(1, 2.0); },
        [](SDPAData& d) { d.addLine(1, 1, 1, 1, Decimal(4)); },
        [](SDPAData& d) { d = read("1\n1\n1\n1\n"); },
    };
    for (std::size_t i = 0; i < writers.size(); ++i) {
        SDPAData copy(original);
        writers[i](copy);
        EXPECT_NE(before, state(copy)) << i;
        EXPECT_EQ(before, state(original)) << i;
    }
}

TEST(SDPADataTest, TextForm)
{
    EXPECT_EQ(exampleText, text(example()));
    // Without blocks and weights their two lines are still written, but empty, so the later lines
    // keep their meaning.
    EXPECT_EQ("0\n0\n\n\n", text(SDPAData()));
    // Integers stay decimal whatever the stream's flags.
    std::ostringstream hex;
    // With these flags in effect the output would carry plus signs and 0.5 would become 0.500000.
    hex << std::hex << std::showpos << std::fixed << example();
    EXPECT_EQ(exampleText, hex.str());
    // The writer has to put the caller's flags back after using its own.
    EXPECT_TRUE(hex.flags() & std::ios_base::hex);

    // Weights in the default form, with more digits only where six would not
    // give the same double back.
    SDPAData weights(4, 0);
    weights.weight(1, 1e-07);
    weights.weight(2, 100000.0);
    weights.weight(3, 1.0 / 3.0);
    weights.weight(4, -0.2);
    // Six digits reproduce 1e-07, 100000 and -0.2 exactly. 1/3 would come back as 0.333333, a
    // different double, so it is written with sixteen digits.
    EXPECT_EQ("4\n0\n\n1e-07 100000 0.3333333333333333 -0.2\n", text(weights));
    EXPECT_EQ(1.0 / 3.0, read(text(weights)).weight(3));
}

TEST(SDPADataTest, TextRoundTrip)
{
    const SDPAData data = read(exampleText);
    EXPECT_EQ(exampleText, text(data));
    // The constructor from a string must give the same data as reading from a stream.
    EXPECT_EQ(exampleText, text(SDPAData(exampleText)));
    // Signs of block sizes, layout and trailing blanks do not matter.
    EXPECT_EQ(exampleText, text(read("2 2 -2 1   0.0 5e-1\n0 1 1 2 3.0\n1 2 1 1 -1\t2 1 2 2 7 \n\n ")));
    // Values are taken exactly from their doubles.
    EXPECT_EQ(Decimal(1) / Decimal(4), read("1 1 1 0 1 1 1 1 0.25").content(1, 1, 1, 1));
}

TEST(SDPADataTest, ReaderRefusesBadText)
{
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    };
    // One matrix with one block of size 2 and weight 0. The header is valid, so a failure comes
    // from the entry appended to it.
    const std::string header = "1\n1\n2\n0\n";
    // A number has to fill its whole token: 2.5 is not read as block size 2, nor 1/2 as value 1.
    // 4294967296 is 2^32, one more than a 32-bit unsigned index can hold. Text after a complete
    // entry is taken as the start of the next one, which is why "junk" is reported as an
    // unreadable matrix number.
    const std::vector<Case> cases = {
        {"empty text", "", "Malformed SDPA text: cannot read number of matrices"},
        {"negative matrix count", "-1\n1\n1\n", "Malformed SDPA text: negative number of matrices"},
        {"negative block count", "1\n-2\n", "Malformed SDPA text: negative number of blocks"},
        {"word for a block size", "1\n1\nx\n0\n", "Malformed SDPA text: cannot read block size"},
        {"missing weight", "1\n1\n2\n", "Malformed SDPA text: cannot read weight"},
        {"weight too large", "1\n1\n2\n1e999\n", "Malformed SDPA text: cannot read weight"},
        {"truncated entry", header + "1 1 1", "Malformed SDPA text: cannot read entry column"},
        {"entry without value", header + "1 1 1 1\n", "Malformed SDPA text: cannot read entry value"},
        {"negative row", header + "1 1 -1 1 5", "Malformed SDPA text: negative entry row"},
        {"index too large", header + "1 1 4294967296 1 5", "Malformed SDPA text: entry row too large"},
        {"fraction as value", header + "1 1 1 1 1/2", "Malformed SDPA text: cannot read entry value"},
        {"fraction as block size", "1\n1\n2.5\n0\n", "Malformed SDPA text: cannot read block size"},
        {"value not a number", header + "1 1 1 1 nan", "Malformed SDPA text: cannot read entry value"},
        {"garbage after an entry", header + "1 1 1 1 5 junk", "Malformed SDPA text: cannot read entry matrix"},
        {"entry outside its block", header + "1 1 3 1 5", "Index out of bounds: (3,1) > (2,2)"},
        {"row 0", header + "1 1 0 1 5", "Index out of bounds: (0,1) < (1,1)"},
    };
    for (const Case& c : cases) {
        SDPAData data = example();
        std::istringstream in(c.text);
        EXPECT_EQ(c.message, messageOf<SDPADataException>([&] { in >> data; })) << c.what;
        // Several cases fail only after the header has been read, so the old contents must not be
        // replaced until the whole text is accepted.
        EXPECT_EQ(exampleText, text(data)) << c.what;
    }
}

TEST(SDPADataTest, LaTeXForm)
{
    SDPAData data;
    data.no_of_matrices(1);
    data.no_of_blocks(2);
    data.blocksize(1, 2);
    data.blocksize(2, 1);
    data.addVariable(VarInfo(Parameter("V", Parameter::NONE), 1, 1));
    data.weight(1, 0.5);
    // A weight without a variable of its own gets a fresh one.
    data.weight(3, -2.0);
    // Only (1,2) is stored, but the LaTeX form shows the 3 at (2,1) as well, since the matrices
    // are symmetric. A block without entries, such as block 1 of matrix 1, shrinks to a single 0.
    data.addLine(0, 1, 1, 2, Decimal(3));
    data.addLine(1, 2, 1, 1, Decimal(-1));
    EXPECT_EQ("The constraint system has 1 matrix. Each matrix has 2 blocks. Block Nr.1 has size 2."
              " Block Nr.2 has size 1."
              "\n\\begin{align*}\n"
              "\\mathtt{max}\\; & \\mathtt{tr}( C X )\\\\\n"
              "&\\mathtt{tr}(A_{1}X) = 0.5\\hspace{1cm}// \\mathsf{V}\\\\\n"
              "&\\mathtt{tr}(A_{2}X) = 0\\hspace{1cm}// \\mathsf{Var1}\\\\\n"
              "& X \\succeq 0"
              "\n\\end{align*}\n"
              "where"
              "\n\\begin{align*}\n"
              "C = \\left[\\begin{array}{cc}\\left[\\begin{array}{cc}0&3\\\\3&0\\end{array}\\right]\\\\&0"
              "\\end{array}\\right]\\\\\n"
              "A_{1} = \\left[\\begin{array}{cc}0\\\\&\\left[\\begin{array}{c}-1\\end{array}\\right]"
              "\\end{array}\\right]"
              "\n\\end{align*}\n"
              "Objective: "
              "\n\\begin{align*}\n"
              "0.5*\\mathsf{V}-2*\\mathsf{Var1}"
              "\n\\end{align*}\n",
              latex(data));
}

TEST(SDPADataTest, LaTeXFormRefusesLargeBlocks)
{
    // The text describes one matrix with blocks of sizes 3 and 1001, weight 0 and a single entry
    // in block 2. The limit therefore applies to the size of the block, however few entries it
    // has.
    SDPAData data = read("1 2 3 1001 0 1 2 1 1 5");
    std::ostringstream out;
    writer::LaTeX writer(out, false);
    EXPECT_EQ("Block 2 of size 1001 is too large for the LaTeX form (at most 1000 rows)",
              messageOf<SDPADataException>([&] { writer << data; }));
    // The sizes are checked before the first character is written, so a refusal leaves no
    // half-finished LaTeX in the stream.
    EXPECT_EQ("", out.str());
}

} // namespace
