#include "explain_report.h"

#include <cstdio>
#include <initializer_list>

#include "decimal_text.h"
#include "explain_solver.h"
#include "tower_report.h"

namespace {

// Writes "Case <case_number>: no tower: <reason>\n".
void write_no_tower(ReportWriter& writer, std::int32_t case_number, const char* reason) {
    char line[128];
    const int length =
        std::snprintf(line, sizeof line, "Case %d: no tower: %s\n", case_number, reason);
    write_text(writer, line, static_cast<std::size_t>(length));
}

// Appends "  block <block>: base <long_side> x <short_side>, height <height>\n".
void write_tower_level(ReportWriter& w, std::int32_t block, std::int32_t long_side,
                       std::int32_t short_side, std::int32_t height) {
    static constexpr char BLOCK[] = "  block ";
    static constexpr char BASE[] = ": base ";
    static constexpr char BY[] = " x ";
    static constexpr char HEIGHT[] = ", height ";
    // Four numbers of at most 11 bytes and 27 bytes of text, and 7 bytes past the last number.
    char* out = writer_line_room(w, 80);
    out = put_text(out, BLOCK, sizeof BLOCK - 1);
    out = put_int(out, block);
    out = put_text(out, BASE, sizeof BASE - 1);
    out = put_int(out, long_side);
    out = put_text(out, BY, sizeof BY - 1);
    out = put_int(out, short_side);
    out = put_text(out, HEIGHT, sizeof HEIGHT - 1);
    out = put_int(out, height);
    *out++ = '\n';
    writer_line_done(w, out);
}

}  // namespace

void report_explained_case(ReportWriter& writer, std::int32_t case_number, std::int32_t count,
                           const Block* blocks) {
    if (count <= 0) {
        char reason[64];
        std::snprintf(reason, sizeof reason, "the block count %d is negative", count);
        write_no_tower(writer, case_number, reason);
        return;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        for (const std::int32_t side : {blocks[i].x, blocks[i].y, blocks[i].z}) {
            if (side <= 0) {
                char reason[64];
                std::snprintf(reason, sizeof reason, "block %d has a side of %d", i + 1, side);
                write_no_tower(writer, case_number, reason);
                return;
            }
        }
    }
    const ExplainedTower tower = solve_explain(count, blocks);
    write_tower_report(writer, case_number, tower.height);
    for (std::int32_t i = 0; i < tower.level_count; ++i) {
        const TowerLevel& level = tower.levels[i];
        write_tower_level(writer, level.block + 1, level.long_side, level.short_side, level.height);
    }
}
