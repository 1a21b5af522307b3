#ifndef KORVANTH_PARSER_HAL_LOCATION_H
#define KORVANTH_PARSER_HAL_LOCATION_H

#include <cstdint>
#include <ostream>
#include <string>

namespace parser {

// A point in the source text: line and column both count from 1, columns
// count bytes.
class position {
public:
    typedef const std::string filename_type;
    typedef std::uint32_t counter_type;

    explicit position(filename_type* f = nullptr, counter_type l = 1, counter_type c = 1)
        : filename(f), line(l), column(c)
    {
    }

    void initialize(filename_type* f = nullptr, counter_type l = 1, counter_type c = 1)
    {
        filename = f;
        line = l;
        column = c;
    }

    // Moves to the first column `count` lines further on.
    void lines(int count = 1)
    {
        if (count != 0) {
            column = 1;
            line = add(line, count);
        }
    }

    void columns(int count = 1) { column = add(column, count); }

    filename_type* filename;
    counter_type line;
    counter_type column;

private:
    // value + count, but never below 1.
    static counter_type add(counter_type value, int count)
    {
        if (count > 0) {
            return value + static_cast<counter_type>(count);
        }
        const counter_type back = static_cast<counter_type>(-static_cast<std::int64_t>(count));
        return back < value ? value - back : 1;
    }
};

// A span of the source text; `end` is one column past its last byte.
class location {
public:
    typedef position::filename_type filename_type;
    typedef position::counter_type counter_type;

    location(const position& b, const position& e) : begin(b), end(e) {}

    explicit location(const position& p = position()) : begin(p), end(p) {}

    explicit location(filename_type* f, counter_type l = 1, counter_type c = 1) : begin(f, l, c), end(f, l, c) {}

    void initialize(filename_type* f = nullptr, counter_type l = 1, counter_type c = 1)
    {
        begin.initialize(f, l, c);
        end = begin;
    }

    // The next span starts where this one ends.
    void step() { begin = end; }

    void columns(int count = 1) { end.columns(count); }
    void lines(int count = 1) { end.lines(count); }

    position begin;
    position end;
};

// "L.C", preceded by "file:" when the position has a file name.
inline std::ostream& operator<<(std::ostream& os, const position& where)
{
    if (where.filename != nullptr) {
        os << *where.filename << ':';
    }
    return os << where.line << '.' << where.column;
}

// "L.C", "L.C-C2" or "L.C-L2.C2", where C2 is the column of the last byte of
// the span.
inline std::ostream& operator<<(std::ostream& os, const location& where)
{
    const location::counter_type last = where.end.column > 0 ? where.end.column - 1 : 0;
    os << where.begin;
    if (where.end.filename != nullptr
        && (where.begin.filename == nullptr || *where.begin.filename != *where.end.filename)) {
        os << '-' << *where.end.filename << ':' << where.end.line << '.' << last;
    } else if (where.begin.line < where.end.line) {
        os << '-' << where.end.line << '.' << last;
    } else if (where.begin.column < last) {
        os << '-' << last;
    }
    return os;
}

} // namespace parser

#endif
