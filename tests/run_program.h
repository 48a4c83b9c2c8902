// Runs a built program the way a user does: in a fresh temporary folder that holds its input.
#pragma once

#include <string>

struct ProgramRun {
    std::string out;  // standard output
    std::string err;  // standard error
    int status = -1;  // exit status, or -1 if the program did not exit normally
};

// How the input file is laid out in the temporary folder.
enum class InputKind { file, missing, folder };

// Runs program (a path) without arguments in a new temporary folder that holds input_name with
// contents (or, per kind, no such file or a folder of that name), with
// standard output written to stdout_path when one is given. Removes the folder afterwards.
ProgramRun run_program(const std::string& program, const std::string& input_name,
                       const std::string& contents, InputKind kind = InputKind::file,
                       const char* stdout_path = nullptr);

// Expects run to have printed out and err and to have ended with status; label names the row.
void expect_run(const ProgramRun& run, const std::string& out, const std::string& err, int status,
                const std::string& label);

// Runs with the input file holding contents.
inline ProgramRun run_on(const std::string& program, const std::string& input_name,
                         const std::string& contents) {
    return run_program(program, input_name, contents);
}
