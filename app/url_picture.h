#pragma once
// Form1's picture download: an address's body by HTTP GET, written to the one temporary
// file and loaded back from it as a picture.

#include "platform/host/picture.h"
#include "platform/services/temp_path.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

// The file in the temporary directory that holds the last body fetched.
inline constexpr const char* TEMP_PICTURE_NAME = "img_temp.bmp";

// The body of the address, byte for byte, whatever the response status; empty when
// the internet handle, the address or the first size query fails.
std::vector<uint8_t> URLText(const std::string& strURL);

// URLPicture's steps up to the load: the private directory held open from before the
// request, then the body written to the picture file block by block as it is read, the file
// then holding exactly it. URLPicture loads what this wrote; its test and the benchmark also
// run it alone. Without a private directory whose path fits GetTempPathA's buffer nothing is
// requested; once the downloads are given up (http.h) nothing is written.
class PictureDownload {
public:
    explicit PictureDownload(const std::string& strURL);
    PictureDownload(const PictureDownload&) = delete;
    PictureDownload& operator=(const PictureDownload&) = delete;

    // The file is in place and holds the whole body that came.
    bool written() const { return m_written; }
    // What this download put in place, through the file's own descriptor, whatever another
    // running copy has put at its name since; nothing when it wrote nothing, or past `max_bytes`.
    std::optional<platform::FileBytes> read_back(size_t max_bytes) const { return m_file.read_back(max_bytes); }

private:
    platform::PrivateDirectory m_directory; // held until the file is read back
    platform::StagedFile m_file;
    bool m_written = false;
};

// The body written to the temporary file, which then holds exactly it, and the file
// loaded as a picture (by content: the ".bmp" decides nothing). Any failure gives the
// empty picture, nullptr, and never an earlier call's picture. Without a private
// temporary directory nothing is requested. Once the downloads are given up, at the end of
// the session, it gives the empty picture at once and leaves the file as it was.
platform::Picture URLPicture(const std::string& strURL);

} // namespace app
