#ifndef KORVANTH_UTILS_SYMBOL_TABLE_H
#define KORVANTH_UTILS_SYMBOL_TABLE_H

#include "utils/iterator.h"
#include "utils/shared_data.h"

#include <map>
#include <memory>
#include <string>

namespace utils {

// Table from names to handles of objects with identity. Copies share their
// entries: an entry added through any copy is seen through all of them.
// Stored handles are not checked and may be null.
template<class T, class Key = std::string>
class SymbolTable {
public:
    using Handle = std::shared_ptr<T>;
    using iterator = FilterIterator<const Handle>;

    struct Data {
        std::map<Key, Handle> entries;
    };

    SymbolTable() = default;
    SymbolTable(const SymbolTable&) = default;
    SymbolTable& operator=(const SymbolTable&) = default;
    ~SymbolTable() = default;

    bool empty() const { return data_->entries.empty(); }

    // Stores the handle under the key unless the key is present and overwrite
    // is false; tells whether it stored it.
    bool add(const Key& key, const Handle& handle, bool overwrite)
    {
        // Copies share their entries by design: the table is written in
        // place, never detached.
        auto& entries = data_.shared()->entries;
        auto it = entries.find(key);
        if (it != entries.end()) {
            if (!overwrite) {
                return false;
            }
            it->second = handle;
            return true;
        }
        entries.emplace_hint(it, key, handle);
        return true;
    }

    // A null handle for an absent key.
    const Handle& get(const Key& key) const
    {
        const auto& entries = data_->entries;
        auto it = entries.find(key);
        if (it == entries.end()) {
            static const Handle DEF_RETURN;
            return DEF_RETURN;
        }
        return it->second;
    }

    // Stands on the key's entry, or equals end() when the key is absent; walks
    // on in key order up to the end of the table.
    iterator find(const Key& key) const { return makeIterator(entries().find(key)); }
    iterator begin() const { return makeIterator(entries().begin()); }
    iterator end() const { return makeIterator(entries().end()); }

private:
    using Map = std::map<Key, Handle>;

    const Map& entries() const { return data_->entries; }

    // All iterators of a table wrap the same (constant) map iterator type, so
    // that find() and end() compare as the map's iterators do.
    iterator makeIterator(typename Map::const_iterator it) const
    {
        return iterator(it, entries().end(), Unfiltered(), ValueGetter());
    }

    SharedData<Data> data_;
};

} // namespace utils

#endif
