// Runs a built program the way a user does: in a fresh temporary folder that holds its input.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ProgramRun {
    std::string out;                // standard output
    std::string err;                // standard error
    int status = -1;                // exit status, or -1 if the program did not exit normally
    int signal = 0;                 // the signal that ended it, if one did (not the time limit)
    bool timed_out = false;         // the program was stopped after the run's time limit
    std::string kept;               // the file RunOptions::keep names, as the run left it
    bool stopped_on_sight = false;  // killed, still running, once RunOptions::stop_on_sight showed
    // Where the test reads standard output as it comes (RunOptions::stdout_pipe, say): what each
    // look found newly arrived, in order; text that a look found together came in one piece.
    std::vector<std::string> out_pieces;
};

// How the input file is laid out in the temporary folder.
enum class InputKind {
    file,
    missing,
    folder,
    fifo,  // a named pipe whose writer sends the contents and then keeps it open until the end
};

struct RunOptions {
    InputKind kind = InputKind::file;
    const char* stdout_path = nullptr;     // standard output to this file instead of the folder
    std::vector<std::string> wrapper;      // a command the program runs under, e.g. {"strace", ...}
    std::vector<std::string> arguments;    // the program's arguments
    int time_limit_seconds = 300;          // the program is stopped after this long
    bool stderr_terminal = false;          // standard error is a terminal (a pseudo-terminal)
    bool stdout_terminal = false;          // standard output is one (its text is ProgramRun::out)
    int terminal_columns = 0;              // the width the terminals tell, 0 for none
    std::vector<std::string> environment;  // "NAME=value" set for the program, "NAME" unset
    // Standard output is a pipe that a parent marked non-blocking, read only after a pause.
    bool stdout_slow_nonblocking_pipe = false;
    std::string stop_on_sight;  // kill the program once its output (terminal or file) holds this
    // With stderr_terminal: send the program signal once its standard error holds signal_on_sight.
    std::string signal_on_sight;
    int signal = 0;
    // With signal_on_sight: the signal is typed as a person types it, its character (VINTR for
    // SIGINT, VQUIT for SIGQUIT) written into the terminal of standard error, which is then the
    // program's controlling terminal, with echo on; ProgramRun::err holds the echo too.
    bool type_signal = false;
    // Standard output is a pipe whose reader has gone (a write to it raises SIGPIPE).
    bool stdout_closed_pipe = false;
    // Standard output is a pipe, or with stdout_socket a stream socket, that the test reads as
    // the program writes it.
    bool stdout_pipe = false;
    bool stdout_socket = false;
    // With stdout_pipe: the test closes its end once what it read holds this, as "| head -1" does
    // after its line, and goes on waiting for the program.
    std::string close_on_sight;
    // With stderr_terminal: standard output is a pipe that the test copies, as it reads it, to the
    // terminal of standard error, as "| tee" on that terminal would (ProgramRun::out holds the
    // text, and ProgramRun::err the terminal's, the copy among it).
    bool stdout_tee = false;
    std::string keep;  // a file of the folder to return in ProgramRun::kept
    // Further files of the folder, as {path in the folder, contents}; their folders are made.
    std::vector<std::pair<std::string, std::string>> files;
    // Standard input is this file of the folder (the input file, say) instead of /dev/null.
    std::string standard_input;
};

// Runs program (a path) in a new temporary folder that holds input_name with contents (or, per
// options.kind, no such file, a folder or a pipe of that name), through the build's emulator if it
// has one. Removes the folder afterwards.
ProgramRun run_program(const std::string& program, const std::string& input_name,
                       const std::string& contents, const RunOptions& options = {});

// Runs program in a new temporary folder whose input_name is a named pipe, with standard output
// a terminal, as a conversation: sends pieces[i], then waits until what the program has printed
// holds replies[i] after the reply before it, and only then sends the next piece; after the last
// piece it keeps the pipe open. Each reply may take at most seconds; after one that does not come,
// the program is stopped and the run marked timed_out. ProgramRun::out holds what reached the
// terminal, its line ends as the program wrote them. With on_standard_input the pipe is the
// program's standard input, and its one argument "-".
ProgramRun run_dialogue(const std::string& program, const std::string& input_name,
                        const std::vector<std::string>& pieces,
                        const std::vector<std::string>& replies, int seconds,
                        bool on_standard_input = false);

// Expects run to have printed out and err and to have ended with status; label names the row.
void expect_run(const ProgramRun& run, const std::string& out, const std::string& err, int status,
                const std::string& label);

// Runs with the input file holding contents.
inline ProgramRun run_on(const std::string& program, const std::string& input_name,
                         const std::string& contents) {
    return run_program(program, input_name, contents);
}
