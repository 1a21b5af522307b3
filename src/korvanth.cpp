#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "compiler/simplifier/simplifier.h"
#include "config/config.h"
#include "config/config_reader.h"
#include "hybrid_system/automaton.h"
#include "methods/method_factory.h"
#include "parser/hal/hal_reader.h"
#include "parser/hal/parser_exception.h"
#include "utils/exception.h"
#include "utils/out_of_memory.h"
#include "utils/singleton.h"

#include <gmp.h>

namespace {

// Exit statuses: a run that ends normally or on request of the usage text,
// a run ended by a reported error, and a run refused for its command line.
const int EXIT_DONE = 0;
const int EXIT_ERROR = 1;
const int EXIT_MISUSE = 2;

// Set when the process started with standard input closed: `--hal -` then
// has nothing to read, which the /dev/null standing in for it would hide.
bool standardInputClosed = false;

// A closed standard descriptor would be handed to the next file the run
// opens, and text meant for the user would land in that file. Each gets
// /dev/null opened for reading instead: input then reads empty, and every
// write fails, which the end of the run notices.
void occupyClosedStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        if (fd == STDIN_FILENO) {
            standardInputClosed = true;
        }
        const int opened = ::open("/dev/null", O_RDONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

// Whether everything written on standard output reached it. A verdict that
// could not be written is no result: a full disk or a closed descriptor
// makes the run fail instead of ending as a success that said nothing.
bool outputWritten()
{
    std::cout.flush();
    const bool streamGood = std::cout.good();
    const bool flushed = std::fflush(stdout) == 0;
    return streamGood && flushed && !std::ferror(stdout);
}

// GMP aborts the process when an allocation fails, and its functions may
// neither return nor throw then: under an address-space limit the run would
// end in a crash. These end it with the message every other allocation
// failure gets.
void* gmpAllocate(std::size_t size)
{
    void* block = std::malloc(size);
    if (block == nullptr) {
        utils::endOutOfMemory();
    }
    return block;
}

void* gmpReallocate(void* block, std::size_t, std::size_t size)
{
    void* moved = std::realloc(block, size);
    if (moved == nullptr) {
        utils::endOutOfMemory();
    }
    return moved;
}

void gmpFree(void* block, std::size_t)
{
    std::free(block);
}

} // namespace

// Reads, simplifies and proves the named automaton and prints the verdict.
void parse_automaton(const std::string& filename);

void parse_automaton(const std::string& filename)
{
    if (filename == "-" && standardInputClosed) {
        // Read as empty, it would be answered as an automaton without modes.
        throw parser::ParserException("could not open -: standard input is closed");
    }
    parser::HALReader reader(filename, false);
    std::shared_ptr<hsys::HSAutomaton> automaton = reader.read(hsys::HSAutomaton::create());
    if (!automaton) {
        throw utils::InternalError("the reader returned no automaton");
    }
    std::cout << *automaton << std::endl;

    const auto simplifier = std::make_shared<compiler::Simplifier>();
    automaton = simplifier->simplify(*automaton);
    if (!automaton) {
        throw utils::InternalError("the simplifier returned no automaton");
    }
    std::cout << *automaton << std::endl;

    std::shared_ptr<methods::StabilityProver> prover = methods::MethodFactory::newStabilityProver();
    if (prover->isStable(automaton)) {
        std::cout << "The hybrid system is stable" << std::endl;
    } else {
        std::cout << "The hybrid system can not be proven stable" << std::endl;
    }
}

// The run itself; returns the exit status.
int run(int argc, char** argv);

int run(int argc, char** argv)
{
    try {
        // A refused setting ends the run before anything else: its settings
        // would not be the ones written.
        if (!parser::ConfigReader::read()) {
            return EXIT_ERROR;
        }

        // A process may be started with an empty argument vector.
        const std::vector<std::string> arguments = argc > 1 ? std::vector<std::string>(argv + 1, argv + argc)
                                                             : std::vector<std::string>();
        bool misuse = false;
        if (!parser::ConfigReader::parseCommandLine(arguments, &misuse)) {
            return misuse ? EXIT_MISUSE : EXIT_DONE;
        }
        if (!parser::ConfigReader::checkDegrees()) {
            return EXIT_ERROR;
        }

        utils::Singleton<config::Config>::instance().dump();

        const std::string filename = config::Config::filename();
        if (filename.empty()) {
            std::cerr << "No filename has been specified" << std::endl;
            return EXIT_MISUSE;
        }
        parse_automaton(filename);
        return EXIT_DONE;
    } catch (const utils::Exception& e) {
        std::cerr << e.what() << std::endl;
        std::cerr << e.where() << std::endl;
        return EXIT_ERROR;
    } catch (const utils::WorkerOutOfMemory& e) {
        std::cerr << e.what() << std::endl;
        return EXIT_ERROR;
    } catch (const std::bad_alloc&) {
        std::cerr << utils::OUT_OF_MEMORY << std::endl;
        return EXIT_ERROR;
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return EXIT_ERROR;
    }
}

int main(int argc, char** argv)
{
    occupyClosedStandardDescriptors();
    mp_set_memory_functions(gmpAllocate, gmpReallocate, gmpFree);
    const int status = run(argc, argv);
    if (!outputWritten()) {
        std::cerr << "Could not write the standard output" << std::endl;
        return status == EXIT_DONE ? EXIT_ERROR : status;
    }
    return status;
}
