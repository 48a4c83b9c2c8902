#include "tower_check.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <stdexcept>

namespace {

// Reads a decimal number without sign at text[at...], moving at past it; false if there is none
// or it does not fit 63 bits.
bool take_number(const std::string& text, std::size_t& at, std::int64_t& value) {
    const std::size_t start = at;
    value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        if (value > (INT64_MAX - 9) / 10) return false;
        value = value * 10 + (text[at] - '0');
        ++at;
    }
    return at > start && at - start <= 19;
}

// Matches literal at text[at...], moving at past it.
bool take_text(const std::string& text, std::size_t& at, const std::string& literal) {
    if (text.compare(at, literal.size(), literal) != 0) return false;
    at += literal.size();
    return true;
}

// The report line "Case <case_number>: maximum height = <height>", read into height.
bool parse_report(const std::string& line, std::int64_t case_number, std::int64_t& height) {
    std::size_t at = 0;
    std::int64_t number = 0;
    return take_text(line, at, "Case ") && take_number(line, at, number) && number == case_number &&
           take_text(line, at, ": maximum height = ") && take_number(line, at, height) &&
           at == line.size();
}

struct Level {
    std::int64_t block;
    std::array<std::int64_t, 3> numbers;  // long side, short side, height
};

bool parse_level(const std::string& line, Level& level) {
    std::size_t at = 0;
    return take_text(line, at, "  block ") && take_number(line, at, level.block) &&
           take_text(line, at, ": base ") && take_number(line, at, level.numbers[0]) &&
           take_text(line, at, " x ") && take_number(line, at, level.numbers[1]) &&
           take_text(line, at, ", height ") && take_number(line, at, level.numbers[2]) &&
           at == line.size();
}

std::vector<std::string> lines_of(const std::string& output) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = output.find('\n', start);
        if (end == std::string::npos) throw std::runtime_error("the output ends without a newline");
        lines.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// What is wrong with the levels of one case, or "".
std::string check_levels(const std::vector<Level>& levels, const std::vector<Block>& blocks,
                         std::int64_t height) {
    if (levels.empty()) return "no levels";
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const Level& level = levels[i];
        const std::string where = "level " + std::to_string(i + 1) + " from the bottom: ";
        if (level.block < 1 || level.block > static_cast<std::int64_t>(blocks.size())) {
            return where + "no block " + std::to_string(level.block);
        }
        const Block& b = blocks[static_cast<std::size_t>(level.block - 1)];
        std::array<std::int64_t, 3> dimensions = {b.x, b.y, b.z};
        std::array<std::int64_t, 3> numbers = level.numbers;
        std::sort(dimensions.begin(), dimensions.end());
        std::sort(numbers.begin(), numbers.end());
        if (numbers != dimensions) return where + "not the dimensions of its block";
        if (level.numbers[0] < level.numbers[1]) return where + "the longer side is not first";
        if (i > 0) {
            const Level& below = levels[i - 1];
            if (level.numbers[0] >= below.numbers[0] || level.numbers[1] >= below.numbers[1]) {
                return where + "its base does not fit on the one below";
            }
        }
        sum += level.numbers[2];
    }
    if (sum != height) return "the levels add up to " + std::to_string(sum);
    return "";
}

}  // namespace

std::vector<std::int64_t> report_heights(const std::string& output) {
    std::vector<std::int64_t> heights;
    for (const std::string& line : lines_of(output)) {
        if (line.rfind("Case ", 0) != 0) continue;
        std::int64_t height = 0;
        if (!parse_report(line, static_cast<std::int64_t>(heights.size()) + 1, height)) {
            throw std::runtime_error("not a report line in turn: " + line);
        }
        heights.push_back(height);
    }
    return heights;
}

std::string check_explained_towers(const std::string& output,
                                   const std::vector<std::vector<Block>>& cases,
                                   const std::vector<std::int64_t>& heights) {
    if (heights.size() != cases.size()) return "expected heights for every case";
    const std::vector<std::string> lines = lines_of(output);
    std::size_t next = 0;
    for (std::size_t c = 0; c < cases.size(); ++c) {
        const std::string where = "case " + std::to_string(c + 1) + ": ";
        std::int64_t height = 0;
        if (next == lines.size() ||
            !parse_report(lines[next], static_cast<std::int64_t>(c) + 1, height)) {
            return where + "no report line";
        }
        ++next;
        if (height != heights[c]) {
            return where + "height " + std::to_string(height) + ", expected " +
                   std::to_string(heights[c]);
        }
        std::vector<Level> levels;
        Level level;
        while (next < lines.size() && parse_level(lines[next], level)) {
            levels.push_back(level);
            ++next;
        }
        const std::string fault = check_levels(levels, cases[c], height);
        if (!fault.empty()) return where + fault;
    }
    if (next != lines.size()) return "a line after the last case: " + lines[next];
    return "";
}

std::string tower_file(const std::vector<std::vector<Block>>& cases) {
    std::ostringstream text;
    for (const std::vector<Block>& blocks : cases) {
        text << blocks.size() << '\n';
        for (const Block& b : blocks) text << b.x << ' ' << b.y << ' ' << b.z << '\n';
    }
    text << "0\n";
    return text.str();
}
