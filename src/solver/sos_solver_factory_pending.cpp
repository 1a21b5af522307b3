// Stands in for the SOS chain's factory until it is built; removed then.
#include "solver/solver_factory.h"
#include "utils/exception.h"

namespace solver {

std::shared_ptr<SOSSolver> SolverFactory::newSOSSolver()
{
    throw utils::NotYetImplementedException("NotYetImplemented");
}

} // namespace solver
