#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "memory_source.h"

namespace {

NumberReader reader;
ReportWriter writer;
BatchFailure failure;

}  // namespace

LoopRun run_loop(BatchLoop loop, const void* context, const std::uint8_t* data, std::size_t size,
                 const ReadAheadPath* path) {
    // The input arrives in pieces of changing sizes, as from a pipe, so that the paths that read
    // more of it in the middle of a number are taken too.
    MemorySource in;
    in.text.assign(reinterpret_cast<const char*>(data), size);
    in.pieces = {7, 1, 300, 2, 5000};
    char* out_text = nullptr;
    std::size_t out_size = 0;
    std::FILE* out = open_memstream(&out_text, &out_size);
    require(out != nullptr, "cannot open the in-memory output stream");
    reader_attach(reader, memory_source(in));
    if (path != nullptr) reader.read_ahead = path->read_ahead;
    writer_attach(writer, out);
    LoopRun run;
    failure = {};
    run.finished = loop(reader, writer, failure, context);
    if (!run.finished) {
        const TextPosition at = reader_position(reader);
        run.message = std::string(failure.message) + " at " + std::to_string(at.line) + ":" +
                      std::to_string(at.column);
    }
    require(writer_flush(writer), "writing to memory failed");
    std::fclose(out);
    run.out.assign(out_text, out_size);
    std::free(out_text);
    return run;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    require(start == text.size(), "output does not end with a newline");
    return lines;
}

void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}
