/*
 * Builds symbols and prints them by their bare name.
 */
#include "math/symbol.h"

#include <ostream>
#include <utility>

namespace math {

Symbol::Data::Data(std::string name_, bool convergent_, SymbolType type_)
    : name(std::move(name_)), convergent(convergent_), type(type_)
{
}

namespace {

// The record is made on first call, so a symbol default-constructed during static initialization
// in another file already finds it.
const utils::SharedData<Symbol::Data>& placeholder_symbol()
{
    static const utils::SharedData<Symbol::Data> record(std::string("#DUMMY SYMBOL"), false, SymbolType::NONE);
    return record;
}

} // namespace

Symbol::Symbol() : data_(placeholder_symbol()) {}

Symbol::Symbol(const std::string& name, bool convergent, SymbolType type) : data_(name, convergent, type) {}

std::ostream& operator<<(std::ostream& os, const Symbol& symbol)
{
    return os << symbol.name();
}

} // namespace math
