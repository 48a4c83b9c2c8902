// The report line of the tower programs, "Case N: maximum height = H", written into a
// ReportWriter.
#pragma once

#include <cstdint>

#include "report_writer.h"

// Appends "Case <case_number>: maximum height = <height>\n".
void write_tower_report(ReportWriter& writer, std::int32_t case_number, std::int64_t height);

// Appends the report lines of cases first_case, first_case + 1, ..., first_case + cases - 1,
// with heights[0..cases-1], as write_tower_report would one by one.
// REQUIRES: first_case >= 0, cases >= 0 and first_case + cases - 1 <= INT32_MAX.
void write_tower_reports(ReportWriter& writer, std::int32_t first_case, std::int32_t cases,
                         const std::int64_t* heights);
