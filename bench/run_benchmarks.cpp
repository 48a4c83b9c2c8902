// run_benchmarks: times each program against its plain reference on fixed workloads and prints a
// table of the speed-ups (plain time / our time) and the peak memory of every program. The machine
// may be shared, and a neighbour's load only ever adds time: the speed-up that counts is that of
// the fastest runs of both programs; the median of the per-pair ratios is shown beside it.
//
// Usage: run_benchmarks [--pairs N] [--quick] [--only TEXT] [--million] [--million-pairs N]
//                       [--over-cores] [--null] [--earlier PATH]
//   --pairs N    timed pairs per workload, after one warm-up pair (default 5)
//   --quick      1 timed pair per workload
//   --only TEXT  only the workloads whose name contains TEXT
//   --million    also the ring of 1,000,000: one run of ours (some 25 s) and then one of
//                counting_out_parallel on every core; with --million-pairs N, N such pairs
//   --over-cores also every ring to 100,000 through counting_out_parallel on every core, against
//                one run (with --million, to 1,000,000 too, run --million-pairs times)
//   --null       standard output of the timed runs to /dev/null, so that the ratio compares
//                reading and solving without the writing of a file
//   --earlier PATH  an earlier build of counting_out, which the tables of rings are timed against
//                (where it can finish); with --million also the table of every ring to 1,000,000
//
// The tables of rings and the files of copies of one ring are timed for counting_out alone, with
// its peak memory: against the earlier build given on the same input, where it can finish, or
// against its own run on another input (the copies against one copy, a table with copies against
// the table without them), with goals on those ratios, on the time and on the peak memory.
//
// The large rings are timed for our program alone (the plain search would take hours), with the
// turns of the survivor test a second that their answers need; the ring of 1,000,000 also through
// counting_out_parallel on every core, against the one run (wall time), with the goal of
// min(8, 0.55 x cores) times faster.
//
// Every run is a child process started in the workload's folder, as a user would start it, with
// standard output to a file there (with --null, the warm-up pair's only), the previous run's file
// removed before the clock starts. Both programs of a pair must exit 0 and print the same bytes;
// tower_explain, whose rows time it against tower_sorted in the plain columns, the same bytes
// once its towers' lines are left out; the frame rows' constant answers are not compared. The
// rows "against one ring at a time" time counting_out against counting_one_by_one (the search of
// each ring on its own, as before the sieve) in the plain columns; the tall rows time a tower
// program on towers of 10^9 and more against the same program, in the plain columns, on as many
// cases with short sides (their answers differ).
// Exit status: 0 when they did on every workload run, 1 otherwise (a goal missed is only reported).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "kernel_targets.h"
#include "workloads.h"

// The build defines the programs' paths (TOWER_CLOSURE_PATH and the others); the kernel targets
// they hold come from the build's target list, which sets the goals.

