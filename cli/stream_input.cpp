/*
 * Collects a stream into memory in blocks, first a short one for the caller's check, then 1 MB at
 * a time.
 */
#include "cli/stream_input.h"

#include <istream>
#include <string>

std::vector<std::uint8_t> ReadStream(std::istream& in, std::size_t limit, const FirstBytesCheck& check)
{
    std::vector<std::uint8_t> bytes;
    const auto readMore = [&](std::size_t want) {
        const std::size_t start = bytes.size();
        bytes.resize(start + want);
        in.read(reinterpret_cast<char*>(bytes.data() + start), static_cast<std::streamsize>(want));
        // The last block is usually short, so the unfilled tail is cut off.
        bytes.resize(start + static_cast<std::size_t>(in.gcount()));
        if (in.bad())
            throw InputError("it could not be read");
        return in.gcount() > 0 && !in.eof();
    };
    bool more = readMore(kFirstBytes);
    if (bytes.empty())
        throw InputError("the input is empty");
    if (check)
        check(bytes.data(), bytes.size());
    // At exactly `limit` bytes one more read is needed to tell a full input from one too long.
    while (more && bytes.size() <= limit)
        more = readMore(std::size_t(1) << 20);
    if (bytes.size() > limit)
        throw InputError("the input is more than the " + std::to_string(limit >> 20) + " MB this program reads");
    return bytes;
}
