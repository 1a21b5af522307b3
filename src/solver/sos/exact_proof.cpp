/*
 * Defines the interface's virtual destructor out of line, in one source file.
 */
#include "solver/sos/exact_proof.h"

namespace solver {

ExactProof::~ExactProof() = default;

} // namespace solver
