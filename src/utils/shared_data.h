#ifndef KORVANTH_UTILS_SHARED_DATA_H
#define KORVANTH_UTILS_SHARED_DATA_H

#include "utils/exception.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace utils {

// Copy-on-write handle over one record: copies share the record until one of
// them writes. Reading goes through a const body; write() gives the only
// writable body, after making the record private to this handle, so a
// change can no longer reach a sibling by a forgotten copy.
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

    const Data* operator->() const { return data_.get(); }
    const Data& operator*() const { return *data_; }

    // The record, made private first. The body stays writable until the
    // handle is next copied: a copy taken after this call shares the record
    // again, so call write() anew after anything that may copy the handle.
    Data* write()
    {
        if (!data_) {
            // Only a moved-from handle has no record; there is nothing to write.
            throw NullPointerException("Shared data handle without a record");
        }
        if (data_.use_count() != 1) {
            // Keep the old record alive while it is copied: the copy may read
            // fields that only this share keeps.
            std::shared_ptr<Data> old = data_;
            data_ = std::make_shared<Data>(*old);
        }
        return data_.get();
    }

    // The record as every copy sees it, writable without detaching. Only for
    // a record whose changes are meant to reach all its copies; each use says
    // why.
    Data* shared() const { return data_.get(); }

    std::shared_ptr<const Data> getPointer() const { return data_; }

    // Whether both handles stand for the one record: then their contents are
    // equal without looking inside.
    bool sameRecord(const SharedData& other) const { return data_ == other.data_; }

    // Identity of the record, not equality of contents.
    bool operator==(const SharedData& other) const { return sameRecord(other); }

private:
    std::shared_ptr<Data> data_;
};

} // namespace utils

#endif
