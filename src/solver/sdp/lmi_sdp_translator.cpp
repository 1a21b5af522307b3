/*
 * Translates an LMI problem into SDP data in two passes over the same terms. The first pass
 * numbers the scalar unknowns by name in order of first occurrence; the second looks those numbers
 * up and sums each term's coefficients into sparse upper triangles, one constraint at a time.
 * Between the two, the block sizes, weights and sign blocks are set from the collected variables.
 * Both passes must walk a matrix parameter's entries alike, or the lookup fails.
 */
#include "solver/sdp/lmi_sdp_translator.h"

#include <cmath>
#include <sstream>

#include "config/config.h"
#include "math/helpers.h"
#include "solver/base/solver_exception.h"
#include "utils/exception.h"

namespace solver {

namespace {

typedef optimization::LMIConstraint::Matrix Matrix;

// Sums a value into a sparse triangle. A sum that cancels is erased, so 2 followed by -2 at one
// position leaves no entry and later no line in the SDP data.
void addToEntry(LMISDPTranslator::Entries& entries, std::uint32_t row, std::uint32_t column, const math::Decimal& value)
{
    auto found = entries.find(utils::Position(row, column));
    if (found == entries.end()) {
        entries.emplace(utils::Position(row, column), value);
        return;
    }
    found->second += value;
    if (math::is_zero(found->second)) {
        entries.erase(found);
    }
}

// Calls f(row, column, value) for every non-zero entry on or above the
// diagonal.
template<class F>
void forEachUpper(const Matrix& m, F f)
{
    // What lies below the diagonal is dropped, not mirrored. A single term need not be symmetric,
    // but the sum over a constraint must be, since its upper triangle stands for the whole.
    m.forEachNonZero([&f](std::uint32_t r, std::uint32_t c, const math::Decimal& value) {
        if (r <= c) {
            f(r, c, value);
        }
    });
}

// Adds the upper triangle of column i of A times row j of B.
void addOuterProduct(const Matrix& a, std::uint32_t i, const Matrix& b, std::uint32_t j,
                     LMISDPTranslator::Entries& entries)
{
    const Matrix row = b.row(j);
    // The column gives the row index r and the row gives the column index c: non-zeros in rows 0
    // and 2 against one in column 1 add to (0, 1), while (2, 1) is skipped.
    a.column(i).forEachNonZero([&row, &entries](std::uint32_t r, std::uint32_t, const math::Decimal& left) {
        row.forEachNonZero([r, &left, &entries](std::uint32_t, std::uint32_t c, const math::Decimal& right) {
            if (r <= c) {
                addToEntry(entries, r, c, left * right);
            }
        });
    });
}

// The first row index of column i among the variables of a matrix
// parameter: a symmetric one has variables on and below the diagonal only.
std::uint32_t firstRow(const math::Parameter& p, std::uint32_t i)
{
    return p.isSymmetric() ? i : 0;
}

} // namespace

LMISDPTranslator::LMISDPTranslator()
    : smallPositive_(utils::Singleton<config::Config>::instance().value<double>("Solver", "SmallPositiveValue"))
{
}

// The variables must be collected first, since their number and signs fix the counts of matrices
// and blocks. finiteWeights() tells about the problem only after this call.
optimization::SDPAData LMISDPTranslator::lmi2sdp(const optimization::LMIProblem& problem)
{
    collectVariables(problem);
    if (data_->sdp.variables().size() > maxVariables) {
        std::ostringstream message;
        message << "Refusing an SDP of " << data_->sdp.variables().size() << " variables (limit " << maxVariables
                << ")";
        throw SolverException(message.str());
    }
    Data& d = *data_.write();
    const std::vector<optimization::VarInfo> variables = d.sdp.variables();
    const unsigned long constraints = problem.constraints().size();
    d.sdp.no_of_matrices(variables.size());
    // The constraints' blocks come first, then the sign blocks: 2 constraints and 3 positive
    // variables make 5 blocks, of which 3 to 5 are 1 x 1.
    d.sdp.no_of_blocks(constraints + d.positive);
    for (unsigned long l = 1; l <= constraints; ++l) {
        d.sdp.blocksize(l, problem.constraints()[l - 1].dimension());
    }
    for (unsigned long b = constraints + 1; b <= constraints + d.positive; ++b) {
        d.sdp.blocksize(b, 1);
    }

    const bool finiteMargin = std::isfinite(smallPositive_);
    // The next unused sign block. It advances once per positive variable, the same test by which
    // addVariable counted them, so the blocks declared above are used up exactly.
    unsigned signBlock = static_cast<unsigned>(constraints) + 1;
    for (unsigned k = 1; k <= variables.size(); ++k) {
        const math::Parameter& p = variables[k - 1].variable();
        if (std::isfinite(p.weight())) {
            d.sdp.weight(k, p.weight());
        } else {
            d.finiteWeights = false;
        }
        if (p.isStrictlyPositive()) {
            if (finiteMargin) {
                // The margin goes into F_0, which is subtracted, so the block reads x_k - margin
                // >= 0. This relies on isPositive() holding for a strictly positive parameter too:
                // the branch below supplies x_k and moves on to the next block.
                d.sdp.addLine(0, signBlock, 1, 1, math::Decimal(smallPositive_));
            } else {
                d.finiteWeights = false;
            }
        }
        if (p.isPositive()) {
            d.sdp.addLine(k, signBlock, 1, 1, math::getOne<math::Decimal>());
            ++signBlock;
        }
    }
    createMatrix(problem);
    return data_->sdp;
}

// Variables are told apart by name alone, so a parameter used in several terms keeps the index of
// its first occurrence.
void LMISDPTranslator::addVariable(const optimization::VarInfo& variable)
{
    if (data_->variables.count(variable.name()) != 0) {
        return;
    }
    Data& d = *data_.write();
    // The index is the list's size before the variable is appended: the first gets 0 and becomes
    // matrix 1 in the SDP data.
    d.variables.emplace(variable.name(), d.sdp.variables().size());
    d.sdp.addVariable(variable);
    if (variable.variable().isPositive()) {
        ++d.positive;
    }
}

// Raises when the first pass did not collect this entry; row and column must be given as they were
// there.
std::size_t LMISDPTranslator::index(const math::Parameter& parameter, unsigned row, unsigned column) const
{
    const auto found = data_->variables.find(optimization::VarInfo::varname(parameter, row, column));
    if (found == data_->variables.end()) {
        throw utils::InternalError("variable is missing blocks");
    }
    return found->second;
}

void LMISDPTranslator::collectVariables(const optimization::LMIProblem& problem)
{
    for (const optimization::LMIConstraint& constraint : problem.constraints()) {
        collectVariables(constraint);
    }
}

void LMISDPTranslator::collectVariables(const optimization::LMIConstraint& constraint)
{
    collectVariables(constraint.expression());
    collectVariables(constraint.gap());
}

void LMISDPTranslator::collectVariables(const Expression& expression)
{
    for (const Term& term : expression) {
        collectVariables(term);
    }
}

void LMISDPTranslator::collectVariables(const Term& term)
{
    switch (term.type()) {
    case math::TLinMatTermType::NONE:
    case math::TLinMatTermType::CONSTANT:
        return;
    case math::TLinMatTermType::SCALAR:
        addVariable(optimization::VarInfo(term.parameter(), 0, 0));
        return;
    case math::TLinMatTermType::PRODUCT: {
        const math::Parameter& p = term.parameter();
        for (std::uint32_t i = 0; i < p.dimension(); ++i) {
            // A symmetric parameter of dimension 3 gives 3 + 2 + 1 = 6 variables, any other 9.
            for (std::uint32_t j = firstRow(p, i); j < p.dimension(); ++j) {
                addVariable(optimization::VarInfo(p, j, i));
            }
        }
        return;
    }
    }
    throw utils::InternalError("unhandled case");
}

void LMISDPTranslator::createMatrix(const optimization::LMIProblem& problem)
{
    optimization::SDPAData& sdp = data_.write()->sdp;
    unsigned block = 0;
    for (const optimization::LMIConstraint& constraint : problem.constraints()) {
        ++block;
        // Local to one constraint, so these maps are released before the next one is gathered.
        Coefficients variables;
        Entries constant;
        createMatrix(constraint, variables, constant);
        for (const auto& variable : variables) {
            for (const auto& entry : variable.second) {
                // Indices turn from 0-based to 1-based here, matrix 0 being left to the constant:
                // variable 0 at (0, 1) becomes matrix 1 at (1, 2).
                sdp.addLine(static_cast<unsigned>(variable.first + 1), block, entry.first.row() + 1,
                            entry.first.column() + 1, entry.second);
            }
        }
        for (const auto& entry : constant) {
            sdp.addLine(0, block, entry.first.row() + 1, entry.first.column() + 1, entry.second);
        }
    }
}

void LMISDPTranslator::createMatrix(const optimization::LMIConstraint& constraint, Coefficients& variables,
                                    Entries& constant) const
{
    createMatrix(constraint.expression(), variables, constant);
    // Added into the same maps as the expression, so that equal positions are summed or cancel.
    createMatrix(constraint.gap(), variables, constant);
}

void LMISDPTranslator::createMatrix(const Expression& expression, Coefficients& variables, Entries& constant) const
{
    for (const Term& term : expression) {
        createMatrix(term, variables, constant);
    }
}

void LMISDPTranslator::createMatrix(const Term& term, Coefficients& variables, Entries& constant) const
{
    switch (term.type()) {
    case math::TLinMatTermType::NONE:
        return;
    case math::TLinMatTermType::CONSTANT:
        forEachUpper(term.matrix(), [&constant](std::uint32_t r, std::uint32_t c, const math::Decimal& v) {
            // Negated because the SDP subtracts F_0: a constant of -3 in the constraint is stored
            // as 3.
            addToEntry(constant, r, c, -v);
        });
        return;
    case math::TLinMatTermType::SCALAR: {
        Entries& entries = variables[index(term.parameter(), 0, 0)];
        forEachUpper(term.matrix(), [&entries](std::uint32_t r, std::uint32_t c, const math::Decimal& v) {
            addToEntry(entries, r, c, v);
        });
        return;
    }
    case math::TLinMatTermType::PRODUCT: {
        // The variable (row j, column i) stands for P(i, j), and for a
        // symmetric P also for P(j, i).
        const math::Parameter& p = term.parameter();
        const Matrix& a = term.firstMatrix();
        const Matrix& b = term.secondMatrix();
        for (std::uint32_t i = 0; i < p.dimension(); ++i) {
            for (std::uint32_t j = firstRow(p, i); j < p.dimension(); ++j) {
                Entries& entries = variables[index(p, j, i)];
                // A P B is the sum over i and j of P(i, j) times column i of A times row j of B,
                // so this product is the coefficient of P(i, j).
                addOuterProduct(a, i, b, j, entries);
                // The mirrored entry shares the variable and adds its own product: for dimension
                // 2, variable (1, 0) gathers column 0 of A with row 1 of B, and column 1 with row
                // 0. A diagonal entry has no mirror and would be counted twice.
                if (p.isSymmetric() && j != i) {
                    addOuterProduct(a, j, b, i, entries);
                }
            }
        }
        return;
    }
    }
    throw utils::InternalError("unhandled case");
}

} // namespace solver
