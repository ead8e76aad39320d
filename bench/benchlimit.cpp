// bench-limit PORT PATH BODY FILE: the least work an export needs on this machine, the peer that
// bench/run.sh holds the program to. In one process, with no library beyond the C one: connects to
// 127.0.0.1:PORT, posts BODY to PATH, reads the body it announces into one buffer, finds its lines
// in one memchr pass, writes what follows its first two lines (and their CR LF) to a temporary
// file beside FILE, syncs its data, renames it over FILE and syncs the folder. Exits with 1,
// saying why, when a step fails.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

[[noreturn]] void fail(const char* step) {
    std::fprintf(stderr, "bench-limit: %s: %s\n", step, std::strerror(errno));
    std::exit(1);
}

int connectTo(int port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (socket < 0 || connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        fail("connect");
    return socket;
}

void writeAll(int file, const char* data, std::size_t size, const char* step) {
    while (size > 0) {
        const ssize_t written = write(file, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            fail(step);
        data += written;
        size -= std::size_t(written);
    }
}

struct Response {
    char* body = nullptr;
    std::size_t size = 0;
};

// The length the head announces, or none.
std::optional<std::size_t> announcedLength(const char* head, const char* end) {
    static const char field[] = "\r\ncontent-length:";
    for (const char* at = head; end - at > 0; ++at) {
        if (strncasecmp(at, field, sizeof field - 1) == 0)
            return std::strtoull(at + sizeof field - 1, nullptr, 10);
    }
    return std::nullopt;
}

std::size_t readSome(int socket, char* into, std::size_t room) {
    for (;;) {
        const ssize_t got = read(socket, into, room);
        if (got >= 0)
            return std::size_t(got);
        if (errno != EINTR)
            fail("read");
    }
}

// Room for the whole body at once, on huge pages where the system has them, as the program's own.
char* roomFor(std::size_t size) {
    constexpr std::size_t hugePage = std::size_t(2) << 20;
    const std::size_t mapped = (size + hugePage - 1) / hugePage * hugePage;
    void* room = mmap(nullptr, std::max(mapped, hugePage), PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED)
        fail("memory");
    madvise(room, mapped, MADV_HUGEPAGE);
    return static_cast<char*>(room);
}

// The head into a small buffer, then the body, of the length the head announces, straight into
// one buffer.
Response readAll(int socket) {
    static char head[64 * 1024];
    std::size_t headSize = 0;
    const char* headEnd = nullptr;
    while (!headEnd) {
        const std::size_t got = readSome(socket, head + headSize, sizeof head - headSize);
        if (got == 0)
            break;
        headSize += got;
        headEnd = static_cast<const char*>(memmem(head, headSize, "\r\n\r\n", 4));
    }
    const std::optional<std::size_t> length =
        headEnd ? announcedLength(head, headEnd + 2) : std::nullopt;
    if (!length) {
        errno = EPROTO;
        fail("response");
    }
    Response response{roomFor(*length), 0};
    const char* const bodyStart = headEnd + 4;
    response.size = std::min(std::size_t(head + headSize - bodyStart), *length);
    std::memcpy(response.body, bodyStart, response.size);
    while (response.size < *length) {
        const std::size_t got =
            readSome(socket, response.body + response.size, *length - response.size);
        if (got == 0)
            fail("read: the response ended early");
        response.size += got;
    }
    return response;
}

// Where the line after the one at `line` starts, or `end`.
const char* nextLine(const char* line, const char* end) {
    const void* cr = std::memchr(line, '\r', std::size_t(end - line));
    return cr ? static_cast<const char*>(cr) + 1 : end;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "Usage: bench-limit PORT PATH BODY FILE\n");
        return 2;
    }
    const std::string body = argv[3];
    const std::string request = std::string("POST ") + argv[2] +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                "Content-Type: application/x-www-form-urlencoded\r\n"
                                "Content-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    const int socket = connectTo(std::atoi(argv[1]));
    writeAll(socket, request.data(), request.size(), "send");
    const Response response = readAll(socket);
    close(socket);

    const char* const end = response.body + response.size;
    // The one pass: every line found, the recipients from the third line on.
    const char* recipients = response.body;
    long lines = 0;
    for (const char* line = recipients; line < end; line = nextLine(line, end)) {
        if (++lines == 3)
            recipients = line < end && *line == '\n' ? line + 1 : line;
    }

    const std::string target = argv[4];
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
    const std::string temporary = folder + "/.bench-limit.part";
    const int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0)
        fail("open");
    writeAll(file, recipients, std::size_t(end - recipients), "write");
    if (fdatasync(file) != 0 || close(file) != 0)
        fail("fdatasync");
    if (rename(temporary.c_str(), target.c_str()) != 0)
        fail("rename");
    const int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0 || fsync(directory) != 0)
        fail("folder fsync");
    close(directory);
    std::printf("figure lines %ld\n", lines);
    return 0;
}