namespace {

// The most memory our program may use on any workload.
constexpr long MEMORY_LIMIT_KB = 12 * 1024;
constexpr int DEFAULT_PAIRS = 5;
constexpr int QUICK_PAIRS = 1;

struct Workload {
    const char* name;
    const char* folder;     // rows with the same folder share its input, written once
    const char* file_name;  // the input file the programs read
    void (*write_input)(std::FILE* out);
    const char* ours;           // path of our program
    const char* plain;          // path of its plain reference
    bool shows_towers = false;  // ours prints lines of towers under the report lines of plain
    bool same_output = true;    // false: ours prints other answers (the frame's constant)
    // For the rows that time one program on two inputs: the file plain reads, named as its
    // argument, and what writes it into the same folder.
    const char* plain_file = nullptr;
    void (*write_plain_input)(std::FILE* out) = nullptr;
};

const Workload WORKLOADS[] = {
    {.name = "W1 closure at capacity",
     .folder = "closure_capacity",
     .file_name = "tolvane.in",
     .write_input = write_closure_capacity,
     .ours = TOWER_CLOSURE_PATH,
     .plain = PLAIN_TOWER_CLOSURE_PATH},
    {.name = "W2 sorted at capacity",
     .folder = "sorted_capacity",
     .file_name = "tolvane.in",
     .write_input = write_sorted_capacity,
     .ours = TOWER_SORTED_PATH,
     .plain = PLAIN_TOWER_SORTED_PATH},
    {.name = "W3 many tiny cases, closure",
     .folder = "tiny_cases",
     .file_name = "tolvane.in",
     .write_input = write_tiny_cases,
     .ours = TOWER_CLOSURE_PATH,
     .plain = PLAIN_TOWER_CLOSURE_PATH},
    {.name = "W3 many tiny cases, sorted",
     .folder = "tiny_cases",
     .file_name = "tolvane.in",
     .write_input = write_tiny_cases,
     .ours = TOWER_SORTED_PATH,
     .plain = PLAIN_TOWER_SORTED_PATH},
    {.name = "W3m 1 to 8 blocks a case, closure",
     .folder = "mixed_small_cases",
     .file_name = "tolvane.in",
     .write_input = write_mixed_small_cases,
     .ours = TOWER_CLOSURE_PATH,
     .plain = PLAIN_TOWER_CLOSURE_PATH},
    {.name = "W3m 1 to 8 blocks a case, sorted",
     .folder = "mixed_small_cases",
     .file_name = "tolvane.in",
     .write_input = write_mixed_small_cases,
     .ours = TOWER_SORTED_PATH,
     .plain = PLAIN_TOWER_SORTED_PATH},
    {.name = "W2 explain against sorted",
     .folder = "sorted_capacity",
     .file_name = "tolvane.in",
     .write_input = write_sorted_capacity,
     .ours = TOWER_EXPLAIN_PATH,
     .plain = TOWER_SORTED_PATH,
     .shows_towers = true},
    {.name = "W3 explain against sorted",
     .folder = "tiny_cases",
     .file_name = "tolvane.in",
     .write_input = write_tiny_cases,
     .ours = TOWER_EXPLAIN_PATH,
     .plain = TOWER_SORTED_PATH,
     .shows_towers = true},
    {.name = "W3 frame: the case loop, a constant solver",
     .folder = "tiny_cases",
     .file_name = "tolvane.in",
     .write_input = write_tiny_cases,
     .ours = TOWER_FRAME_PATH,
     .plain = PLAIN_TOWER_CLOSURE_PATH,
     .same_output = false},
    {.name = "W3m frame: the case loop, a constant solver",
     .folder = "mixed_small_cases",
     .file_name = "tolvane.in",
     .write_input = write_mixed_small_cases,
     .ours = TOWER_FRAME_PATH,
     .plain = PLAIN_TOWER_CLOSURE_PATH,
     .same_output = false},
    {.name = "Wt tall cases against padded short sides, closure",
     .folder = "tall_cases",
     .file_name = "tolvane.in",
     .write_input = write_tall_cases,
     .ours = TOWER_CLOSURE_PATH,
     .plain = TOWER_CLOSURE_PATH,
     .same_output = false,
     .plain_file = "padded.in",
     .write_plain_input = write_padded_small_cases},
    {.name = "Wt tall cases against padded short sides, sorted",
     .folder = "tall_cases",
     .file_name = "tolvane.in",
     .write_input = write_tall_cases,
     .ours = TOWER_SORTED_PATH,
     .plain = TOWER_SORTED_PATH,
     .same_output = false,
     .plain_file = "padded.in",
     .write_plain_input = write_padded_small_cases},
    {.name = "W1t a tall case at capacity against a short one, closure",
     .folder = "tall_capacity",
     .file_name = "tolvane.in",
     .write_input = write_tall_capacity,
     .ours = TOWER_CLOSURE_PATH,
     .plain = TOWER_CLOSURE_PATH,
     .same_output = false,
     .plain_file = "short.in",
     .write_plain_input = write_one_case_at_capacity},
    {.name = "W4 one large ring",
     .folder = "large_ring",
     .file_name = "brindaloo.in",
     .write_input = write_large_ring,
     .ours = COUNTING_OUT_PATH,
     .plain = PLAIN_COUNTING_OUT_PATH},
    {.name = "W4 against one ring at a time",
     .folder = "large_ring",
     .file_name = "brindaloo.in",
     .write_input = write_large_ring,
     .ours = COUNTING_OUT_PATH,
     .plain = COUNTING_ONE_BY_ONE_PATH},
    {.name = "W5 every ring to 1000",
     .folder = "rings_to_1000",
     .file_name = "brindaloo.in",
     .write_input = write_rings_to_1000,
     .ours = COUNTING_OUT_PATH,
     .plain = PLAIN_COUNTING_OUT_PATH},
    {.name = "W5 against one ring at a time",
     .folder = "rings_to_1000",
     .file_name = "brindaloo.in",
     .write_input = write_rings_to_1000,
     .ours = COUNTING_OUT_PATH,
     .plain = COUNTING_ONE_BY_ONE_PATH},
    {.name = "W8 every ring to 3000",
     .folder = "rings_to_3000",
     .file_name = "brindaloo.in",
     .write_input = write_rings_to_3000,
     .ours = COUNTING_OUT_PATH,
     .plain = PLAIN_COUNTING_OUT_PATH},
    {.name = "W8 against one ring at a time",
     .folder = "rings_to_3000",
     .file_name = "brindaloo.in",
     .write_input = write_rings_to_3000,
     .ours = COUNTING_OUT_PATH,
     .plain = COUNTING_ONE_BY_ONE_PATH},
    {.name = "W0 start-up: no ring, the terminating 0 alone",
     .folder = "no_ring",
     .file_name = "brindaloo.in",
     .write_input = write_no_ring,
     .ours = COUNTING_OUT_PATH,
     .plain = PLAIN_COUNTING_OUT_PATH},
};

// Where the timed runs write their standard output: a file in the workload's folder, or
// /dev/null (--null).
enum class Output { file, null };

// A speed goal: the least plain / ours time ratio wanted on a workload where our programs take
// the kernels of target, writing to output.
struct Goal {
    const char* workload;  // the workload's name
    const char* target;    // a kernel target, as the build's list names it
    Output output;
    double ratio;
};

// The goals, keyed by workload, kernel target and output. A workload's goal where a target is
// taken is its row for that target, else that of the next narrower target of the build that has
// one (so a goal for avx2 holds on the AVX-512 targets too); with --null, the row for /dev/null,
// else the one for a file. A workload without a row has no goal.
const Goal GOALS[] = {
    {"W1 closure at capacity", "avx2", Output::file, 30},
    {"W1 closure at capacity", "baseline", Output::file, 8},
    {"W2 sorted at capacity", "avx2", Output::file, 34},
    {"W2 sorted at capacity", "baseline", Output::file, 8},
    {"W3 many tiny cases, closure", "avx512vbmi2", Output::null, 45},
    {"W3 many tiny cases, closure", "avx2", Output::file, 33},
    {"W3 many tiny cases, closure", "avx2", Output::null, 40},
    {"W3 many tiny cases, closure", "baseline", Output::file, 8},
    {"W3 many tiny cases, sorted", "avx512vbmi2", Output::file, 21},
    {"W3 many tiny cases, sorted", "avx512vbmi2", Output::null, 32},
    {"W3 many tiny cases, sorted", "avx2", Output::file, 19},
    {"W3 many tiny cases, sorted", "avx2", Output::null, 20},
    {"W3 many tiny cases, sorted", "baseline", Output::file, 5},
    {"W3m 1 to 8 blocks a case, closure", "avx2", Output::file, 18},
    {"W3m 1 to 8 blocks a case, closure", "avx2", Output::null, 50},
    {"W3m 1 to 8 blocks a case, closure", "baseline", Output::file, 8},
    {"W3m 1 to 8 blocks a case, sorted", "avx512vbmi2", Output::null, 34},
    {"W3m 1 to 8 blocks a case, sorted", "avx2", Output::file, 12},
    {"W3m 1 to 8 blocks a case, sorted", "avx2", Output::null, 22},
    {"W3m 1 to 8 blocks a case, sorted", "baseline", Output::file, 5},
    // tower_explain at most 1.5 and 2.5 times tower_sorted's time.
    {"W2 explain against sorted", "baseline", Output::file, 1 / 1.5},
    {"W3 explain against sorted", "baseline", Output::file, 1 / 2.5},
    // Tall towers at most 3 times the time of short ones.
    {"Wt tall cases against padded short sides, closure", "avx2", Output::file, 1 / 3.0},
    {"Wt tall cases against padded short sides, sorted", "avx2", Output::file, 1 / 3.0},
    {"W1t a tall case at capacity against a short one, closure", "avx2", Output::file, 1 / 3.0},
    {"W4 one large ring", "avx512", Output::file, 80},
    {"W4 one large ring", "avx2", Output::file, 35},
    {"W4 one large ring", "baseline", Output::file, 8},
    {"W5 every ring to 1000", "avx512", Output::file, 250},
    {"W5 every ring to 1000", "avx2", Output::file, 150},
    {"W8 against one ring at a time", "avx2", Output::file, 20},
};

struct Run {
    double seconds = 0;
    long peak_kb = 0;  // the child's peak resident memory
    int status = -1;   // exit status, -1 when it did not exit normally
};

struct Result {
    bool chosen = false;      // false: left out by --only
    bool ran = false;         // false: our program or its reference is missing
    bool passed = true;       // every run exited 0 with the same output as its partner
    double ratio = 0;         // plain / ours, fastest runs
    double median_ratio = 0;  // median of plain / ours over the timed pairs
    double ours_seconds = 0;  // fastest run
    double plain_seconds = 0;
    double ours_median = 0;
    double plain_median = 0;
    long ours_peak_kb = 0;
    long plain_peak_kb = 0;
};

double now_seconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Whether the timed runs write their standard output to /dev/null (--null).
bool output_to_null = false;

// Runs program in folder, with the argument file if it is not null, standard output to
// folder/<tag>.out (or to /dev/null when to_null) and standard error to folder/<tag>.err, and
// waits for it.
Run run_program(const char* program, const std::string& folder, const char* tag, bool to_null,
                const char* file = nullptr) {
    const std::string out_path = to_null ? "/dev/null" : folder + "/" + tag + ".out";
    const std::string err_path = folder + "/" + tag + ".err";
    // The output of the run before goes before the clock starts: the kernel would free its pages
    // when the open below truncates it (some 8 ms for W3's 18 MB), which no writing costs.
    if (!to_null) unlink(out_path.c_str());
    unlink(err_path.c_str());
    Run run;
    const double start = now_seconds();
    const pid_t pid = fork();
    if (pid < 0) return run;
    if (pid == 0) {
        const int none = open("/dev/null", O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (none < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(127);
        dup2(none, 0);
        dup2(out, 1);
        dup2(err, 2);
        execl(program, program, file, static_cast<char*>(nullptr));
        _exit(127);
    }
    int wait_status = 0;
    rusage usage{};
    if (wait4(pid, &wait_status, 0, &usage) != pid) return run;
    run.seconds = now_seconds() - start;
    run.peak_kb = usage.ru_maxrss;  // kilobytes on Linux
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    return run;
}

// Whether the two files hold the same bytes. Reads in small pieces: the benchmark's own memory is
// inherited by every child it starts, and would show in the children's peak memory.
bool same_bytes(const std::string& first, const std::string& second) {
    std::FILE* a = std::fopen(first.c_str(), "rb");
    std::FILE* b = std::fopen(second.c_str(), "rb");
    bool same = a != nullptr && b != nullptr;
    static char piece_a[1 << 16];
    static char piece_b[1 << 16];
    while (same) {
        const std::size_t got_a = std::fread(piece_a, 1, sizeof piece_a, a);
        const std::size_t got_b = std::fread(piece_b, 1, sizeof piece_b, b);
        same = got_a == got_b && std::memcmp(piece_a, piece_b, got_a) == 0;
        if (got_a == 0) break;
    }
    if (a != nullptr) std::fclose(a);
    if (b != nullptr) std::fclose(b);
    return same;
}

// Whether the lines of first that do not start with two blanks are the lines of second. Reads a
// line at a time, for the same reason as same_bytes.
bool same_reports(const std::string& first, const std::string& second) {
    std::FILE* a = std::fopen(first.c_str(), "rb");
    std::FILE* b = std::fopen(second.c_str(), "rb");
    bool same = a != nullptr && b != nullptr;
    static char line_a[256];
    static char line_b[256];
    while (same) {
        const char* got_a = std::fgets(line_a, sizeof line_a, a);
        while (got_a != nullptr && std::strncmp(line_a, "  ", 2) == 0) {
            got_a = std::fgets(line_a, sizeof line_a, a);
        }
        const char* got_b = std::fgets(line_b, sizeof line_b, b);
        same = (got_a == nullptr) == (got_b == nullptr) &&
               (got_a == nullptr || std::strcmp(line_a, line_b) == 0);
        if (got_a == nullptr) break;
    }
    if (a != nullptr) std::fclose(a);
    if (b != nullptr) std::fclose(b);
    return same;
}

const char* base_name(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// Runs our program, then its reference, in folder; adds both to the peaks and, when timed, their
// times to the lists. Returns false, after saying why on standard error, when either fails or
// their outputs differ.
bool run_pair(const Workload& w, const std::string& folder, bool timed, Result& result,
              std::vector<double>& ours_times, std::vector<double>& plain_times) {
    const bool to_null = timed && output_to_null;
    const Run ours = run_program(w.ours, folder, "ours", to_null);
    const Run plain = run_program(w.plain, folder, "plain", to_null, w.plain_file);
    result.ours_peak_kb = std::max(result.ours_peak_kb, ours.peak_kb);
    result.plain_peak_kb = std::max(result.plain_peak_kb, plain.peak_kb);
    const Run* runs[] = {&ours, &plain};
    const char* programs[] = {w.ours, w.plain};
    const char* tags[] = {"ours", "plain"};
    for (int i = 0; i < 2; ++i) {
        if (runs[i]->status != 0) {
            std::fprintf(stderr, "%s: %s ended with status %d; its messages are in %s/%s.err\n",
                         w.name, base_name(programs[i]), runs[i]->status, folder.c_str(), tags[i]);
            return false;
        }
    }
    const bool same = !w.same_output || to_null ||
                      (w.shows_towers ? same_reports(folder + "/ours.out", folder + "/plain.out")
                                      : same_bytes(folder + "/ours.out", folder + "/plain.out"));
    if (!same) {
        std::fprintf(stderr,
                     "%s: %s and %s print different output: see %s/ours.out and plain.out\n",
                     w.name, base_name(w.ours), base_name(w.plain), folder.c_str());
        return false;
    }
    if (timed) {
        ours_times.push_back(ours.seconds);
        plain_times.push_back(plain.seconds);
    }
    return true;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool is_program(const char* path) {
    return path != nullptr && access(path, X_OK) == 0;
}

// Writes the file named name in folder with write unless an earlier workload already did.
bool prepare_file(const Workload& w, const std::string& folder, const char* name,
                  void (*write)(std::FILE* out)) {
    const std::string input = folder + "/" + name;
    if (access(input.c_str(), F_OK) == 0) return true;
    std::fprintf(stderr, "%s: writing %s\n", w.name, input.c_str());
    if (access(folder.c_str(), F_OK) != 0 && mkdir(folder.c_str(), 0700) != 0) return false;
    std::FILE* out = std::fopen(input.c_str(), "w");
    if (out == nullptr) return false;
    write(out);
    return std::fclose(out) == 0;
}

// Writes the workload's input, and the plain side's where it has one of its own.
bool prepare_input(const Workload& w, const std::string& folder) {
    return prepare_file(w, folder, w.file_name, w.write_input) &&
           (w.plain_file == nullptr || prepare_file(w, folder, w.plain_file, w.write_plain_input));
}

// Runs one warm-up pair and then pairs timed pairs of the workload in folder.
Result measure(const Workload& w, const std::string& folder, int pairs) {
    Result result;
    result.chosen = true;
    if (!is_program(w.ours) || !is_program(w.plain)) return result;
    result.ran = true;
    if (!prepare_input(w, folder)) {
        std::fprintf(stderr, "%s: cannot write the input in %s\n", w.name, folder.c_str());
        result.passed = false;
        return result;
    }
    std::vector<double> ours_times;
    std::vector<double> plain_times;
    for (int pair = 0; pair <= pairs; ++pair) {
        if (pair == 0) {
            std::fprintf(stderr, "%s: warm-up pair\n", w.name);
        } else {
            std::fprintf(stderr, "%s: timed pair %d of %d\n", w.name, pair, pairs);
        }
        if (!run_pair(w, folder, pair > 0, result, ours_times, plain_times)) {
            result.passed = false;
            return result;
        }
    }
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours_times.size(); ++i) {
        ratios.push_back(plain_times[i] / ours_times[i]);
    }
    result.median_ratio = median(ratios);
    result.ours_seconds = *std::min_element(ours_times.begin(), ours_times.end());
    result.plain_seconds = *std::min_element(plain_times.begin(), plain_times.end());
    result.ratio = result.plain_seconds / result.ours_seconds;
    result.ours_median = median(ours_times);
    result.plain_median = median(plain_times);
    return result;
}

std::string megabytes(long kb) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(kb) / 1024);
    return text;
}

// The kernel targets our programs hold, best first.
std::string target_names() {
    std::string names;
    for (const char* name : KERNEL_TARGET_NAMES) {
        names += names.empty() ? name : std::string(", ") + name;
    }
    return names;
}

// The kernel target our programs take here, chosen as every kernel family chooses: the fastest
// this processor runs, or the one the environment names (which the programs inherit).
std::string taken_target() {
    return KERNEL_TARGET_NAMES[kernel_target_choice().target];
}

// The ratio of the goal in GOALS for the workload, target and output, or 0 where it has none.
double goal_row(const Workload& w, const char* target, Output output) {
    for (const Goal& goal : GOALS) {
        if (goal.output == output && std::strcmp(goal.workload, w.name) == 0 &&
            std::strcmp(goal.target, target) == 0) {
            return goal.ratio;
        }
    }
    return 0;
}

// The goal of a workload for the kernels our programs take here and the output of the timed
// runs, as GOALS says; 0 for none.
double goal_of(const Workload& w) {
    const Output output = output_to_null ? Output::null : Output::file;
    for (std::size_t target = kernel_target_choice().target; target < KERNEL_TARGET_COUNT;
         ++target) {
        for (const Output o : {output, Output::file}) {
            const double ratio = goal_row(w, KERNEL_TARGET_NAMES[target], o);
            if (ratio > 0) return ratio;
        }
    }
    return 0;
}

// Whether every goal names a workload; says on standard error which does not.
bool goals_name_workloads() {
    bool named = true;
    for (const Goal& goal : GOALS) {
        const auto is_named = [&goal](const Workload& w) {
            return std::strcmp(w.name, goal.workload) == 0;
        };
        if (std::none_of(std::begin(WORKLOADS), std::end(WORKLOADS), is_named)) {
            std::fprintf(stderr, "run_benchmarks: a goal names no workload: %s\n", goal.workload);
            named = false;
        }
    }
    return named;
}

// Digits after the point for a ratio: one, or three below 1, where the rows timed against another
// of our programs have their goals (0.667x, 0.4x) and one digit would hide a miss.
int digits(double ratio) {
    return ratio < 1 ? 3 : 1;
}

// A large ring, timed for our program alone, and the removals of the survivor test that the
// plain search makes on it: every candidate step below the answer up to the removal before its
// element 2 would go, and all the removals of the answer.
struct LargeRing {
    const char* name;
    const char* folder;
    std::int32_t ring;
    const char* answer;  // the line counting_out prints
    double turns;
    bool once;        // run once (or --million-pairs times), only with --million
    bool over_cores;  // each run followed by one of counting_out_parallel on every core
};

const LargeRing LARGE_RINGS[] = {
    {.name = "W6 ring of 100,000",
     .folder = "ring_1e5",
     .ring = 100000,
     .answer = "243743\n",
     .turns = 12169643180.0,
     .once = false,
     .over_cores = false},
    {.name = "W7 ring of 1,000,000",
     .folder = "ring_1e6",
     .ring = 1000000,
     .answer = "1665346\n",
     .turns = 832929090324.0,
     .once = true,
     .over_cores = true},
};

// Runs program in the ring's folder and checks its answer; its wall time in seconds, or a
// negative time after saying why on standard error.
double time_ring(const char* program, const LargeRing& ring, const std::string& folder) {
    const Run r = run_program(program, folder, "ours", output_to_null);
    std::FILE* answer = std::fopen((folder + "/ours.out").c_str(), "r");
    char line[32] = "";
    if (answer != nullptr) {
        if (std::fgets(line, sizeof line, answer) == nullptr) line[0] = '\0';
        std::fclose(answer);
    }
    if (r.status == 0 && (output_to_null || std::strcmp(line, ring.answer) == 0)) return r.seconds;
    std::fprintf(stderr, "%s: %s ended with status %d and printed %s\n", ring.name,
                 base_name(program), r.status, line);
    return -1;
}

// The ring over every core against its one runs: the fastest of each and the goal.
void print_over_cores(const LargeRing& ring, const std::vector<double>& one,
                      const std::vector<double>& cores) {
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    const double goal = std::min(8.0, 0.55 * static_cast<double>(processors));
    const double one_fastest = *std::min_element(one.begin(), one.end());
    const double cores_fastest = *std::min_element(cores.begin(), cores.end());
    const double ratio = one_fastest / cores_fastest;
    std::printf(
        "\n%s through counting_out_parallel on every core (%ld here), against one counting_out "
        "run (wall time, fastest of %zu pairs):\n\n"
        "| workload | one run | every core | speed-up | goal | goal met |\n"
        "|---|--:|--:|--:|--:|---|\n"
        "| %s over every core | %.3f s | %.3f s | %.1fx | >= %.3gx | %s |\n",
        ring.name, processors, one.size(), ring.name, one_fastest, cores_fastest, ratio, goal,
        ratio >= goal ? "yes" : "NO");
}

// Times our program on each large ring in turn (pairs runs, or one for a ring run once), checks
// its answer, and prints their table. Returns false when a run failed or gave another answer.
bool measure_large_rings(const std::string& work, int pairs, bool million, int million_pairs,
                         const char* only) {
    if (!is_program(COUNTING_OUT_PATH)) return true;
    bool passed = true;
    bool any = false;
    // The rings timed over every core too, printed after the table of the large rings.
    struct OverCores {
        const LargeRing* ring;
        std::vector<double> one;
        std::vector<double> cores;
    };
    std::vector<OverCores> over_cores_rows;
    for (const LargeRing& ring : LARGE_RINGS) {
        if ((ring.once && !million) || std::strstr(ring.name, only) == nullptr) continue;
        const std::string folder = work + "/" + ring.folder;
        const std::string input = folder + "/brindaloo.in";
        std::FILE* out =
            mkdir(folder.c_str(), 0700) == 0 ? std::fopen(input.c_str(), "w") : nullptr;
        if (out == nullptr) return false;
        std::fprintf(out, "%d\n0\n", ring.ring);
        if (std::fclose(out) != 0) return false;
        std::vector<double> times;
        std::vector<double> over_cores;
        const int runs = ring.once ? million_pairs : pairs;
        for (int run = 0; run < runs; ++run) {
            std::fprintf(stderr, "%s: run %d of %d\n", ring.name, run + 1, runs);
            const double seconds = time_ring(COUNTING_OUT_PATH, ring, folder);
            if (seconds < 0) {
                passed = false;
                break;
            }
            times.push_back(seconds);
            if (!ring.over_cores) continue;
            std::fprintf(stderr, "%s: over every core, run %d of %d\n", ring.name, run + 1, runs);
            const double over = time_ring(COUNTING_OUT_PARALLEL_PATH, ring, folder);
            if (over < 0) {
                passed = false;
                break;
            }
            over_cores.push_back(over);
        }
        if (times.empty()) continue;
        if (!any) {
            std::printf(
                "\nLarge rings, ours alone (fastest of %d runs; of %d for the ring of "
                "1,000,000):\n\n"
                "| workload | least step | turns of the survivor test | ours fastest | ours median "
                "| turns a second |\n|---|--:|--:|--:|--:|--:|\n",
                pairs, million_pairs);
            any = true;
        }
        const double fastest = *std::min_element(times.begin(), times.end());
        std::string step = ring.answer;
        step.pop_back();
        std::printf("| %s | %s | %.3g | %.3f s | %.3f s | %.3g |\n", ring.name, step.c_str(),
                    ring.turns, fastest, median(times), ring.turns / fastest);
        if (!over_cores.empty()) over_cores_rows.push_back({&ring, times, over_cores});
    }
    for (const OverCores& row : over_cores_rows) print_over_cores(*row.ring, row.one, row.cores);
    return passed;
}

// A table of rings or a file of copies, timed for counting_out: against the earlier build on the
// same input (when --earlier gives one and the row allows it), or against counting_out on the
// input beside it.
struct TableRow {
    const char* name;
    const char* folder;
    void (*write_input)(std::FILE* out);
    // The input timed beside it, with our program, and its folder; null: the earlier build.
    void (*write_beside)(std::FILE* out);
    const char* beside_folder;
    double goal;            // beside / ours, fastest runs, at least (0: none)
    double seconds_goal;    // ours fastest at most where the AVX2 kernels or wider are taken
    double memory_goal_mb;  // ours' peak at most (0: the limit of every workload)
    bool million;           // only with --million, and run --million-pairs times
};

const TableRow TABLE_ROWS[] = {
    {"W9 rings 32,761 to 34,000", "rings_32761_to_34000", write_rings_32761_to_34000, nullptr,
     nullptr, 50, 0, 0, false},
    {"W10 every ring to 32,760", "rings_to_32760", write_rings_to_32760, nullptr, nullptr, 1.3, 0,
     0, false},
    {"W11 every ring to 100,000", "rings_to_100000", write_rings_to_100000, nullptr, nullptr, 0, 10,
     8, false},
    {"W12 every ring to 1,000,000", "rings_to_1000000", write_rings_to_1000000, nullptr, nullptr, 0,
     900, 16, true},
    {"W13 50 copies of 32,760 against one", "copies_32760", write_50_rings_32760,
     write_one_ring_32760, "ring_32760", 1 / 1.2, 0, 0, false},
    {"W14 200 copies of 100,000 against one", "copies_100000", write_200_rings_100000,
     write_one_ring_100000, "ring_100000", 1 / 1.2, 0, 0, false},
    {"W15 every ring to 32,760 with 20 copies of 28,706, against it without them",
     "rings_to_32760_with_copies", write_rings_to_32760_with_copies, write_rings_to_32760,
     "rings_to_32760", 1 / 1.1, 0, 0, false},
};

// Writes an input into folder/brindaloo.in unless it is there.
bool write_ring_input(const std::string& folder, void (*write_input)(std::FILE* out)) {
    const std::string input = folder + "/brindaloo.in";
    if (access(input.c_str(), F_OK) == 0) return true;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    std::FILE* out = std::fopen(input.c_str(), "w");
    if (out == nullptr) return false;
    write_input(out);
    return std::fclose(out) == 0;
}

// Whether the kernels taken here are AVX2 or wider, where the rows' time goals apply.
bool avx2_or_wider() {
    const std::string taken = taken_target();
    return taken == "avx2" || taken == "avx512" || taken == "avx512vbmi2";
}

// Times each table row in turn (pairs runs, --million-pairs for the million rows), ours and the
// run beside it interleaved, and prints their table. Returns false when a run failed or ours and
// the earlier build printed different bytes.
bool measure_tables(const std::string& work, int pairs, bool million, int million_pairs,
                    const char* only, const char* earlier) {
    if (!is_program(COUNTING_OUT_PATH)) return true;
    bool passed = true;
    bool any = false;
    for (const TableRow& row : TABLE_ROWS) {
        if ((row.million && !million) || std::strstr(row.name, only) == nullptr) continue;
        const std::string folder = work + "/" + row.folder;
        if (!write_ring_input(folder, row.write_input)) return false;
        std::string beside_folder = folder;
        const char* beside = nullptr;
        if (row.write_beside != nullptr) {
            beside_folder = work + "/" + row.beside_folder;
            if (!write_ring_input(beside_folder, row.write_beside)) return false;
            beside = COUNTING_OUT_PATH;
        } else if (is_program(earlier) && row.goal > 0) {
            beside = earlier;
        }
        std::vector<double> ours;
        std::vector<double> others;
        long peak_kb = 0;
        const int runs = row.million ? million_pairs : pairs;
        bool row_passed = true;
        for (int run = 0; run < runs && row_passed; ++run) {
            std::fprintf(stderr, "%s: run %d of %d\n", row.name, run + 1, runs);
            const Run mine = run_program(COUNTING_OUT_PATH, folder, "ours", output_to_null);
            peak_kb = std::max(peak_kb, mine.peak_kb);
            row_passed = mine.status == 0;
            ours.push_back(mine.seconds);
            if (beside == nullptr || !row_passed) continue;
            const Run other = run_program(beside, beside_folder, "beside", output_to_null);
            row_passed = other.status == 0;
            others.push_back(other.seconds);
            if (row_passed && beside == earlier && !output_to_null) {
                row_passed = same_bytes(folder + "/ours.out", folder + "/beside.out");
            }
        }
        if (!row_passed) {
            std::fprintf(stderr,
                         "%s: a run failed or printed other bytes than the earlier build; "
                         "see %s\n",
                         row.name, folder.c_str());
            passed = false;
            continue;
        }
        if (!any) {
            std::printf(
                "\nTables of rings and copies of a ring, counting_out alone (fastest of %d runs; "
                "of %d for the million rows), against the earlier build%s or its own run on the "
                "input beside:\n\n"
                "| workload | ours fastest | beside | beside fastest | beside / ours | goal | goal "
                "met | ours peak | time goal | memory goal |\n"
                "|---|--:|---|--:|--:|--:|---|--:|--:|--:|\n",
                pairs, million_pairs, is_program(earlier) ? " given" : " (none given)");
            any = true;
        }
        const double fastest = *std::min_element(ours.begin(), ours.end());
        char beside_text[32] = "";
        char ratio_text[32] = "";
        char goal_text[32] = "none";
        char met_text[16] = "";
        const char* beside_name = beside == nullptr   ? "none"
                                  : beside == earlier ? "earlier"
                                                      : "ours";
        if (!others.empty()) {
            const double other = *std::min_element(others.begin(), others.end());
            std::snprintf(beside_text, sizeof beside_text, "%.4f s", other);
            std::snprintf(ratio_text, sizeof ratio_text, "%.*fx", digits(other / fastest),
                          other / fastest);
            if (row.goal > 0) {
                std::snprintf(met_text, sizeof met_text, "%s",
                              other / fastest >= row.goal ? "yes" : "NO");
            }
        }
        if (row.goal > 0) std::snprintf(goal_text, sizeof goal_text, ">= %.3gx", row.goal);
        char time_goal[40] = "";
        if (row.seconds_goal > 0 && avx2_or_wider()) {
            std::snprintf(time_goal, sizeof time_goal, "<= %.0f s: %s", row.seconds_goal,
                          fastest <= row.seconds_goal ? "yes" : "NO");
        }
        const double memory_goal = row.memory_goal_mb > 0
                                       ? row.memory_goal_mb
                                       : static_cast<double>(MEMORY_LIMIT_KB) / 1024;
        char memory_text[40];
        std::snprintf(memory_text, sizeof memory_text, "<= %.0f MB: %s", memory_goal,
                      static_cast<double>(peak_kb) / 1024 <= memory_goal ? "yes" : "NO");
        std::printf("| %s | %.4f s | %s | %s | %s | %s | %s | %s | %s | %s |\n", row.name, fastest,
                    beside_name, beside_text, ratio_text, goal_text, met_text,
                    megabytes(peak_kb).c_str(), time_goal, memory_text);
    }
    return passed;
}

// A table of rings through counting_out_parallel on every core, against one counting_out run on
// it: wall time, the fastest of each, and the same bytes from both.
struct CoresTable {
    const char* name;
    const char* folder;
    std::int32_t last_ring;  // every ring from 2 to it
    bool million;            // only with --million, and run --million-pairs times
    bool ratio_goal;         // one run / every core at least min(6, 0.4 x cores)
    double seconds_goal;     // every core at most (0: none)
};

const CoresTable CORES_TABLES[] = {
    {"P1 every ring to 100,000", "cores_100000", 100000, false, true, 0},
    {"P2 every ring to 1,000,000", "cores_1000000", 1000000, true, false, 180},
};

// Times each table over every core (--over-cores), the one run and the run over every core in
// turn, and prints their table. Returns false when a run failed or the two printed other bytes.
bool measure_tables_over_cores(const std::string& work, int pairs, bool million, int million_pairs,
                               const char* only) {
    if (!is_program(COUNTING_OUT_PATH) || !is_program(COUNTING_OUT_PARALLEL_PATH)) return true;
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    const double ratio_goal = std::min(6.0, 0.4 * static_cast<double>(processors));
    bool passed = true;
    bool any = false;
    for (const CoresTable& table : CORES_TABLES) {
        if ((table.million && !million) || std::strstr(table.name, only) == nullptr) continue;
        const std::string folder = work + "/" + table.folder;
        std::FILE* out = mkdir(folder.c_str(), 0700) == 0
                             ? std::fopen((folder + "/brindaloo.in").c_str(), "w")
                             : nullptr;
        if (out == nullptr) return false;
        write_rings(out, 2, table.last_ring);
        if (std::fclose(out) != 0) return false;
        std::vector<double> one;
        std::vector<double> cores;
        const int runs = table.million ? million_pairs : pairs;
        for (int run = 0; run < runs; ++run) {
            std::fprintf(stderr, "%s: run %d of %d, alone and over every core\n", table.name,
                         run + 1, runs);
            const Run alone = run_program(COUNTING_OUT_PATH, folder, "one", false);
            const Run over = run_program(COUNTING_OUT_PARALLEL_PATH, folder, "cores", false);
            if (alone.status != 0 || over.status != 0 ||
                !same_bytes(folder + "/one.out", folder + "/cores.out")) {
                std::fprintf(stderr, "%s: status %d alone, %d over every core, or other bytes\n",
                             table.name, alone.status, over.status);
                passed = false;
                break;
            }
            one.push_back(alone.seconds);
            cores.push_back(over.seconds);
        }
        if (cores.empty()) continue;
        if (!any) {
            std::printf(
                "\nTables of rings through counting_out_parallel on every core (%ld here), "
                "against one counting_out run (wall time, fastest of %d pairs; of %d for the "
                "table to 1,000,000), the same bytes:\n\n"
                "| workload | one run | every core | speed-up | goal | goal met |\n"
                "|---|--:|--:|--:|--:|---|\n",
                processors, pairs, million_pairs);
            any = true;
        }
        const double one_fastest = *std::min_element(one.begin(), one.end());
        const double cores_fastest = *std::min_element(cores.begin(), cores.end());
        const double ratio = one_fastest / cores_fastest;
        char goal[64] = "-";
        bool met = true;
        if (table.ratio_goal) {
            std::snprintf(goal, sizeof goal, ">= %.3gx", ratio_goal);
            met = ratio >= ratio_goal;
        } else if (table.seconds_goal > 0) {
            std::snprintf(goal, sizeof goal, "<= %.0f s", table.seconds_goal);
            met = cores_fastest <= table.seconds_goal;
        }
        std::printf("| %s over every core | %.3f s | %.3f s | %.1fx | %s | %s |\n", table.name,
                    one_fastest, cores_fastest, ratio, goal, met ? "yes" : "NO");
    }
    return passed;
}

void print_table(const Result* results, int pairs) {
    std::printf(
        "%d timed pair%s per workload after one warm-up pair; our programs' kernels built for "
        "%s (%s taken here). Speed-up: plain / ours, fastest runs (median of the pairs' ratios "
        "beside it). "
        "Standard output of the timed runs: %s. The frame rows run the tower case loop with a "
        "constant solver, the floor under both tower programs.\n\n",
        pairs, pairs == 1 ? "" : "s", target_names().c_str(), taken_target().c_str(),
        output_to_null ? "/dev/null" : "a file");
    std::printf(
        "| workload | ours fastest | plain fastest | speed-up | median | goal | goal met | "
        "ours median | plain median | ours peak | plain peak |\n");
    std::printf("|---|--:|--:|--:|--:|--:|---|--:|--:|--:|--:|\n");
    int met = 0;
    int measured = 0;
    long largest_kb = 0;
    const char* largest_name = "";
    bool memory_ok = true;
    bool outputs_ok = true;
    for (std::size_t i = 0; i < std::size(WORKLOADS); ++i) {
        const Workload& w = WORKLOADS[i];
        const Result& r = results[i];
        const double goal = goal_of(w);
        char goal_text[16] = "none";
        if (goal > 0) std::snprintf(goal_text, sizeof goal_text, ">= %.3gx", goal);
        if (!r.chosen) continue;
        if (!r.ran) {
            std::printf("| %s | missing | | | | %s | | | | | |\n", w.name, goal_text);
            continue;
        }
        if (!r.passed) {
            outputs_ok = false;
            std::printf("| %s | FAILED | | | | %s | | | | | |\n", w.name, goal_text);
            continue;
        }
        const bool goal_met = r.ratio >= goal;
        if (goal > 0) {
            ++measured;
            met += goal_met ? 1 : 0;
        }
        const bool within = r.ours_peak_kb <= MEMORY_LIMIT_KB;
        memory_ok = memory_ok && within;
        if (r.ours_peak_kb > largest_kb) {
            largest_kb = r.ours_peak_kb;
            largest_name = w.name;
        }
        std::printf(
            "| %s | %.4f s | %.4f s | %.*fx | %.*fx | %s | %s | %.4f s | %.4f s | %s%s | %s |\n",
            w.name, r.ours_seconds, r.plain_seconds, digits(r.ratio), r.ratio,
            digits(r.median_ratio), r.median_ratio, goal_text,
            goal > 0 ? (goal_met ? "yes" : "NO") : "", r.ours_median, r.plain_median,
            megabytes(r.ours_peak_kb).c_str(), within ? "" : " (over 12 MB)",
            megabytes(r.plain_peak_kb).c_str());
    }
    std::printf("\nSpeed goals met: %d of %d measured workloads.\n", met, measured);
    if (measured > 0) {
        std::printf("Memory: ours %s 12 MB on every measured workload (largest %s, %s).\n",
                    memory_ok ? "within" : "NOT within", megabytes(largest_kb).c_str(),
                    largest_name);
    }
    std::printf("Outputs: %s.\n", outputs_ok ? "ours and plain printed the same bytes and exited 0"
                                             : "FAILED, see the messages above");
}

bool parse_arguments(int argc, char** argv, int& pairs, const char*& only, bool& million,
                     int& million_pairs, bool& over_cores, const char*& earlier) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--quick") {
            pairs = QUICK_PAIRS;
        } else if (arg == "--pairs" && i + 1 < argc) {
            pairs = std::atoi(argv[++i]);
            if (pairs < 1) return false;
        } else if (arg == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (arg == "--million") {
            million = true;
        } else if (arg == "--over-cores") {
            over_cores = true;
        } else if (arg == "--million-pairs" && i + 1 < argc) {
            million_pairs = std::atoi(argv[++i]);
            if (million_pairs < 1) return false;
        } else if (arg == "--null") {
            output_to_null = true;
        } else if (arg == "--earlier" && i + 1 < argc) {
            earlier = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int pairs = DEFAULT_PAIRS;
    const char* only = "";
    bool million = false;
    int million_pairs = 1;
    const char* earlier = nullptr;
    bool over_cores = false;
    if (!parse_arguments(argc, argv, pairs, only, million, million_pairs, over_cores, earlier)) {
        std::fprintf(stderr,
                     "usage: run_benchmarks [--pairs N] [--quick] [--only TEXT] [--million "
                     "[--million-pairs N]] [--over-cores] [--null] [--earlier PATH]\n");
        return 2;
    }
    const KernelTargetChoice kernels = kernel_target_choice();
    if (kernels.choice == TargetChoice::not_built || kernels.choice == TargetChoice::not_runnable) {
        std::fprintf(stderr,
                     "run_benchmarks: %s names \"%s\", a kernel target this build lacks or this "
                     "processor cannot run; the build has %s\n",
                     KERNEL_TARGET_VARIABLE, kernels.value, target_names().c_str());
        return 2;
    }
    if (!goals_name_workloads()) return 1;
    char pattern[] = "/tmp/run-benchmarks-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::fprintf(stderr, "run_benchmarks: cannot make a work folder in /tmp\n");
        return 1;
    }
    const std::string work = pattern;
    Result results[std::size(WORKLOADS)];
    bool passed = true;
    for (std::size_t i = 0; i < std::size(WORKLOADS); ++i) {
        const Workload& w = WORKLOADS[i];
        if (std::strstr(w.name, only) == nullptr) continue;
        results[i] = measure(w, work + "/" + w.folder, pairs);
        passed = passed && results[i].passed;
    }
    print_table(results, pairs);
    passed = measure_large_rings(work, pairs, million, million_pairs, only) && passed;
    passed = measure_tables(work, pairs, million, million_pairs, only, earlier) && passed;
    if (over_cores) {
        passed = measure_tables_over_cores(work, pairs, million, million_pairs, only) && passed;
    }
    if (passed) {
        std::error_code ignored;
        std::filesystem::remove_all(work, ignored);
        return 0;
    }
    std::printf("The inputs and outputs are kept in %s.\n", work.c_str());
    return 1;
}
