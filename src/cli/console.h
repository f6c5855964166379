// The console the command-line face talks to: one line at a time, the window title, and a wait
// for a key. The terminal implementation writes UTF-8 to a terminal and UTF-16LE to anything
// else (CR LF either way); tests use the buffer implementation instead.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorlin {

class Console {
public:
    virtual ~Console() = default;
    virtual void printLine(std::string_view text) = 0;
    virtual void setTitle(std::string_view title) = 0;
    virtual void waitForKey() = 0;
    // A note for the user beside the printed lines (standard error), never part of them.
    virtual void warn(std::string_view text) = 0;
    // Bytes written to standard output as they are, whatever it is connected to.
    virtual void writeBytes(std::string_view bytes) = 0;
};

// Standard output and standard input of the process.
class TerminalConsole final : public Console {
public:
    void printLine(std::string_view text) override;
    void setTitle(std::string_view title) override;
    void waitForKey() override;
    void warn(std::string_view text) override;
    void writeBytes(std::string_view bytes) override;
};

// Collects lines in memory and counts the waits.
class BufferConsole final : public Console {
public:
    void printLine(std::string_view text) override { lines.emplace_back(text); }
    void setTitle(std::string_view title) override { titles.emplace_back(title); }
    void waitForKey() override { ++keyWaits; }
    void warn(std::string_view text) override { warnings.emplace_back(text); }
    void writeBytes(std::string_view bytes) override { written += bytes; }

    std::vector<std::string> lines;
    std::vector<std::string> warnings;
    std::vector<std::string> titles;
    std::string written;
    int keyWaits = 0;
};

// The bytes a line is written as when standard output is not a terminal.
std::string utf16leLine(std::string_view text);

} // namespace quorlin
