#include "report_writer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "decimal_text.h"
#include "progress.h"

namespace {

void hand_over(ReportWriter& w) {
    if (w.used != 0 && w.error_number == 0) {
        // Answers must not land on the progress line: on a terminal, nor where another program
        // copies them to the terminal (standard output piped to tee, say).
        progress_make_way();
        if (w.descriptor != -1) {
            w.error_number = write_all(w.descriptor, w.buffer, w.used);
        } else {
            errno = 0;
            if (std::fwrite(w.buffer, 1, w.used, w.stream) != w.used) {
                w.error_number = errno != 0 ? errno : EIO;
            }
        }
    }
    w.used = 0;
}

}  // namespace

int write_all(int descriptor, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t wrote = write(descriptor, data, size);
        if (wrote > 0) {
            data += wrote;
            size -= static_cast<std::size_t>(wrote);
        } else if (wrote == 0) {
            return EIO;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd ready = {descriptor, POLLOUT, 0};
            if (poll(&ready, 1, -1) < 0 && errno != EINTR) return errno;
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

void writer_attach(ReportWriter& w, int descriptor, bool each_line) {
    w.descriptor = descriptor;
    w.stream = nullptr;
    w.each_line = each_line;
    w.used = 0;
    w.error_number = 0;
}

void writer_attach(ReportWriter& w, std::FILE* stream) {
    w.descriptor = -1;
    w.stream = stream;
    w.each_line = false;
    w.used = 0;
    w.error_number = 0;
}

void write_text(ReportWriter& w, const char* text, std::size_t length) {
    writer_line_done(w, put_text(writer_line_room(w, length), text, length));
}

void write_number_line(ReportWriter& w, std::int32_t value) {
    char* out = put_int(writer_line_room(w, LINE_ROOM), value);
    *out++ = '\n';
    writer_line_done(w, out);
}

bool writer_hand_over(ReportWriter& w) {
    hand_over(w);
    return w.error_number == 0;
}

bool writer_flush(ReportWriter& w) {
    hand_over(w);
    errno = 0;
    if (w.error_number == 0 && w.stream != nullptr && std::fflush(w.stream) != 0) {
        w.error_number = errno != 0 ? errno : EIO;
    }
    return w.error_number == 0;
}
