#include "base/CheckedOutput.hpp"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace zorb {

void CheckedOutput::drain() {
    const char* next = pbase();
    const char* const end = pptr();
    if (next != end) wrote_ = true;
    while (error_ == 0 && next < end) {
        const ssize_t n = ::write(fd_, next, static_cast<size_t>(end - next));
        if (n >= 0) {
            next += n;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A non-blocking stdout: wait until it takes more.
            pollfd ready{fd_, POLLOUT, 0};
            if (::poll(&ready, 1, -1) < 0 && errno != EINTR) error_ = errno;
        } else if (errno != EINTR) {
            error_ = errno;
        }
    }
    // After a failure the rest is dropped; the first error is the one told.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

CheckedOutput::int_type CheckedOutput::overflow(int_type c) {
    drain();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int CheckedOutput::sync() {
    drain();
    return error_ == 0 ? 0 : -1;
}

int CheckedOutput::finish() {
    drain();
    if (fd_ >= 0) {
        // A closed stdout with nothing written is no error, as in GNU tools.
        if (::close(fd_) != 0 && error_ == 0 && (wrote_ || errno != EBADF) && errno != EINTR) error_ = errno;
        fd_ = -1;
    }
    return error_;
}

int finishCommand(CheckedOutput& out, std::ostream& err, int status) {
    const int error = out.finish();
    if (error == 0) return status;
    err << "zorb: write error: " << std::strerror(error) << "\n";
    return 1;
}

}  // namespace zorb
