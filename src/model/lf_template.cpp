/*
 * Wraps one parametric polynomial as a comparable value; equality and order both look at the
 * shared record first and compare polynomials only when the records differ.
 */
#include "model/lf_template.h"

namespace model {

LFTemplate::LFTemplate() : LFTemplate(math::ParamPolynomial()) {}

LFTemplate::LFTemplate(const math::ParamPolynomial& polynomial) : data_(Data(polynomial)) {}

LFTemplate::~LFTemplate() = default;

bool LFTemplate::operator==(const LFTemplate& other) const
{
    return this == &other || data_ == other.data_ || polynomial() == other.polynomial();
}

bool LFTemplate::operator<(const LFTemplate& other) const
{
    static const math::Order<math::ParamPolynomial> order(math::DEG_REVLEX);
    // Templates on one record are equal, so neither may come before the other, as a strict order
    // requires.
    return !data_.sameRecord(other.data_) && order(polynomial(), other.polynomial());
}

std::ostream& operator<<(std::ostream& os, const LFTemplate& lfTemplate)
{
    return os << lfTemplate.polynomial();
}

} // namespace model
