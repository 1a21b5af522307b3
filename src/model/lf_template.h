#ifndef KORVANTH_MODEL_LF_TEMPLATE_H
#define KORVANTH_MODEL_LF_TEMPLATE_H

#include <ostream>

#include "model/algebra.h"
#include "utils/shared_data.h"

namespace model {

// A candidate Lyapunov function: a polynomial in the state variables whose
// coefficients are undetermined parameters. A value: two templates of equal
// polynomials are the same template, and nothing changes a template once
// made.
class LFTemplate {
public:
    LFTemplate();
    explicit LFTemplate(const math::ParamPolynomial& polynomial);
    LFTemplate(const LFTemplate&) = default;
    LFTemplate& operator=(const LFTemplate&) = default;
    virtual ~LFTemplate();

    const math::ParamPolynomial& polynomial() const { return data_->polynomial; }

    bool operator==(const LFTemplate& other) const;
    bool operator!=(const LFTemplate& other) const { return !(*this == other); }
    // The polynomial order (degree first, then reverse lexicographic): the
    // key order of sets and maps of templates.
    bool operator<(const LFTemplate& other) const;

private:
    struct Data {
        explicit Data(const math::ParamPolynomial& polynomial) : polynomial(polynomial) {}

        math::ParamPolynomial polynomial;
    };

    utils::SharedData<Data> data_;
};

std::ostream& operator<<(std::ostream& os, const LFTemplate& lfTemplate);

} // namespace model

#endif
