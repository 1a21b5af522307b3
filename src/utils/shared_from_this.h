#ifndef KORVANTH_UTILS_SHARED_FROM_THIS_H
#define KORVANTH_UTILS_SHARED_FROM_THIS_H

#include <memory>

namespace utils {

// Holds the one weak self-reference of an object, however many
// inheritable_enable_shared_from_this bases its class has: they all share it
// as a virtual base.
class MultipleInheritableEnableSharedFromThis
    : public std::enable_shared_from_this<MultipleInheritableEnableSharedFromThis> {
public:
    virtual ~MultipleInheritableEnableSharedFromThis();
};

// Lets an object hand out a shared pointer to itself, typed as T, also when
// its class inherits this ability along several paths. The object must be
// owned by a shared pointer; otherwise std::bad_weak_ptr is thrown.
template<class T>
class inheritable_enable_shared_from_this : public virtual MultipleInheritableEnableSharedFromThis {
public:
    std::shared_ptr<const T> shared_from_this() const
    {
        return std::dynamic_pointer_cast<const T>(
            MultipleInheritableEnableSharedFromThis::shared_from_this());
    }
};

} // namespace utils

#endif
