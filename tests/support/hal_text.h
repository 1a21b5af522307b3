#ifndef KORVANTH_TESTS_SUPPORT_HAL_TEXT_H
#define KORVANTH_TESTS_SUPPORT_HAL_TEXT_H

#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "hybrid_system/automaton.h"
#include "parser/hal/hal_reader.h"
#include "parser/hal/scanner.h"

namespace test_support {

// The automaton a HAL text describes, read through a temporary file. The
// scanner keeps its state in globals and a program reads one file, so every
// read starts the scanner afresh. A failed read raises the reader's error
// (after closing the input the reader leaves open).
inline hsys::HSAutomatonPtr readHALText(const std::string& text)
{
    char path[] = "/tmp/korvanth_hal_text_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        throw std::runtime_error("cannot create a temporary file");
    }
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    struct Remove {
        const char* path;
        ~Remove() { unlink(path); }
    } remove{path};
    if (!written) {
        throw std::runtime_error("cannot write the temporary file");
    }
    HALlex_destroy();
    loc = parser::location();
    parser::HALReader reader(path, false);
    try {
        return reader.read(hsys::HSAutomaton::create());
    } catch (...) {
        if (HALin != nullptr) {
            std::fclose(HALin);
        }
        HALin = nullptr;
        throw;
    }
}

} // namespace test_support

#endif
