#include "utils/variant.h"

#include <limits>
#include <sstream>

#include <boost/io/ios_state.hpp>

#include "utils/exception.h"
#include "utils/number_text.h"

namespace utils {
namespace VariantDetail {

BaseVariantImpl::~BaseVariantImpl() = default;

std::istream& BaseVariantImpl::read(std::istream& stream)
{
    return stream;
}

std::ostream& BaseVariantImpl::write(std::ostream& stream) const
{
    return stream;
}

std::istream& readValue(std::istream& stream, bool& value)
{
    boost::io::ios_flags_saver saver(stream);
    return stream >> std::boolalpha >> value;
}

std::ostream& writeValue(std::ostream& stream, const bool& value)
{
    boost::io::ios_flags_saver saver(stream);
    return stream << std::boolalpha << value;
}

std::ostream& writeValue(std::ostream& stream, const double& value)
{
    return stream << exactText(value);
}

// Standard extraction knows no not-a-number, so the word "NaN" is taken
// here. Only those three letters, with nothing before them, make a NaN; any
// partial match is given back to the stream. Every other text goes to
// standard extraction, on which "nan", "inf" and "-inf" (the words the
// writer above uses) fail with 0.
std::istream& readValue(std::istream& stream, double& value)
{
    typedef std::istream::traits_type traits;
    if (stream.peek() == traits::to_int_type('N')) {
        stream.get();
        if (stream.peek() == traits::to_int_type('a')) {
            stream.get();
            if (stream.peek() == traits::to_int_type('N')) {
                stream.get();
                value = std::numeric_limits<double>::quiet_NaN();
                return stream;
            }
            stream.putback('a');
        }
        stream.putback('N');
    }
    return stream >> value;
}

void throwWrongType(const BaseVariantImpl& held)
{
    std::ostringstream message;
    message << "could not cast ";
    held.write(message);
    message << " to requested type";
    throw WrongUsage(message.str());
}

void throwNoValue()
{
    throw NullPointerException("NullPointer");
}

} // namespace VariantDetail
} // namespace utils
