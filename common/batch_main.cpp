#include "batch_main.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kernel_targets.h"
#include "progress.h"
#include "version.h"

namespace {

NumberReader reader;
ReportWriter writer;
BatchFailure failure;
// The source reader_attach made for the input file, which read_or_hand_over reads through.
ByteSource input_source;

}  // namespace

bool fail_read(const NumberReader& r, BatchFailure& f) {
    f.read_error_number = r.error_number;
    return false;
}

bool fail(BatchFailure& f, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(f.message, sizeof f.message, format, args);
    va_end(args);
    return false;
}

namespace {

// The progress clock's hook: answers found more than about a second ago are handed over, so that
// a run that is killed loses at most the last second of them.
void hand_over_answers() {
    writer_hand_over(writer);
}

// Reads the input file, but first hands the answers over when the input has nothing for us now:
// a slow writer must not hold back the answers of what it has sent. Nor must a long stretch with
// no case in it, which a file hands out without waiting: each read looks at the progress clock.
long read_or_hand_over(void* /*context*/, char* to, std::size_t max) {
    progress_reading();
    pollfd ready = {reader.descriptor, POLLIN, 0};
    if (poll(&ready, 1, 0) == 0) writer_hand_over(writer);
    return input_source.read_some(input_source.context, to, max);
}

// What standard input is called in messages.
constexpr char STANDARD_INPUT_NAME[] = "(standard input)";

void tell_write_failure(const BatchProgram& program, int error_number) {
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", program.name,
                 std::strerror(error_number));
}

// Runs the program's loop on the input file path, or on standard input when path is null, with
// answers on standard output; prints the one message of a failure and returns the exit status.
int run_batch(const BatchProgram& program, const char* path) {
    const char* const shown = path != nullptr ? path : STANDARD_INPUT_NAME;
    std::FILE* input = nullptr;
    if (path != nullptr) {
        input = std::fopen(path, "r");
        if (input == nullptr) {
            std::fprintf(stderr, "%s: cannot open %s: %s\n", program.name, shown,
                         std::strerror(errno));
            return 1;
        }
    }
    reader_attach(reader, input != nullptr ? fileno(input) : STDIN_FILENO);
    // On a terminal each answer appears when its case is done; elsewhere they go out in large
    // pieces, and at least once a second.
    const bool terminal = isatty(STDOUT_FILENO) != 0;
    writer_attach(writer, STDOUT_FILENO, terminal);
    if (!terminal) {
        input_source = reader_wrap_source(reader, ByteSource{read_or_hand_over, nullptr});
    }
    progress_start(program.name, terminal ? nullptr : hand_over_answers);
    const bool finished = program.loop(reader, writer, failure, program.context);
    if (input != nullptr) std::fclose(input);
    progress_erase();
    // The answers before a fault go out first, so they precede its message.
    const bool written = writer_flush(writer);
    // One message: a fault of the input says where it is, so it is the one told when standard
    // output has failed too.
    if (!finished && failure.read_error_number != 0) {
        std::fprintf(stderr, "%s: cannot read %s: %s\n", program.name, shown,
                     std::strerror(failure.read_error_number));
    } else if (!finished) {
        // Where the fault is, as compilers and GNU tools say it.
        const TextPosition at = failure.positioned ? failure.position : reader_position(reader);
        std::fprintf(stderr, "%s: %s:%llu:%llu: %s\n", program.name, shown,
                     static_cast<unsigned long long>(at.line),
                     static_cast<unsigned long long>(at.column), failure.message);
    } else if (!written) {
        tell_write_failure(program, writer.error_number);
    }
    return finished && written ? 0 : 1;
}

// Writes text to standard output as the answers are written; on a failure prints the message
// the batch path prints. Returns the exit status.
int print_text(const BatchProgram& program, const char* text) {
    const int error_number = write_all(STDOUT_FILENO, text, std::strlen(text));
    if (error_number == 0) return 0;
    tell_write_failure(program, error_number);
    return 1;
}

