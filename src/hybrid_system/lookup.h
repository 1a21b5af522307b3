#ifndef KORVANTH_HYBRID_SYSTEM_LOOKUP_H
#define KORVANTH_HYBRID_SYSTEM_LOOKUP_H

// Lookups in the model's name and identity tables, and the null check of the
// printers, shared by the model's own source files.

#include <memory>
#include <string>

#include "hybrid_system/hs_exception.h"
#include "utils/exception.h"

namespace hsys {
namespace detail {

// The object behind a handle that a printer is about to write; a null handle
// is an error.
template<class T>
const T& deref(const std::shared_ptr<T>& object)
{
    if (!object) {
        throw utils::NullPointerException("NullPointer");
    }
    return *object;
}

// The handle stored under the key, or a null handle when the key is absent.
template<class Map, class Key>
typename Map::mapped_type findOrNull(const Map& map, const Key& key)
{
    const auto it = map.find(key);
    return it == map.end() ? typename Map::mapped_type() : it->second;
}

// Stores a port under its name; the names within one port map differ.
template<class PortMap>
void addNamedPort(PortMap& ports, const typename PortMap::mapped_type& port, const char* nullMessage,
                  const char* duplicateMessage)
{
    if (!port) {
        throw HSException(nullMessage);
    }
    if (!ports.emplace(port->name(), port).second) {
        throw HSException(duplicateMessage);
    }
}

} // namespace detail
} // namespace hsys

#endif
