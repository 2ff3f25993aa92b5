// Font files opened as regular files only, and read by FreeType through their descriptors.
#include "platform/gdi/font_open.h"

#include "platform/posix_file.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// A font Qt keeps in memory for the run: the program's are a few hundred KiB.
constexpr size_t max_read_bytes = size_t(64) << 20;

std::string kind_of(mode_t mode)
{
    if (S_ISDIR(mode))
        return "it is a directory";
    if (S_ISFIFO(mode))
        return "it is a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device";
    if (S_ISSOCK(mode))
        return "it is a socket";
    return "it is no regular file";
}

struct Regular {
    posix::Fd fd;
    off_t size = 0;
};

// The path's regular file, opened, or why not. Its kind is asked before the open, so that
// nothing else is ever opened, and of the open descriptor again, in case the path changed
// hands meanwhile; the open never waits (O_NONBLOCK) even then.
Regular open_regular(const std::string& path, bool& missing, std::string& problem)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int error = errno;
        struct stat link {};
        const bool linked = ::lstat(path.c_str(), &link) == 0;
        missing = (error == ENOENT || error == ENOTDIR) && !linked;
        problem = linked && error == ENOENT ? "it is a link that leads nowhere" : std::strerror(error);
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        problem = kind_of(st.st_mode);
        return {};
    }
    posix::Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
        problem = std::strerror(errno);
        return {};
    }
    if (::fstat(fd.get(), &st) != 0) {
        problem = std::strerror(errno);
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        problem = kind_of(st.st_mode);
        return {};
    }
    return {std::move(fd), st.st_size};
}

// A read of no bytes is a seek, which fails (non-zero) past the end.
unsigned long read_stream(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    if (count == 0)
        return offset > stream->size ? 1 : 0;
    const ssize_t got = posix::read_at(int(stream->descriptor.value), offset, {buffer, size_t(count)});
    return got < 0 ? 0 : static_cast<unsigned long>(got);
}

void close_stream(FT_Stream stream)
{
    if (stream->descriptor.value >= 0)
        ::close(int(stream->descriptor.value));
    stream->descriptor.value = -1;
}

} // namespace

void FontStreamDeleter::operator()(FT_StreamRec_* stream) const
{
    close_stream(stream);
    delete stream;
}

OpenedFont open_font(FT_Library library, const FontFile& file)
{
    OpenedFont opened;
    Regular regular = open_regular(file.path, opened.missing, opened.problem);
    if (!regular.fd)
        return opened;
    opened.stream.reset(new FT_StreamRec {});
    opened.stream->descriptor.value = regular.fd.release();
    opened.stream->size = static_cast<unsigned long>(regular.size);
    opened.stream->read = read_stream;
    opened.stream->close = close_stream;
    FT_Open_Args args {};
    args.flags = FT_OPEN_STREAM;
    args.stream = opened.stream.get();
    if (FT_Open_Face(library, &args, file.index, &opened.face) != 0) {
        opened.face = nullptr;
        opened.problem = "FreeType cannot read it as a font";
    }
    return opened;
}

std::optional<QByteArray> read_font_file(const std::string& path)
{
    bool missing = false;
    std::string problem;
    const Regular regular = open_regular(path, missing, problem);
    const auto whole = regular.fd ? posix::read_whole(regular.fd.get(), max_read_bytes) : std::nullopt;
    if (!whole)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(whole->data.get()), qsizetype(whole->size));
}

} // namespace platform
