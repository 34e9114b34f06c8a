// Bounded whole-file reads. The file is opened without blocking, so a pipe with no writer is
// refused instead of hanging the open, and its type and size come from the open descriptor, so
// what is checked is what is read.
#include "engine/storage/file_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace td {

namespace {

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

[[noreturn]] void refuse(const std::string& label, const std::string& why) {
    throw FileReadError(label + ": " + why);
}

std::string too_large(std::uintmax_t max_bytes) {
    return "larger than the limit of " + size_text(max_bytes) + " for such a file; refused";
}

}  // namespace

std::string size_text(std::uintmax_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string read_regular_file(const std::filesystem::path& file, const std::string& label,
                              std::uintmax_t max_bytes) {
    const Fd in{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (in.fd < 0) {
        if (errno == EISDIR) refuse(label, "is a folder, not a file");
        refuse(label, std::string("cannot read the file (") + std::strerror(errno) + ")");
    }
    struct stat st {};
    if (::fstat(in.fd, &st) != 0)
        refuse(label, std::string("cannot read the file (") + std::strerror(errno) + ")");
    if (S_ISDIR(st.st_mode)) refuse(label, "is a folder, not a file");
    if (!S_ISREG(st.st_mode)) refuse(label, "not a regular file (a device, pipe or socket); refused");
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > max_bytes)
        refuse(label, too_large(max_bytes));

    std::string text;
    text.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(in.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            refuse(label, std::string("cannot read the file (") + std::strerror(errno) + ")");
        }
        if (n == 0) break;
        // The file may have grown since the fstat.
        if (text.size() + static_cast<std::size_t>(n) > max_bytes) refuse(label, too_large(max_bytes));
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

}  // namespace td
