/*
 * Builds a TrueType file from tagged tables. It writes a 12-byte header, then a 16-byte directory
 * entry per table (tag, checksum, offset, length) in the map's tag order, then each table padded
 * to 4 bytes. Last, head's checksum adjustment is set so that the whole file sums to the fixed
 * constant.
 */
#include "platform/gdi/truetype_file.h"

namespace platform::truetype {

namespace {

// Writes v big-endian at `at`; out of range, nothing is written.
void put_u16(QByteArray& t, qsizetype at, int v)
{
    if (at < 0 || at + 2 > t.size())
        return;
    t[at] = char(uint8_t(v >> 8));
    t[at + 1] = char(uint8_t(v));
}

// Sums big-endian 32-bit words, padding a short last word with zeros; the sum wraps on overflow.
uint32_t checksum(const QByteArray& bytes)
{
    uint32_t sum = 0;
    for (qsizetype at = 0; at < bytes.size(); at += 4) {
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i)
            word = (word << 8) | (at + i < bytes.size() ? uint8_t(bytes[at + i]) : 0);
        sum += word;
    }
    return sum;
}

// head's checksum adjustment counts as zero in every sum.
QByteArray prepared(const std::string& tag, const QByteArray& bytes)
{
    QByteArray table = bytes;
    if (tag == "head") {
        put_u16(table, 8, 0);
        put_u16(table, 10, 0);
    }
    return table;
}

} // namespace

QByteArray assemble(const Tables& tables)
{
    const int count = int(tables.size());
    // Finds the largest power of two not above count: 10 tables give power 8, log2 3, and a range
    // shift of 160 - 128 = 32.
    int power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    Writer file;
    file.u32(0x00010000);
    file.u16(count);
    file.u16(power * 16);
    file.u16(log2);
    file.u16(count * 16 - power * 16);
    // Tables start after the header and directory, and each next offset rounds the previous
    // table's size up to 4.
    uint32_t offset = uint32_t(12 + 16 * count);
    qsizetype head_at = -1;
    for (const auto& [tag, bytes] : tables) {
        const QByteArray table = prepared(tag, bytes);
        if (tag == "head")
            head_at = offset;
        file.bytes.append(QByteArray::fromStdString(tag).leftJustified(4, ' ', true));
        file.u32(checksum(table));
        file.u32(offset);
        file.u32(uint32_t(table.size()));
        offset += uint32_t((table.size() + 3) / 4 * 4);
    }
    for (const auto& [tag, bytes] : tables) {
        file.bytes.append(prepared(tag, bytes));
        file.pad_to(4);
    }
    // The adjustment goes into head's bytes 8..11, which were zero when the file's checksum was
    // taken.
    if (head_at >= 0 && head_at + 12 <= file.bytes.size()) {
        const uint32_t adjustment = 0xB1B0AFBA - checksum(file.bytes);
        put_u16(file.bytes, head_at + 8, int(adjustment >> 16));
        put_u16(file.bytes, head_at + 10, int(adjustment & 0xFFFF));
    }
    return file.bytes;
}

} // namespace platform::truetype
