#pragma once
// A TrueType file put together from its tables: big-endian values appended to a table being
// written, and the file's table directory with the checksums and head's checksum adjustment.

#include <QByteArray>

#include <cstdint>
#include <map>
#include <string>

namespace platform::truetype {

// Appends big-endian values: to a QByteArray, or to a std::string where many small pieces
// are written.
template <typename Bytes>
struct BasicWriter {
    Bytes bytes;

    void u8(int v) { bytes.push_back(char(uint8_t(v))); }
    void u16(int v)
    {
        u8(v >> 8);
        u8(v);
    }
    void u32(uint32_t v)
    {
        u16(int(v >> 16));
        u16(int(v & 0xFFFF));
    }
    void pad_to(int alignment)
    {
        while (bytes.size() % alignment)
            u8(0);
    }
};
using Writer = BasicWriter<QByteArray>;

// Table tag ("head", "OS/2") to its bytes, in the tag order the directory lists them.
using Tables = std::map<std::string, QByteArray>;

// The file of these tables.
QByteArray assemble(const Tables& tables);

} // namespace platform::truetype
