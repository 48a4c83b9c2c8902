/*
 * Runs a case loop between an input file and standard output, and turns its outcome into messages
 * and an exit status. The reader, writer and failure record are single static objects, so only one
 * batch can run at a time. A loop that stops early can fill the record through the fail helpers,
 * and the stored error number decides which message is printed.
 */
#include "batch_main.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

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
    // Text too long for the array is cut, and still ends in a zero byte.
    std::vsnprintf(f.message, sizeof f.message, format, args);
    va_end(args);
    return false;
}

int batch_main(const char* program, const char* input_name, BatchLoop loop) {
    std::FILE* input = std::fopen(input_name, "r");
    if (input == nullptr) {
        std::fprintf(stderr, "%s: cannot open %s: %s\n", program, input_name, std::strerror(errno));
        return 1;
    }
    reader_attach(reader, input);
    writer_attach(writer, stdout);
    bool finished = loop(reader, writer, failure);
    std::fclose(input);
    // The answers before a fault go out first, so they precede its message.
    bool written = writer_flush(writer);
    if (!finished) {
        if (failure.read_error_number != 0) {
            std::fprintf(stderr, "%s: cannot read %s: %s\n", program, input_name,
                         std::strerror(failure.read_error_number));
        } else {
            std::fprintf(stderr, "%s: %s: %s\n", program, input_name, failure.message);
        }
    }
    if (!written) {
        std::fprintf(stderr, "%s: cannot write standard output: %s\n", program,
                     std::strerror(writer.error_number));
    }
    return finished && written ? 0 : 1;
}
