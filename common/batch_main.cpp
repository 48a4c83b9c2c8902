#include "batch_main.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "progress.h"
#include "version.h"

namespace {

NumberReader reader;
ReportWriter writer;
BatchFailure failure;

}  // namespace

bool fail_read(const NumberReader& r, BatchFailure& f) {
    f.read_error_number = r.error_number;
    return false;
}

bool fail(BatchFailure& f, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(f.message, sizeof f.message, format, args);
    va_end(args);
    return false;
}

namespace {

// Runs the program's loop on its input file, with answers on standard output; prints the one
// message of a failure and returns the exit status.
int run_batch(const BatchProgram& program) {
    std::FILE* input = std::fopen(program.input_name, "r");
    if (input == nullptr) {
        std::fprintf(stderr, "%s: cannot open %s: %s\n", program.name, program.input_name,
                     std::strerror(errno));
        return 1;
    }
    reader_attach(reader, fileno(input));
    writer_attach(writer, stdout);
    progress_start(program.name);
    const bool finished = program.loop(reader, writer, failure, program.context);
    std::fclose(input);
    progress_erase();
    // The answers before a fault go out first, so they precede its message.
    const bool written = writer_flush(writer);
    // One message: a fault of the input says where it is, so it is the one told when standard
    // output has failed too.
    if (!finished && failure.read_error_number != 0) {
        std::fprintf(stderr, "%s: cannot read %s: %s\n", program.name, program.input_name,
                     std::strerror(failure.read_error_number));
    } else if (!finished) {
        std::fprintf(stderr, "%s: %s: %s\n", program.name, program.input_name, failure.message);
    } else if (!written) {
        std::fprintf(stderr, "%s: cannot write standard output: %s\n", program.name,
                     std::strerror(writer.error_number));
    }
    return finished && written ? 0 : 1;
}

void print_usage(const BatchProgram& program) {
    std::printf(
        "Usage: %s [--help | --version]\n"
        "\n"
        "Reads %s in the working directory and prints one line per case:\n"
        "%s"
        "\n"
        "The input file's name is fixed. To answer a file of another name, run the program in\n"
        "that file's folder under the fixed name, for instance: ln -s myfile.in %s\n"
        "\n"
        "Exit status: 0 once the input's terminating 0 is read (or when it holds no number at\n"
        "all); 1 on any fault, with one message on standard error.\n",
        program.name, program.input_name, program.answers, program.input_name);
}

}  // namespace

int batch_main(const BatchProgram& program, int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        print_usage(program);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", program.name, PROGRAM_VERSION);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    if (argc > 1) {
        std::fprintf(stderr,
                     "%s: arguments ignored: the input is always %s in the working "
                     "directory\n",
                     program.name, program.input_name);
    }
    return run_batch(program);
}