// Appends to the text in text[0, used) what format makes of the arguments, as far as size
// allows; used counts what was wanted, so a full text takes nothing more.
void append_format(char* text, std::size_t size, std::size_t& used, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void append_format(char* text, std::size_t size, std::size_t& used, const char* format, ...) {
    if (used >= size) return;
    std::va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text + used, size - used, format, args);
    va_end(args);
    used += length > 0 ? static_cast<std::size_t>(length) : 0;
}

// The command line's form, for --help and for a refusal.
void format_synopsis(const BatchProgram& program, char* text, std::size_t size) {
    std::size_t used = 0;
    append_format(text, size, used, "Usage: %s", program.name);
    for (int i = 0; i < program.option_count; ++i) {
        const BatchOption& option = program.options[i];
        append_format(text, size, used, " [%s %s]", option.name, option.value_name);
    }
    append_format(text, size, used, " [FILE]\n       %s --help | --version\n", program.name);
}

// The options' part of --help, empty without options: each option with its value, then its help
// indented under it.
void format_options(const BatchProgram& program, char* text, std::size_t size) {
    std::size_t used = 0;
    text[0] = '\0';
    if (program.option_count > 0) append_format(text, size, used, "\nOptions:\n");
    for (int i = 0; i < program.option_count; ++i) {
        const BatchOption& option = program.options[i];
        append_format(text, size, used, "  %s %s\n", option.name, option.value_name);
        for (const char* line = option.help; *line != '\0';) {
            const char* end = std::strchr(line, '\n');
            const int length =
                static_cast<int>(end != nullptr ? end + 1 - line : std::strlen(line));
            append_format(text, size, used, "      %.*s", length, line);
            line += length;
        }
    }
}

// The names of the build's kernel targets, best first, each after separator but the first.
void format_target_names(char* text, std::size_t size, const char* separator) {
    std::size_t used = 0;
    text[0] = '\0';
    for (std::size_t i = 0; i < KERNEL_TARGET_COUNT; ++i) {
        append_format(text, size, used, "%s%s", i == 0 ? "" : separator, KERNEL_TARGET_NAMES[i]);
    }
}

int print_usage(const BatchProgram& program) {
    char synopsis[512];
    format_synopsis(program, synopsis, sizeof synopsis);
    char options[2048];
    format_options(program, options, sizeof options);
    char targets[256];
    format_target_names(targets, sizeof targets, " ");
    char text[4096];
    std::snprintf(text, sizeof text,
                  "%s"
                  "\n"
                  "Reads FILE, standard input when FILE is -, or without FILE %s in the\n"
                  "working directory:\n"
                  "%s"
                  "Prints one line per case:\n"
                  "%s"
                  "%s"
                  "\n"
                  "Exit status: 0 once the input's terminating 0 is read (or when it holds no\n"
                  "number at all); 1 on any fault, with one message on standard error; 2 when\n"
                  "the command line is refused.\n"
                  "\n"
                  "Environment: %s=NAME takes the kernels built for\n"
                  "NAME in place of the fastest this processor runs; this build has\n"
                  "  %s\n"
                  "Every choice prints the same bytes. A name this build lacks, or one this\n"
                  "processor cannot run, is refused (exit status 2) and nothing is read.\n"
                  "\n"
                  "See %s(1).\n",
                  synopsis, program.input_name, program.input_format, program.answers, options,
                  KERNEL_TARGET_VARIABLE, targets, program.name);
    return print_text(program, text);
}

// Refuses the command line: the reason, then the synopsis, on standard error.
int refuse(const BatchProgram& program, const char* reason) {
    char synopsis[512];
    format_synopsis(program, synopsis, sizeof synopsis);
    std::fprintf(stderr, "%s: %s\n%s", program.name, reason, synopsis);
    return USAGE_STATUS;
}

