#ifndef KORVANTH_MATH_SYMBOL_H
#define KORVANTH_MATH_SYMBOL_H

#include <iosfwd>
#include <string>

#include "math/order.h"
#include "utils/shared_data.h"

namespace writer {
class LaTeX;
}

namespace math {

// The role of a state variable.
enum class SymbolType : int {
    NONE = 0,
    INPUT = 1,
    STATE = 2,
    OUTPUT = 3
};

// A named real-valued variable. Symbols are identified by their name alone;
// the record behind a handle never changes once made.
class Symbol {
public:
    struct Data {
        Data(std::string name, bool convergent, SymbolType type);

        std::string name;
        bool convergent;
        SymbolType type;
    };

    // The placeholder symbol "#DUMMY SYMBOL"; every default-constructed
    // symbol shares its one record.
    Symbol();
    Symbol(const std::string& name, bool convergent, SymbolType type);
    // Moves copy on purpose: a moved-from handle must stay usable.
    Symbol(const Symbol& other) = default;
    Symbol& operator=(const Symbol& other) = default;
    ~Symbol() = default;

    const std::string& name() const { return data_->name; }
    bool convergent() const { return data_->convergent; }
    SymbolType type() const { return data_->type; }

    bool operator==(const Symbol& other) const { return data_.sameRecord(other.data_) || name() == other.name(); }
    bool operator!=(const Symbol& other) const { return name() != other.name(); }
    bool operator<(const Symbol& other) const { return name() < other.name(); }
    bool operator<=(const Symbol& other) const { return name() <= other.name(); }
    bool operator>(const Symbol& other) const { return name() > other.name(); }
    bool operator>=(const Symbol& other) const { return name() >= other.name(); }

private:
    utils::SharedData<Data> data_;
};

std::ostream& operator<<(std::ostream& os, const Symbol& symbol);
writer::LaTeX& operator<<(writer::LaTeX& latex, const Symbol& symbol);

template<>
class Order<Symbol> {
public:
    bool operator()(const Symbol& a, const Symbol& b) const { return Order<std::string>()(a.name(), b.name()); }
};

} // namespace math

#endif
