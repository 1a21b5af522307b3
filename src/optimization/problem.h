#ifndef KORVANTH_OPTIMIZATION_PROBLEM_H
#define KORVANTH_OPTIMIZATION_PROBLEM_H

namespace optimization {

// Root of the problem forms that travel down the solver chain (stability
// problem, constraint system, LMI problem). It holds nothing; the forms that
// may meet in one class inherit it virtually.
class Problem {
public:
    Problem() = default;
    Problem(const Problem&) = default;
    Problem& operator=(const Problem&) = default;
    virtual ~Problem();
};

} // namespace optimization

#endif
