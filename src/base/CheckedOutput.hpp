#pragma once
// Standard output of the command-line commands, checked at the end as GNU
// tools check theirs: a command whose output did not all arrive (a full
// disk, /dev/full, a closed stdout, a pipe whose reader left while SIGPIPE
// is ignored) says so and fails instead of reporting success.

#include <array>
#include <ostream>
#include <streambuf>

namespace zorb {

class CheckedOutput : public std::streambuf {
public:
    explicit CheckedOutput(int fd) : fd_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }
    CheckedOutput(const CheckedOutput&) = delete;
    CheckedOutput& operator=(const CheckedOutput&) = delete;

    // Writes what is buffered and closes the descriptor, where a delayed
    // error (a network file system) shows last. The errno of the first
    // failure, or 0 when every byte arrived.
    int finish();

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    void drain();

    int fd_;
    int error_ = 0;
    bool wrote_ = false;
    std::array<char, 8192> buffer_{};
};

// Ends a command whose output went to out: after a write error one line
// "zorb: write error: <the system's words>" on err and status 1, else the
// command's own status.
int finishCommand(CheckedOutput& out, std::ostream& err, int status);

}  // namespace zorb
