#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

namespace {

NumberReader reader;
ReportWriter writer;
BatchFailure failure;

bool is_space(std::uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

}  // namespace

LoopRun run_loop(BatchLoop loop, const std::uint8_t* data, std::size_t size) {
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
    run.finished = loop(reader, writer, failure);
    require(writer_flush(writer), "writing to memory failed");
    std::fclose(in);
    std::fclose(out);
    run.out.assign(out_text, out_size);
    std::free(out_text);
    return run;
}

Scan scan_numbers(const std::uint8_t* data, std::size_t size) {
    Scan scan;
    std::size_t i = 0;
    for (;;) {
        while (i < size && is_space(data[i])) ++i;
        if (i == size) {
            scan.ends_cleanly = true;
            return scan;
        }
        bool negative = data[i] == '-';
        if (data[i] == '-' || data[i] == '+') ++i;
        if (i == size || !is_digit(data[i])) return scan;
        std::int64_t value = 0;
        for (; i < size && is_digit(data[i]); ++i) {
            if (value <= (std::int64_t{1} << 32)) value = value * 10 + (data[i] - '0');
        }
        if (negative) value = -value;
        if (value > INT32_MAX || value < INT32_MIN) return scan;
        scan.numbers.push_back(value);
    }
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
