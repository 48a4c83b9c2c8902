#include "run_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace {

// The words of the emulator that runs the programs, if any (see tests/CMakeLists.txt).
std::vector<std::string> runner_words() {
    std::vector<std::string> words;
    const std::string runner = PROGRAM_RUNNER;
    std::size_t start = 0;
    // Only '|' separates words, so "a|b c" gives "a" and "b c"; an empty runner gives no words.
    while (start < runner.size()) {
        std::size_t end = runner.find('|', start);
        if (end == std::string::npos) end = runner.size();
        words.push_back(runner.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// A file that cannot be opened reads as an empty string.
std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts a process that opens the pipe at path, writes contents and keeps the pipe open until
// it is killed.
pid_t start_pipe_writer(const std::filesystem::path& path, const std::string& contents) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // This open blocks until a reader opens the pipe, so it needs a process of its own: in the
    // parent it would wait for a program not yet started.
    const int pipe = open(path.c_str(), O_WRONLY);
    if (pipe < 0) _exit(127);
    std::size_t done = 0;
    while (done < contents.size()) {
        // A write may take only part of the contents, so the loop goes on from where it stopped.
        const ssize_t wrote = write(pipe, contents.data() + done, contents.size() - done);
        if (wrote <= 0) _exit(127);
        done += static_cast<std::size_t>(wrote);
    }
    // Exiting would close the pipe and show the reader an end of file.
    for (;;) pause();
}

// Appends what can be read from terminal now to text, without waiting.
void drain(int terminal, std::string& text) {
    char piece[4096];
    ssize_t got = 0;
    // The terminal is non-blocking, so read fails once nothing is waiting and the loop ends.
    while (terminal >= 0 && (got = read(terminal, piece, sizeof piece)) > 0) {
        text.append(piece, static_cast<std::size_t>(got));
    }
}

// What the test reads while the program runs: a terminal or pipe end, where its text goes, what
// each look found newly arrived, and how long after the start the reading begins; optionally a
// descriptor that gets a copy of the text as it is read, as tee would copy it. closed: the test
// has closed end before the program ended.
struct Reading {
    int end = -1;
    std::string text;
    std::vector<std::string> pieces;
    std::chrono::milliseconds pause{0};
    int copy_to = -1;
    bool closed = false;
};

// What wait_at_most does on the way: kill the program once the first reading's text holds stop
// (unless empty); close the first reading's end once its text holds close (unless empty); send
// the program signal once the second reading's text holds signal_on_sight, or with type_signal
// type the signal's character into that terminal.
struct Watch {
    std::string stop;
    // Where standard output goes when it is a file rather than the first reading: stop is looked
    // for there.
    std::filesystem::path out_file;
    std::string close;
    std::string signal_on_sight;
    int signal = 0;
    bool type_signal = false;
};

// Types the character that makes terminal (its test's end) send signal, as a person at its
// keyboard does.
void type_signal_character(int terminal, int signal) {
    if (signal != SIGINT && signal != SIGQUIT) throw std::runtime_error("no key for the signal");
    termios modes{};
    if (tcgetattr(terminal, &modes) != 0) throw std::runtime_error("tcgetattr failed");
    const cc_t character = modes.c_cc[signal == SIGQUIT ? VQUIT : VINTR];
    if (write(terminal, &character, 1) != 1) throw std::runtime_error("typing failed");
}

// Waits for pid for at most seconds, then kills it, reading from each reading meanwhile and doing
// what watch says; stopped tells whether it was stopped on sight. Returns its wait status, or -1
// on a kill.
int wait_at_most(pid_t pid, int seconds, Reading (&readings)[2], const Watch& watch,
                 bool& stopped) {
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(seconds);
    const auto drain_all = [&]() {
        for (Reading& reading : readings) {
            if (!reading.closed && std::chrono::steady_clock::now() - start >= reading.pause) {
                const std::size_t before = reading.text.size();
                drain(reading.end, reading.text);
                if (reading.text.size() == before) continue;
                reading.pieces.push_back(reading.text.substr(before));
                if (reading.copy_to >= 0) {
                    const std::size_t size = reading.text.size() - before;
                    if (write(reading.copy_to, reading.text.data() + before, size) !=
                        static_cast<ssize_t>(size)) {
                        throw std::runtime_error("the copy of the output failed");
                    }
                }
            }
        }
    };
    bool signalled = false;
    for (;;) {
        drain_all();
        int wait_status = 0;
        if (waitpid(pid, &wait_status, WNOHANG) == pid) {
            drain_all();
            return wait_status;
        }
        if (!signalled && !watch.signal_on_sight.empty() &&
            readings[1].text.find(watch.signal_on_sight) != std::string::npos) {
            if (watch.type_signal) {
                type_signal_character(readings[1].end, watch.signal);
            } else {
                kill(pid, watch.signal);
            }
            signalled = true;
        }
        if (!watch.close.empty() && !readings[0].closed &&
            readings[0].text.find(watch.close) != std::string::npos) {
            close(readings[0].end);
            readings[0].closed = true;
        }
        if (!watch.stop.empty()) {
            const std::string out = readings[0].end >= 0 ? readings[0].text : slurp(watch.out_file);
            stopped = out.find(watch.stop) != std::string::npos;
        }
        if (stopped || std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &wait_status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Opens a pseudo-terminal of columns columns (unless 0); the test reads end, the program
// writes to program_end. With typing, what is typed is echoed (control characters as ^C) and
// the interrupt and quit characters send their signals, as a terminal's settings have it.
void open_terminal(int& end, int& program_end, int columns, bool typing = false) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(columns);
    if (openpty(&end, &program_end, nullptr, nullptr, columns > 0 ? &size : nullptr) != 0) {
        throw std::runtime_error("openpty failed");
    }
    if (typing) {
        termios modes{};
        if (tcgetattr(program_end, &modes) != 0) throw std::runtime_error("tcgetattr failed");
        modes.c_lflag |= ECHO | ECHOCTL | ISIG;
        if (tcsetattr(program_end, TCSANOW, &modes) != 0) {
            throw std::runtime_error("tcsetattr failed");
        }
    }
    fcntl(end, F_SETFL, O_NONBLOCK);
}

}  // namespace

ProgramRun run_program(const std::string& program, const std::string& input_name,
                       const std::string& contents, const RunOptions& options) {
    char pattern[] = "/tmp/batch-run-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    const std::filesystem::path folder = pattern;
    const std::filesystem::path input = folder / input_name;
    if (options.kind == InputKind::folder) {
        std::filesystem::create_directory(input);
    } else if (options.kind == InputKind::fifo) {
        if (mkfifo(input.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    } else if (options.kind != InputKind::missing) {
        std::ofstream(input, std::ios::binary) << contents;
    }
    for (const auto& [path, file_contents] : options.files) {
        std::filesystem::create_directories((folder / path).parent_path());
        std::ofstream(folder / path, std::ios::binary) << file_contents;
    }
    const pid_t writer = options.kind == InputKind::fifo ? start_pipe_writer(input, contents) : 0;
    const std::filesystem::path out_path = folder / "stdout";
    const std::filesystem::path err_path = folder / "stderr";

    std::vector<std::string> words = options.wrapper;
    for (const std::string& word : runner_words()) words.push_back(word);
    words.push_back(program);
    for (const std::string& word : options.arguments) words.push_back(word);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    // Terminals or a pipe for the program's output: it writes to one end, this process reads
    // the other (readings[0] standard output, readings[1] standard error).
    Reading readings[2];
    int out_end = -1;
    int err_end = -1;
    if (options.stdout_terminal) open_terminal(readings[0].end, out_end, options.terminal_columns);
    if (options.stderr_terminal) {
        open_terminal(readings[1].end, err_end, options.terminal_columns, options.type_signal);
    }
    if (options.stdout_closed_pipe || options.stdout_tee || options.stdout_pipe) {
        int ends[2];
        const int made =
            options.stdout_socket ? socketpair(AF_UNIX, SOCK_STREAM, 0, ends) : pipe(ends);
        if (made != 0) throw std::runtime_error("pipe failed");
        out_end = ends[1];
        if (options.stdout_closed_pipe) {
            close(ends[0]);
        } else {
            readings[0].end = ends[0];
            fcntl(ends[0], F_SETFL, O_NONBLOCK);
            // Not the program's to hold: it would keep the pipe read when the test closes it.
            fcntl(ends[0], F_SETFD, FD_CLOEXEC);
            // The copy goes to the terminal of standard error, as tee run there would write it.
            if (options.stdout_tee) readings[0].copy_to = dup(err_end);
        }
    }
    if (options.stdout_slow_nonblocking_pipe) {
        int ends[2];
        if (pipe(ends) != 0) throw std::runtime_error("pipe failed");
        readings[0].end = ends[0];
        out_end = ends[1];
        fcntl(ends[0], F_SETFL, O_NONBLOCK);
        fcntl(ends[1], F_SETFL, O_NONBLOCK);
        readings[0].pause = std::chrono::milliseconds(500);
    }
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        // A session of its own, led by the program, whose controlling terminal is that of
        // standard error: what is typed there signals the program.
        if (options.type_signal && (setsid() < 0 || ioctl(err_end, TIOCSCTTY, 0) != 0)) _exit(127);
        for (const std::string& setting : options.environment) {
            const std::size_t equals = setting.find('=');
            if (equals == std::string::npos) {
                unsetenv(setting.c_str());
            } else {
                setenv(setting.substr(0, equals).c_str(), setting.c_str() + equals + 1, 1);
            }
        }
        const char* out_target = options.stdout_path ? options.stdout_path : out_path.c_str();
        int out = out_end >= 0 ? out_end : open(out_target, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err =
            err_end >= 0 ? err_end : open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const char* in_path =
            options.standard_input.empty() ? "/dev/null" : options.standard_input.c_str();
        int in = open(in_path, O_RDONLY);
        if (out < 0 || err < 0 || in < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (out_end >= 0) close(out_end);
    if (err_end >= 0) close(err_end);
    bool stopped = false;
    const std::filesystem::path out_file = options.stdout_path ? options.stdout_path : out_path;
    const Watch watch = {options.stop_on_sight,   out_file,       options.close_on_sight,
                         options.signal_on_sight, options.signal, options.type_signal};
    const int wait_status = wait_at_most(pid, options.time_limit_seconds, readings, watch, stopped);
    if (readings[0].pause.count() != 0) {
        // The program has ended: the rest of the pipe comes without waiting.
        fcntl(readings[0].end, F_SETFL, 0);
        drain(readings[0].end, readings[0].text);
    }
    for (const Reading& reading : readings) {
        if (reading.end >= 0 && !reading.closed) close(reading.end);
        if (reading.copy_to >= 0) close(reading.copy_to);
    }
    if (writer != 0) {
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
    }
    ProgramRun run;
    run.timed_out = wait_status == -1;
    run.status = !run.timed_out && WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    run.signal = !run.timed_out && WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
    run.stopped_on_sight = stopped;
    run.out = readings[0].end >= 0 ? readings[0].text : slurp(out_path);
    run.out_pieces = readings[0].pieces;
    run.err = readings[1].end >= 0 ? readings[1].text : slurp(err_path);
    if (!options.keep.empty()) run.kept = slurp(folder / options.keep);
    std::filesystem::remove_all(folder);
    return run;
}

ProgramRun run_dialogue(const std::string& program, const std::string& input_name,
                        const std::vector<std::string>& pieces,
                        const std::vector<std::string>& replies, int seconds,
                        bool on_standard_input) {
    char pattern[] = "/tmp/batch-run-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    const std::filesystem::path folder = pattern;
    const std::filesystem::path input = folder / input_name;
    if (mkfifo(input.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    std::vector<std::string> words = runner_words();
    words.push_back(program);
    if (on_standard_input) words.push_back("-");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int terminal = -1;
    int terminal_end = -1;
    if (openpty(&terminal, &terminal_end, nullptr, nullptr, nullptr) != 0) {
        throw std::runtime_error("openpty failed");
    }
    // Line ends as written: no carriage return added before each line feed.
    termios modes;
    tcgetattr(terminal_end, &modes);
    cfmakeraw(&modes);
    tcsetattr(terminal_end, TCSANOW, &modes);
    fcntl(terminal, F_SETFL, O_NONBLOCK);
    const std::filesystem::path err_path = folder / "stderr";
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = open(on_standard_input ? input.c_str() : "/dev/null", O_RDONLY);
        if (err < 0 || in < 0) _exit(127);
        dup2(in, 0);
        dup2(terminal_end, 1);
        dup2(err, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(terminal_end);
    ProgramRun run;
    const int pipe = open(input.c_str(), O_WRONLY);
    std::size_t seen = 0;  // the end of the last reply in what the program printed
    for (std::size_t i = 0; i < pieces.size() && pipe >= 0 && !run.timed_out; ++i) {
        if (write(pipe, pieces[i].data(), pieces[i].size()) !=
            static_cast<ssize_t>(pieces[i].size())) {
            break;
        }
        const std::string& reply = i < replies.size() ? replies[i] : std::string();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            drain(terminal, run.out);
            const std::size_t found = run.out.find(reply, seen);
            if (found != std::string::npos) {
                seen = found + reply.size();
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                run.timed_out = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    int wait_status = -1;
    if (run.timed_out) {
        kill(pid, SIGKILL);
        waitpid(pid, &wait_status, 0);
    } else {
        Reading readings[2];
        readings[0].end = terminal;
        bool stopped = false;
        wait_status = wait_at_most(pid, seconds, readings, {}, stopped);
        run.out += readings[0].text;
        run.timed_out = wait_status == -1;
    }
    if (pipe >= 0) close(pipe);
    close(terminal);
    run.status = !run.timed_out && WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    run.err = slurp(err_path);
    std::filesystem::remove_all(folder);
    return run;
}

// Checks with EXPECT, so one failing run reports all its differences at once.
void expect_run(const ProgramRun& run, const std::string& out, const std::string& err, int status,
                const std::string& label) {
    EXPECT_EQ(run.out, out) << label;
    EXPECT_EQ(run.err, err) << label;
    EXPECT_EQ(run.status, status) << label;
    EXPECT_FALSE(run.timed_out) << label;
}