// Refuses to run on the kernel target the environment names, which this build lacks or this
// processor cannot run: a line saying why on standard error, and USAGE_STATUS.
int refuse_kernel_target(const BatchProgram& program, const KernelTargetChoice& chosen) {
    char quoted[FOUND_TEXT_SIZE];
    quote_token(chosen.value, std::strlen(chosen.value), quoted);
    if (chosen.choice == TargetChoice::not_built) {
        char targets[256];
        format_target_names(targets, sizeof targets, ", ");
        std::fprintf(stderr, "%s: %s names \"%s\", which this build has no kernels for (%s)\n",
                     program.name, KERNEL_TARGET_VARIABLE, quoted, targets);
    } else {
        std::fprintf(stderr, "%s: %s names \"%s\", which this processor cannot run (it needs %s)\n",
                     program.name, KERNEL_TARGET_VARIABLE, quoted,
                     KERNEL_TARGET_FEATURES[kernel_target_index(chosen.value)]);
    }
    return USAGE_STATUS;
}

// Refuses the command line for argument, quoted as the reader quotes what it found, by a reason
// formatted from format with it.
int refuse_arguments(const BatchProgram& program, const char* format, const char* argument) {
    char quoted[FOUND_TEXT_SIZE];
    quote_token(argument, std::strlen(argument), quoted);
    char reason[FAILURE_MESSAGE_SIZE];
    std::snprintf(reason, sizeof reason, format, quoted);
    return refuse(program, reason);
}

// The program's option that argument gives, as "NAME" or "NAME=VALUE" (value then points after
// the "="), or nullptr.
const BatchOption* find_option(const BatchProgram& program, const char* argument,
                               const char*& value) {
    for (int i = 0; i < program.option_count; ++i) {
        const BatchOption& option = program.options[i];
        const std::size_t length = std::strlen(option.name);
        if (std::strncmp(argument, option.name, length) != 0) continue;
        if (argument[length] == '\0') {
            value = nullptr;
            return &option;
        }
        if (argument[length] == '=') {
            value = argument + length + 1;
            return &option;
        }
    }
    return nullptr;
}

}  // namespace

int batch_main(const BatchProgram& program, int argc, char** argv) {
    // The one input file the command line names, or the fixed name; "-" is standard input, and
    // after "--" every argument is a file name.
    const char* path = program.input_name;
    int files = 0;
    bool options_end = false;
    // Which of the program's options have been given, each at most once.
    bool given[MAX_BATCH_OPTIONS] = {};
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        const bool option = !options_end && argument[0] == '-' && argument[1] != '\0';
        if (option && std::strcmp(argument, "--") == 0) {
            options_end = true;
            continue;
        }
        if (option &&
            (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "--version") == 0)) {
            if (argc != 2) return refuse_arguments(program, "%s takes no other argument", argument);
            if (argument[2] == 'h') return print_usage(program);
            char text[200];
            std::snprintf(text, sizeof text, "%s %s\n", program.name, PROGRAM_VERSION);
            return print_text(program, text);
        }
        const char* value = nullptr;
        const BatchOption* own = option ? find_option(program, argument, value) : nullptr;
        if (own != nullptr) {
            bool& seen = given[own - program.options];
            if (seen) return refuse_arguments(program, "%s is given twice", own->name);
            seen = true;
            if (value == nullptr && i + 1 < argc) value = argv[++i];
            char reason[FAILURE_MESSAGE_SIZE];
            if (value == nullptr) {
                std::snprintf(reason, sizeof reason, "%s takes %s; found nothing", own->name,
                              own->wants);
                return refuse(program, reason);
            }
            if (!own->take(value, own->into)) {
                char quoted[FOUND_TEXT_SIZE];
                quote_token(value, std::strlen(value), quoted);
                std::snprintf(reason, sizeof reason, "%s takes %s; found \"%s\"", own->name,
                              own->wants, quoted);
                return refuse(program, reason);
            }
            continue;
        }
        if (option) return refuse_arguments(program, "unknown option \"%s\"", argument);
        if (++files > 1) {
            return refuse_arguments(program, "one input file at most; \"%s\" is another", argument);
        }
        path = std::strcmp(argument, "-") == 0 ? nullptr : argument;
    }
    const KernelTargetChoice kernels = kernel_target_choice();
    if (kernels.choice == TargetChoice::not_built || kernels.choice == TargetChoice::not_runnable) {
        return refuse_kernel_target(program, kernels);
    }
    return run_batch(program, path);
}
