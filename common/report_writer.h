// Buffered writing of the programs' answer lines, to a file descriptor or a stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr std::size_t WRITE_BUFFER_SIZE = 1 << 16;

// Collects lines and hands them to a file descriptor or a stream in large pieces. Large: give it
// static storage.
struct ReportWriter {
    int descriptor = -1;          // written with write(2) when not -1
    std::FILE* stream = nullptr;  // otherwise, through stdio
    bool each_line = false;       // every line is handed over as soon as it is written
    std::size_t used = 0;
    int error_number = 0;  // errno of the first failed write, 0 if none
    char buffer[WRITE_BUFFER_SIZE] = {};
};

// Attaches the writer to an open file descriptor. With each_line (for a terminal, which shows
// each line when it is done, as line buffering would) every line is handed over as it is written;
// otherwise when the buffer is full, at writer_hand_over and at writer_flush.
void writer_attach(ReportWriter& writer, int descriptor, bool each_line);

// Attaches the writer to a stdio stream (an in-memory one, say), handed over when the buffer is
// full and at writer_flush.
void writer_attach(ReportWriter& writer, std::FILE* stream);

// Writes the size bytes at data to descriptor, riding out what a careful writer must: a write
// interrupted by a signal is retried, a non-blocking descriptor that takes no more now is waited
// for, a short write goes on from where it stopped. Returns 0, or the errno of the failure.
int write_all(int descriptor, const char* data, std::size_t size);

// Appends the length bytes of text as they are. REQUIRES: length <= WRITE_BUFFER_SIZE.
void write_text(ReportWriter& writer, const char* text, std::size_t length);

// Appends "<value>\n".
void write_number_line(ReportWriter& writer, std::int32_t value);

// For writers of other lines, built in the buffer with the helpers of decimal_text.h: a line
// starts at writer_line_room(writer, room), which hands the buffered lines over first when fewer
// than room bytes are free, and ends where writer_line_done is told it ends, which takes it into
// the buffer (and hands it over at once with each_line). room must cover the line and the 7 bytes
// the decimal writers may store past its end; LINE_ROOM covers every answer and report line.
// REQUIRES: room <= WRITE_BUFFER_SIZE.
inline constexpr std::size_t LINE_ROOM = 64;
inline char* writer_line_room(ReportWriter& writer, std::size_t room);
inline void writer_line_done(ReportWriter& writer, char* end);

// Hands everything buffered to the output now. Returns false if any write so far failed;
// error_number then says why.
bool writer_hand_over(ReportWriter& writer);

// Hands everything buffered to the output and flushes a stream. Returns false if any write so far
// failed; error_number then says why.
bool writer_flush(ReportWriter& writer);

inline char* writer_line_room(ReportWriter& writer, std::size_t room) {
    if (WRITE_BUFFER_SIZE - writer.used < room) writer_hand_over(writer);
    return writer.buffer + writer.used;
}

inline void writer_line_done(ReportWriter& writer, char* end) {
    writer.used = static_cast<std::size_t>(end - writer.buffer);
    if (writer.each_line) writer_hand_over(writer);
}
