#include "batch_main.h"

#include <poll.h>
#include <unistd.h>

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
// The source reader_attach made for the input file, which read_or_hand_over reads through.
ByteSource input_source;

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

// The progress clock's hook: answers found more than about a second ago are handed over, so that
// a run that is killed loses at most the last second of them.
void hand_over_answers() {
    writer_hand_over(writer);
}

// Reads the input file, but first hands the answers over when the input has nothing for us now:
// a slow writer must not hold back the answers of what it has sent.
long read_or_hand_over(void* /*context*/, char* to, std::size_t max) {
    pollfd ready = {reader.descriptor, POLLIN, 0};
    if (poll(&ready, 1, 0) == 0) writer_hand_over(writer);
    return input_source.read_some(input_source.context, to, max);
}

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
    // On a terminal each answer appears when its case is done; elsewhere they go out in large
    // pieces, and at least once a second.
    const bool terminal = isatty(STDOUT_FILENO) != 0;
    writer_attach(writer, STDOUT_FILENO, terminal);
    if (!terminal) {
        input_source = reader.source;
        reader.source = ByteSource{read_or_hand_over, nullptr};
    }
    progress_start(program.name, terminal ? nullptr : hand_over_answers);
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
        // Where the fault is, as compilers and GNU tools say it.
        const TextPosition at = reader_position(reader);
        std::fprintf(stderr, "%s: %s:%llu:%llu: %s\n", program.name, program.input_name,
                     static_cast<unsigned long long>(at.line),
                     static_cast<unsigned long long>(at.column), failure.message);
    } else if (!written) {
        std::fprintf(stderr, "%s: cannot write standard output: %s\n", program.name,
                     std::strerror(writer.error_number));
    }
    return finished && written ? 0 : 1;
}

// Writes text to standard output as the answers are written; on a failure prints the message
// the batch path prints. Returns the exit status.
int print_text(const BatchProgram& program, const char* text) {
    const int error_number = write_all(STDOUT_FILENO, text, std::strlen(text));
    if (error_number == 0) return 0;
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", program.name,
                 std::strerror(error_number));
    return 1;
}

int print_usage(const BatchProgram& program) {
    char text[2048];
    std::snprintf(text, sizeof text,
                  "Usage: %s [--help | --version]\n"
                  "\n"
                  "Reads %s in the working directory:\n"
                  "%s"
                  "Prints one line per case:\n"
                  "%s"
                  "\n"
                  "The input file's name is fixed. To answer a file of another name, run the\n"
                  "program in that file's folder under the fixed name, for instance:\n"
                  "  ln -s myfile.in %s\n"
                  "\n"
                  "Exit status: 0 once the input's terminating 0 is read (or when it holds no\n"
                  "number at all); 1 on any fault, with one message on standard error.\n"
                  "\n"
                  "See %s(1).\n",
                  program.name, program.input_name, program.input_format, program.answers,
                  program.input_name, program.name);
    return print_text(program, text);
}

}  // namespace

int batch_main(const BatchProgram& program, int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return print_usage(program);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        char text[200];
        std::snprintf(text, sizeof text, "%s %s\n", program.name, PROGRAM_VERSION);
        return print_text(program, text);
    }
    if (argc > 1) {
        std::fprintf(stderr,
                     "%s: arguments ignored: the input is always %s in the working "
                     "directory\n",
                     program.name, program.input_name);
    }
    return run_batch(program);
}
