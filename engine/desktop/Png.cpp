// An uncompressed PNG writer: the image data goes into stored deflate blocks, which keeps the
// writer free of a compression library at the cost of larger files.
#include <array>
#include <fstream>

#include "engine/Log.h"
#include "engine/desktop/Desktop.h"

namespace engine::desktop {

namespace {

// Table-driven CRC-32 as PNG uses it, one table step per byte. The inversion on entry undoes the
// one on exit, so passing an earlier result as crc continues it over further data.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc = table[(crc ^ data[i]) & 0xFFU] ^ (crc >> 8);
    }
    return ~crc;
}

// Most significant byte first, as PNG stores its numbers: 1280 becomes 00 00 05 00.
void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type,
              const std::vector<std::uint8_t>& data) {
    // The length counts the data alone, while the checksum covers the type and the data but not
    // the length. The type must have four characters.
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeStart = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian(out, Crc32(out.data() + typeStart, out.size() - typeStart));
}

// A zlib stream of stored blocks.
std::vector<std::uint8_t> StoredZlib(const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> out{0x78, 0x01};
    // A stored block holds its length in 16 bits, so longer data is split: 70000 bytes become
    // blocks of 65535 and 4465.
    constexpr std::size_t kBlock = 65535;
    std::size_t offset = 0;
    // The body runs at least once, so empty input still yields the final block that the stream
    // needs.
    do {
        const std::size_t size = std::min(kBlock, raw.size() - offset);
        const bool last = offset + size == raw.size();
        out.push_back(last ? 1 : 0);
        // The length goes low byte first, then its complement as a check: 5 gives 05 00 FA FF.
        out.push_back(static_cast<std::uint8_t>(size));
        out.push_back(static_cast<std::uint8_t>(size >> 8));
        out.push_back(static_cast<std::uint8_t>(~size));
        out.push_back(static_cast<std::uint8_t>(~size >> 8));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(offset),
                   raw.begin() + static_cast<std::ptrdiff_t>(offset + size));
        offset += size;
    } while (offset < raw.size());
    // Adler-32 of the uncompressed bytes closes the stream. Reducing at every step keeps both sums
    // below 65521, so each fits its half of the result.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : raw) {
        a = (a + byte) % 65521U;
        b = (b + a) % 65521U;
    }
    PutBigEndian(out, (b << 16) | a);
    return out;
}

}  // namespace

Color32 Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return {};
    }
    // Widened before multiplying so a large image does not overflow int. In an image 10 wide, x 3
    // and y 2 give byte (20 + 3) * 4 = 92.
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

bool WritePng(const Image& image, const std::filesystem::path& path) {
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
    // The buffer must match the size exactly, since the row copies below trust it.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != rowBytes * static_cast<std::size_t>(image.height)) {
        Log::Error("Screenshot has no image to write: " + path.string());
        return false;
    }
    std::vector<std::uint8_t> raw;
    raw.reserve((rowBytes + 1) * image.height);
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);  // No filter.
        const auto row = image.rgba.begin() + static_cast<std::ptrdiff_t>(rowBytes * y);
        raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
    }
    std::vector<std::uint8_t> header;
    PutBigEndian(header, static_cast<std::uint32_t>(image.width));
    PutBigEndian(header, static_cast<std::uint32_t>(image.height));
    header.insert(header.end(),
                  {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace.

    std::vector<std::uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", StoredZlib(raw));
    PutChunk(file, "IEND", {});

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    // Closing flushes what is still buffered, so the test after it also sees a write that fails
    // this late.
    out.close();
    if (!out) {
        Log::Error("Screenshot could not be written: " + path.string());
        return false;
    }
    return true;
}

}  // namespace engine::desktop
