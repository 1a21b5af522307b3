#ifndef KORVANTH_UTILS_SHARED_DATA_H
#define KORVANTH_UTILS_SHARED_DATA_H

#include "utils/exception.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace utils {

// Copy-on-write handle over one record: copies share the record, and
// prepareWrite() makes it private before a change.
template<class Data>
class SharedData {
public:
    SharedData() : data_(std::make_shared<Data>()) {}

    template<class Arg, class... Args,
             class = std::enable_if_t<!std::is_same_v<std::decay_t<Arg>, SharedData>>>
    explicit SharedData(Arg arg, Args... args)
        : data_(std::make_shared<Data>(std::move(arg), std::move(args)...))
    {
    }

    // The shared pointer's own copy and move are what a handle needs: they
    // take the new share before giving up the old one, so assigning from a
    // handle inside the record being released, or from itself, is safe.
    SharedData(const SharedData&) = default;
    SharedData(SharedData&&) noexcept = default;
    SharedData& operator=(const SharedData&) = default;
    SharedData& operator=(SharedData&&) noexcept = default;
    ~SharedData() = default;

    Data* operator->() const { return data_.get(); }

    void prepareWrite()
    {
        if (data_.use_count() == 1) {
            return;
        }
        if (!data_) {
            // Only a moved-from handle has no record; there is nothing to copy.
            throw NullPointerException("Shared data handle without a record");
        }
        // Keep the old record alive while it is copied: the copy may read
        // fields that only this share keeps.
        std::shared_ptr<Data> old = data_;
        data_ = std::make_shared<Data>(*old);
    }

    std::shared_ptr<Data> getPointer() const { return data_; }

    bool operator==(const SharedData& other) const { return getPointer() == other.getPointer(); }

private:
    std::shared_ptr<Data> data_;
};

} // namespace utils

#endif
