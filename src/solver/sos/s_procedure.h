#ifndef KORVANTH_SOLVER_SOS_S_PROCEDURE_H
#define KORVANTH_SOLVER_SOS_S_PROCEDURE_H

#include <vector>

#include "math/parameter.h"
#include "optimization/constraint_system.h"
#include "utils/shared_data.h"

namespace solver {

// Folds the premises of a polynomial constraint into its expression, so that
// the constraint may be demanded everywhere instead of only where its
// premises hold: p >= 0 where g >= 0 becomes p - mu*g - ... >= 0 with fresh
// non-negative multipliers mu; equality premises eliminate variables
// (math::solveEqualities) or get a free multiplier. Where the rewritten
// constraint holds everywhere, the original holds where its premises do.
// Premises that hold nowhere leave nothing to demand: a premise shown, in
// exact arithmetic, to hold at no point (x^2 + 1 <= 0), or equalities
// without a common solution (x == 0 and x == 1). The constraint then holds
// whatever its parameters are, and becomes the expression 0 (isVacuous).
class SProcedure {
public:
    // Bits of the configuration; they combine.
    enum Config : unsigned {
        ELIMINATE_VARIABLES = 1,
        FREE_EQUALITY_MULTIPLIERS = 2,
        POSITIVE_INEQUALITY_MULTIPLIERS = 4
    };

    explicit SProcedure(unsigned config);

    unsigned cfg() const;

    // Rewrites the constraint in place and removes its premises. Multipliers
    // are given only to premises and products of two premises whose degree
    // lies within [lower, upper] (a negative bound leaves that side open);
    // `weight` is their objective weight. An equality under inequality
    // premises cannot be certified by one constraint (see removePremises)
    // and raises utils::WrongUsage.
    void apply(optimization::BaseConstraint<>& constraint, int lower, int upper, double weight) const;
    // No lower bound; the upper bound is the degree of the expression, or
    // the next even one: a sum of squares has an even degree, so an
    // expression of odd degree (where a template's highest terms cancel)
    // may become one only with multipliers of that degree. Those are left
    // out where none of them could help (see fold).
    void apply(optimization::BaseConstraint<>& constraint, double weight) const;

    // Whether the constraint's premises hold nowhere, as apply finds it
    // (see above): it holds at any values of its parameters. Each premise
    // is decided once a run.
    bool isVacuous(const optimization::BaseConstraint<>& constraint) const;

    // Whether apply(constraint, weight) leaves a premise of the constraint
    // out: an inequality without a multiplier of its own (its degree lies
    // above the bound), or an equality neither solved for a variable nor
    // given a free multiplier (without that bit). The premise-free
    // constraint then demands more than the constraint, namely that it hold
    // also where that premise does not. A vacuous constraint leaves nothing
    // out, nor does one without premises.
    bool leavesOutPremises(const optimization::BaseConstraint<>& constraint) const;

    // The premise-free constraints that together certify the constraint, as
    // apply(constraint, weight) would make them. An equality p == 0 under
    // inequality premises holds there only if both p >= 0 and -p >= 0 do,
    // each with multipliers of its own: a single multiplier sum would tie p
    // to a non-negative function instead of to zero.
    std::vector<optimization::BaseConstraint<> > removePremises(const optimization::BaseConstraint<>& constraint,
                                                             double weight) const;

private:
    // apply with the bounds; multipliers of the degree `raised` (0: none)
    // are given only where one of them could make the expression a sum of
    // squares.
    void fold(optimization::BaseConstraint<>& constraint, int lower, int upper, unsigned raised,
              double weight) const;

    struct Data {
        Data(unsigned config);

        math::ParameterGenerator generator;
        unsigned config;
    };

    utils::SharedData<Data> data_;
};

} // namespace solver

#endif
