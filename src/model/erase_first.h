#ifndef KORVANTH_MODEL_ERASE_FIRST_H
#define KORVANTH_MODEL_ERASE_FIRST_H

#include <algorithm>
#include <vector>

#include "utils/shared_data.h"

namespace model {

// Erases the first element equal to value from the list `field` of a
// copy-on-write record; false when there is none. Clones of a mode or edge
// share the record, so it is made private before the erase: only this
// handle's owner loses the element.
template<class Data, class T>
bool eraseFirst(utils::SharedData<Data>& record, std::vector<T> Data::*field, const T& value)
{
    const std::vector<T>& present = (*record).*field;
    const auto found = std::find(present.begin(), present.end(), value);
    if (found == present.end()) {
        return false;
    }
    const auto index = found - present.begin();
    std::vector<T>& own = record.write()->*field;
    own.erase(own.begin() + index);
    return true;
}

} // namespace model

#endif
