// The entry point that every batch program shares: open the fixed-name input file, run the case
// loop, report a failure, check that the answers reached standard output.
#pragma once

#include <cstddef>

#include "number_reader.h"
#include "report_writer.h"

constexpr std::size_t FAILURE_MESSAGE_SIZE = 200;

// Why a case loop stopped before its terminating 0.
struct BatchFailure {
    int read_error_number = 0;              // nonzero: the input stream failed with this errno
    char message[FAILURE_MESSAGE_SIZE] = {};  // otherwise: what is wrong with the input, and where
};

// A case loop: reads cases from the reader until the terminating 0, writes one answer line per
// case. Returns false, with failure filled in, when the input is refused or cannot be read; every
// answer of the cases before the fault has been written by then.
using BatchLoop = bool (*)(NumberReader& reader, ReportWriter& writer, BatchFailure& failure);

// Fills failure from a reader whose last read_number returned read_error, or with a formatted
// message, and returns false (for `return fail(...)` in case loops).
bool fail_read(const NumberReader& reader, BatchFailure& failure);
bool fail(BatchFailure& failure, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Runs loop on the file input_name in the working directory with answers on standard output.
// On any failure prints one line "<program>: ..." on standard error. Returns the exit status:
// 0 after the terminating 0 (or an input with no number at all), 1 on any failure.
int batch_main(const char* program, const char* input_name, BatchLoop loop);
