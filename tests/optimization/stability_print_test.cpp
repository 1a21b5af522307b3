/*
 * Runs small HAL automata through the whole chain from source text to printed problem and compares
 * the full output. This fixes the numbering of coefficients and conditions as well as their
 * content: mode conditions come first, in mode order, then the jumps.
 */
#include <gtest/gtest.h>

#include <string>

#include "stability_fixtures.h"
#include "support/stream_text.h"

namespace {

using test_support::text;

// Only x is declared CONVERGENT, yet y is listed too, because x' = -x + y makes x depend on it.
// The region x >= 0 holds the origin, so the template has no constant term.
TEST(StabilityProblemText, OneMode)
{
    const auto problem = stability_test::piecewiseProblem(
        "DECL\n"
        "  CONVERGENT REAL x;\n"
        "  REAL y;\n"
        "MODES\n"
        "  IN m LET x' := -x + y; y' := -y WHILE x >= 0\n");
    EXPECT_EQ("Constraint 1: (Type1): +x >= 0 implies alpha(x,y) <= +V_5*y^2+V_4*x^2+V_3*x*y+V_2*y+V_1*x <= beta(x,y)\n"
              "Constraint 2: (Type2): +x >= 0 implies < \xE2\x88\x87(+V_5*y^2+V_4*x^2+V_3*x*y+V_2*y+V_1*x) | "
              "( x' := +y-x, y' := -y ) > <= -gamma(x,y)\n",
              text(problem));
}

// Mode "on" has one region and one dynamic, which gives 2 conditions. The "or" splits "off" into
// two regions and CONVEX gives it two dynamics, so it adds 2 * (1 + 2) = 6. Three jump targets
// bring the total to 11. With no variable declared CONVERGENT, alpha, beta and gamma stay empty.
TEST(StabilityProblemText, TwoModesWithJumps)
{
    // Guards are normalised to a comparison with zero, so x <= 1 is printed as -x+1 >= 0. The
    // reset x := -x flips only the odd term of the template for "off": V_4*x^2 - V_3*x.
    const auto problem = stability_test::piecewiseProblem(
        "DECL\n"
        "  REAL x;\n"
        "MODES\n"
        "  IN on LET x' := -x WHILE x >= 0\n"
        "  IN off LET CONVEX({ x' := -x, x' := -2 x }) WHILE x <= 0 or x <= 1\n"
        "JUMPS\n"
        "  FROM on IF x <= 0 SET x := -x GOTO off\n"
        "  FROM off WITH PROB 0.25 GOTO on WITH PROB 0.75 SET x := x / 2 GOTO off\n");
    // The jump to "on" has no guard and no reset: the whole space, V_on
    // itself. The reset x := x / 2 halves x in V_off.
    EXPECT_EQ("Constraint 1: (Type1): +x >= 0 implies alpha() <= +V_2*x^2+V_1*x <= beta()\n"
              "Constraint 2: (Type2): +x >= 0 implies < \xE2\x88\x87(+V_2*x^2+V_1*x) | ( x' := -x ) > <= -gamma()\n"
              "Constraint 3: (Type1): -x >= 0 implies alpha() <= +V_4*x^2+V_3*x <= beta()\n"
              "Constraint 4: (Type2): -x >= 0 implies < \xE2\x88\x87(+V_4*x^2+V_3*x) | ( x' := -x ) > <= -gamma()\n"
              "Constraint 5: (Type2): -x >= 0 implies < \xE2\x88\x87(+V_4*x^2+V_3*x) | ( x' := -2*x ) > <= -gamma()\n"
              "Constraint 6: (Type1): -x+1 >= 0 implies alpha() <= +V_4*x^2+V_3*x <= beta()\n"
              "Constraint 7: (Type2): -x+1 >= 0 implies < \xE2\x88\x87(+V_4*x^2+V_3*x) | ( x' := -x ) > <= -gamma()\n"
              "Constraint 8: (Type2): -x+1 >= 0 implies < \xE2\x88\x87(+V_4*x^2+V_3*x) | ( x' := -2*x ) > <= -gamma()\n"
              "Constraint 9: (Type3): -x >= 0 implies +V_4*x^2-V_3*x <= +V_2*x^2+V_1*x\n"
              "Constraint 10: (Type3): +V_2*x^2+V_1*x <= +V_4*x^2+V_3*x\n"
              "Constraint 11: (Type3): +V_4*1/4*x^2+V_3*1/2*x <= +V_4*x^2+V_3*x\n",
              text(problem));
}

} // namespace
