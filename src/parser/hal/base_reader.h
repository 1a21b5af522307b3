#ifndef KORVANTH_PARSER_HAL_BASE_READER_H
#define KORVANTH_PARSER_HAL_BASE_READER_H

#include <memory>
#include <sstream>
#include <string>

#include "parser/hal/location.h"
#include "parser/hal/parser_exception.h"
#include "utils/string_join.h"

namespace parser {

// Binds one input file to one model: `read` hands the model to the concrete
// parser, whose actions fill it and report errors through `error`.
template<class Model>
class BaseReader {
public:
    BaseReader(const std::string& filename, bool trace)
        : filename(filename), result(0), trace(trace), model()
    {
    }

    std::shared_ptr<Model> read(std::shared_ptr<Model> model)
    {
        this->model = model;
        result = runParser(trace);
        return this->model;
    }

    std::shared_ptr<Model> getModel() const { return model; }

    [[noreturn]] void error(const std::string& text) const { throw ParserException(text); }

    [[noreturn]] void error(const location& where, const std::string& text) const
    {
        std::ostringstream message;
        message << where << ": " << text;
        throw ParserException(message.str());
    }

    template<class... Parts>
    [[noreturn]] void error(const location& where, const Parts&... parts) const
    {
        error(where, utils::stringJoin("", parts...));
    }

protected:
    // Readers are owned by value and never deleted through this base.
    ~BaseReader() = default;

    virtual int runParser(bool trace) = 0;

    std::string filename;
    int result;
    bool trace;
    std::shared_ptr<Model> model;
};

} // namespace parser

#endif
