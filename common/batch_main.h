// The entry point that every batch program shares: read the command line, open the input file (the
// one named, standard input, or the fixed name), run the case loop, report a failure, check that
// the answers reached standard output.
#pragma once

#include <cstddef>

#include "number_reader.h"
#include "report_writer.h"

constexpr std::size_t FAILURE_MESSAGE_SIZE = 256;

// The exit status of a run whose command line is refused.
constexpr int USAGE_STATUS = 2;

// Why a case loop stopped before its terminating 0.
struct BatchFailure {
    int read_error_number = 0;                // nonzero: the input stream failed with this errno
    char message[FAILURE_MESSAGE_SIZE] = {};  // otherwise: what is wrong with the input, and where
    // Where the fault is, when the case loop names it (a number read well before the last read);
    // otherwise it is where the reader's last read stopped (reader_position).
    bool positioned = false;
    TextPosition position = {};
};

// A case loop: reads cases from the reader until the terminating 0, writes one answer line per
// case. Returns false, with failure filled in, when the input is refused or cannot be read; every
// answer of the cases before the fault has been written by then. context is what the program
// handed batch_main for the loop (which solver to use, say), or nullptr.
using BatchLoop = bool (*)(NumberReader& reader, ReportWriter& writer, BatchFailure& failure,
                           const void* context);

// Fills failure from a reader whose last read_number returned read_error, or with a formatted
// message, and returns false (for `return fail(...)` in case loops).
bool fail_read(const NumberReader& reader, BatchFailure& failure);
bool fail(BatchFailure& failure, const char* format, ...) __attribute__((format(printf, 2, 3)));

// An option of a program's own, given as "NAME VALUE" or "NAME=VALUE" before "--".
struct BatchOption {
    const char* name;        // e.g. "--steps"
    const char* value_name;  // the value in the usage lines, e.g. "FIRST-LAST"
    const char* help;        // for --help: what it does, lines shorter than 74 columns, each ending
                             // in a newline (indented by batch_main)
    const char* wants;       // for a refused value: what the value must be
    // Takes the value into the setting it gives (into); false when the value is refused.
    bool (*take)(const char* value, void* into);
    void* into;  // the program's setting, which its loop's context can point at
};

// The most options a program has of its own.
constexpr int MAX_BATCH_OPTIONS = 8;

// A batch program: its name, its fixed input file, its case loop, a few lines for --help on
// what it reads and prints (each line of them shorter than 80 columns), and its own options.
struct BatchProgram {
    const char* name;          // e.g. "tower_closure"
    const char* input_name;    // the input file read without a named one, e.g. "tolvane.in"
    const char* input_format;  // for --help: what the input file holds, ending in a newline
    const char* answers;       // for --help: what each output line holds, ending in a newline
    BatchLoop loop;
    const void* context;                   // handed to loop
    const BatchOption* options = nullptr;  // option_count of them, each given at most once
    int option_count = 0;                  // at most MAX_BATCH_OPTIONS
};

// The whole of a batch program's main(argc, argv). The command line is "[OPTION...] [FILE]", the
// options those of the program, or --help or --version alone: with --help or --version it prints
// the usage or "<name> <version>" on standard output and returns 0. Otherwise each option's take
// is given its value, and then it runs the program's loop on FILE, on standard input when FILE
// is "-", or without FILE on the program's input_name in the working directory, with answers on
// standard output; messages name the input as given ("(standard input)" for "-"). After "--"
// every argument is taken as a file. A second file, an unknown option, an option given twice or
// without a value, a value its take refuses, or --help and --version with other arguments are
// refused: a line saying why and the usage lines on standard error, and USAGE_STATUS. On any other
// failure it prints one line "<name>: ..." on standard error: the input's fault when there is one,
// even if standard output failed too. Returns the exit status: 0 after the terminating 0 (or an
// input with no number at all), 1 on any failure.
int batch_main(const BatchProgram& program, int argc, char** argv);
