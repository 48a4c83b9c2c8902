#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

namespace {

NumberReader reader;
ReportWriter writer;
BatchFailure failure;

}  // namespace

LoopRun run_loop(BatchLoop loop, const void* context, const std::uint8_t* data, std::size_t size) {
    // fmemopen cannot open an empty buffer; /dev/null reads as one.
    std::FILE* in = size != 0 ? fmemopen(const_cast<std::uint8_t*>(data), size, "r")
                              : std::fopen("/dev/null", "r");
    char* out_text = nullptr;
    std::size_t out_size = 0;
    std::FILE* out = open_memstream(&out_text, &out_size);
    require(in != nullptr && out != nullptr, "cannot open the in-memory streams");
    reader_attach(reader, in);
    writer_attach(writer, out);
    LoopRun run;
    run.finished = loop(reader, writer, failure, context);
    require(writer_flush(writer), "writing to memory failed");
    std::fclose(in);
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
