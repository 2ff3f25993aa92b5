#include "app/url_picture.h"

#include "platform/forms/forms.h"
#include "platform/services/http.h"

#include <span>

namespace app {

using namespace platform;

namespace {

constexpr DWORD TEMP_PATH_BUFFER = 260;
constexpr DWORD DEFAULT_READ_SIZE = 4096;

// The temporary directory and the file name; empty when there is no directory that fits
// the buffer, whose unfilled spaces would otherwise name a file in the current directory.
std::string temp_picture_path(const PrivateDirectory& directory)
{
    std::string buffer(TEMP_PATH_BUFFER, ' ');
    const DWORD length = GetTempPathA(directory, TEMP_PATH_BUFFER, buffer.data());
    if (length == 0 || length >= TEMP_PATH_BUFFER)
        return {};
    return buffer.substr(0, buffer.find('\0')) + TEMP_PICTURE_NAME;
}

// An internet handle closed when it goes, whatever ends the read.
struct InternetHandle {
    HINTERNET handle;
    explicit InternetHandle(HINTERNET h) : handle(h) {}
    ~InternetHandle()
    {
        if (handle != 0)
            InternetCloseHandle(handle);
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
};

// The body of the address, block by block as it is read, each handed to `keep`, which
// returns false to stop; nothing when the internet handle, the address or the first size
// query fails. The address handle is closed before the internet handle.
template <typename Keep>
void read_body(const std::string& url, Keep keep)
{
    const InternetHandle internet(InternetOpenA("Mozilla/4.0", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (internet.handle == 0)
        return;
    const InternetHandle file(InternetOpenUrlA(internet.handle, url.c_str(), nullptr, 0, 0, 0));
    if (file.handle == 0)
        return;
    DWORD available = 0;
    if (!InternetQueryDataAvailable(file.handle, &available, 0, 0))
        return;
    const DWORD read_size = available == 0 ? DEFAULT_READ_SIZE : available;
    std::vector<uint8_t> buffer(read_size);
    for (;;) {
        DWORD read = 0;
        InternetReadFile(file.handle, buffer.data(), read_size, &read); // a failed read counts 0
        if (read == 0 || !keep(std::span<const uint8_t>(buffer.data(), read)))
            return;
    }
}

} // namespace

std::vector<uint8_t> URLText(const std::string& strURL)
{
    std::vector<uint8_t> body;
    read_body(strURL, [&body](std::span<const uint8_t> block) {
        body.insert(body.end(), block.begin(), block.end());
        return true;
    });
    return body;
}

PictureDownload::PictureDownload(const std::string& strURL) : m_file(m_directory, TEMP_PICTURE_NAME)
{
    // The directory first: with none the body would have nowhere to go.
    if (temp_picture_path(m_directory).empty())
        return;
    // Each block goes to the file as it is read: the body is never gathered a second time.
    read_body(strURL, [this](std::span<const uint8_t> block) { return m_file.write(block); });
    // Given up at the end of the session, the download leaves the file as it was: a download
    // that failed otherwise leaves it empty.
    m_written = !http_abandoned() && m_file.commit();
}

Picture URLPicture(const std::string& strURL)
{
    try {
        // The file is read back through its own descriptor while the directory is held.
        const PictureDownload download(strURL);
        const std::optional<FileBytes> bytes = download.read_back(http_limits().body_ceiling);
        return bytes ? StdPicture::loaded_from(bytes->bytes()) : forms::LoadPicture();
    } catch (...) {
        return forms::LoadPicture();
    }
}

} // namespace app
