#include "run_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace {

// The words of the emulator that runs the programs, if any (see tests/CMakeLists.txt).
std::vector<std::string> runner_words() {
    std::vector<std::string> words;
    const std::string runner = PROGRAM_RUNNER;
    std::size_t start = 0;
    while (start < runner.size()) {
        std::size_t end = runner.find('|', start);
        if (end == std::string::npos) end = runner.size();
        words.push_back(runner.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

ProgramRun run_program(const std::string& program, const std::string& input_name,
                       const std::string& contents, InputKind kind, const char* stdout_path) {
    char pattern[] = "/tmp/batch-run-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    const std::filesystem::path folder = pattern;
    const std::filesystem::path input = folder / input_name;
    if (kind == InputKind::folder) {
        std::filesystem::create_directory(input);
    } else if (kind != InputKind::missing) {
        std::ofstream(input, std::ios::binary) << contents;
    }
    const std::filesystem::path out_path = folder / "stdout";
    const std::filesystem::path err_path = folder / "stderr";

    std::vector<std::string> words = runner_words();
    words.push_back(program);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        const char* out_target = stdout_path != nullptr ? stdout_path : out_path.c_str();
        int out = open(out_target, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int none = open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || none < 0) _exit(127);
        dup2(none, 0);
        dup2(out, 1);
        dup2(err, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    ProgramRun run;
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    run.out = slurp(out_path);
    run.err = slurp(err_path);
    std::filesystem::remove_all(folder);
    return run;
}

void expect_run(const ProgramRun& run, const std::string& out, const std::string& err, int status,
                const std::string& label) {
    EXPECT_EQ(run.out, out) << label;
    EXPECT_EQ(run.err, err) << label;
    EXPECT_EQ(run.status, status) << label;
}
