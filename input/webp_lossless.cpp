#include "input/webp_lossless.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// RIFF, its size, WEBP, VP8L and the chunk's size.
constexpr std::size_t kHead = 20;
constexpr std::uint64_t kPiece = std::uint64_t(1) << 20;

void PutLe32(std::uint8_t* to, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        to[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

// libwebp's incremental decoder waits for an eighth of a lossless chunk
// before it reads the header, and reads the header again from its start on
// each piece. A whole decode of the chunk's first bytes, told they are all of
// it, stops at the crop's last row: it succeeds only when what it used was
// there, or runs out and is tried again on more.
bool DecodeLosslessTop(const WebpFunctions& webp, ByteSource& source, std::uint64_t at, std::uint32_t size,
                       WebPDecoderConfig& config)
{
    // Each try reads eight times the bytes of the last: few tries, and no
    // more than 64 KB or eight times the bytes the rows need.
    constexpr std::uint64_t kGrowth = 8;
    const std::uint64_t whole = std::uint64_t(size) + (size & 1);
    std::vector<std::uint8_t> bytes(kHead);
    std::memcpy(bytes.data(), "RIFF\0\0\0\0WEBPVP8L", 16);
    std::uint64_t have = 0;
    for (std::uint64_t want = std::min<std::uint64_t>(whole, BufferedSource::kWindow);;
         want = std::min(whole, want * kGrowth)) {
        // In pieces: a chunk that claims more than the file holds takes
        // memory only for what it holds.
        while (have < want) {
            const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(want - have, kPiece));
            bytes.resize(kHead + have + piece);
            if (source.ReadAt(at + have, bytes.data() + kHead + have, piece) != piece)
                return false;
            have += piece;
        }
        // A part is of even length, so it needs no pad byte.
        const std::uint32_t told = want == whole ? size : static_cast<std::uint32_t>(want);
        PutLe32(bytes.data() + 4, static_cast<std::uint32_t>(4 + 8 + want));
        PutLe32(bytes.data() + 16, told);
        if (webp.decode(bytes.data(), bytes.size(), &config) == VP8_STATUS_OK)
            return true;
        webp.freeDecBuffer(&config.output);
        if (want == whole)
            return false;
    }
}
