/*
 * Defines the virtual destructor that makes the base polymorphic, as dynamic_pointer_cast needs.
 */
#include "utils/shared_from_this.h"

namespace utils {

MultipleInheritableEnableSharedFromThis::~MultipleInheritableEnableSharedFromThis() = default;

} // namespace utils
