// bench-limit PORT PATH BODY FILE: the least work an export needs on this machine, the peer that
// bench/run.sh holds the program to. In one process, with no library beyond the C one: connects to
// 127.0.0.1:PORT, posts BODY to PATH, reads the whole response into one buffer, finds its lines in
// one memchr pass, writes what follows the head and the first two lines (with their CR LF) to a
// temporary file beside FILE, syncs its data, renames it over FILE and syncs the folder. Exits
// with 1, saying why, when a step fails.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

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
    char* data = nullptr;
    std::size_t size = 0;
    // Where the body begins, once the head is in.
    std::size_t body = 0;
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

// The whole response: up to the length its head announces, or until the service closes the
// connection. The buffer doubles without being cleared, which the C library does by remapping once
// it is large.
Response readAll(int socket) {
    Response response;
    std::size_t room = 0;
    std::optional<std::size_t> whole;
    while (!whole || response.size < *whole) {
        if (response.size == room) {
            room = room == 0 ? std::size_t(1) << 20 : 2 * room;
            response.data = static_cast<char*>(std::realloc(response.data, room));
            if (!response.data)
                fail("memory");
        }
        const ssize_t got = read(socket, response.data + response.size, room - response.size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail("read");
        if (got == 0)
            break;
        response.size += std::size_t(got);
        if (response.body)
            continue;
        const void* headEnd = memmem(response.data, response.size, "\r\n\r\n", 4);
        if (!headEnd)
            continue;
        response.body = std::size_t(static_cast<const char*>(headEnd) + 4 - response.data);
        if (const auto length = announcedLength(response.data, response.data + response.body))
            whole = response.body + *length;
    }
    if (response.body == 0) {
        errno = EPROTO;
        fail("response");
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

    const char* const end = response.data + response.size;
    // The one pass: every line found, the recipients from the third line on.
    const char* recipients = response.data + response.body;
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
    std::free(response.data);
    std::printf("figure lines %ld\n", lines);
    return 0;
}
