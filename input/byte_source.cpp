/*
 * Serves the bytes of an input to readers from memory, from a stream that can be read only once,
 * or through a read-ahead window over another source. Every read takes an absolute offset and
 * comes back short at the end or on a failure, so callers must compare the count they get. The
 * stream source fills its kept chunks on demand before it copies from them, and the vector helpers
 * at the end build on the same ReadAt.
 */
#include "input/byte_source.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "input/picture_fault.h"

namespace {

// What one pull asks for at least: what a pipe holds.
constexpr std::uint64_t kLeastChunk = 64 * 1024;

}  // namespace

std::size_t MemorySource::ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t count) noexcept
{
    if (offset >= size_)
        return 0;
    // The check above keeps this subtraction from wrapping, and offset + count, which could
    // overflow, is never formed.
    const std::size_t n = std::min<std::uint64_t>(count, size_ - offset);
    std::memcpy(to, data_ + offset, n);
    return n;
}

SequentialSource::SequentialSource(std::unique_ptr<ByteStream> stream, std::size_t limit, std::string emptyReason)
    : stream_(std::move(stream)), limit_(limit), emptyReason_(std::move(emptyReason))
{
}

void SequentialSource::Fill(std::uint64_t end) const noexcept
{
    // One byte past the limit tells an input over it from one of its size.
    const std::uint64_t target = std::min<std::uint64_t>(end, std::uint64_t(limit_) + 1);
    try {
        // A new chunk is added just when kept_ sits on a chunk boundary. A pull of nothing there
        // sets ended_, so the same boundary never gets a second chunk and at / kChunk stays the
        // right index.
        while (!ended_ && kept_ < target) {
            const std::size_t inChunk = static_cast<std::size_t>(kept_ % kChunk);
            if (inChunk == 0)
                chunks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(kChunk));
            // No more than the reader asks for, beyond what one pipe holds.
            const std::size_t want = std::min<std::uint64_t>(
                {kChunk - inChunk, std::max(target - kept_, kLeastChunk), std::uint64_t(limit_) + 1 - kept_});
            // Bytes that arrive together with a failure are still counted, so a reader gets them
            // before its reads come back short.
            const std::size_t got = stream_->Pull(chunks_.back().get() + inChunk, want, failure_);
            kept_ += got;
            ended_ = got == 0 || !failure_.empty();
        }
    } catch (const std::bad_alloc&) {
        failure_ = "there is not enough memory to read it";
        ended_ = true;
    }
    if (kept_ > limit_ && failure_.empty()) {
        failure_ = "the input is more than the " + std::to_string(limit_ >> 20) + " MB this program reads";
        ended_ = true;
    }
    if (ended_ && kept_ == 0 && failure_.empty())
        failure_ = emptyReason_;
}

std::uint64_t SequentialSource::Size() const
{
    Fill(UINT64_MAX);
    // kept_ may be limit_ + 1 once the input has proved too long. The extra byte is only a probe
    // and is never shown to a reader, here or in ReadAt.
    return std::min<std::uint64_t>(kept_, limit_);
}

std::size_t SequentialSource::ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t count) noexcept
{
    // The end stops at UINT64_MAX instead of wrapping to a small number that Fill would take as
    // already reached.
    const std::uint64_t end = offset + std::min<std::uint64_t>(count, UINT64_MAX - offset);
    Fill(end);
    const std::uint64_t kept = std::min<std::uint64_t>(kept_, limit_);
    if (offset >= kept)
        return 0;
    const std::size_t n = std::min<std::uint64_t>(count, kept - offset);
    // Chunks are not contiguous, so a read over a boundary is split: 10 bytes at 1048570 take 6
    // from the end of chunk 0 and 4 from the start of chunk 1.
    for (std::size_t done = 0; done < n;) {
        const std::uint64_t at = offset + done;
        const std::size_t inChunk = static_cast<std::size_t>(at % kChunk);
        const std::size_t piece = std::min(n - done, kChunk - inChunk);
        std::memcpy(to + done, chunks_[static_cast<std::size_t>(at / kChunk)].get() + inChunk, piece);
        done += piece;
    }
    return n;
}

BufferedSource::BufferedSource(ByteSource& source)
    : source_(source), window_(std::make_unique_for_overwrite<std::uint8_t[]>(kWindow))
{
}

std::size_t BufferedSource::ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t count) noexcept
{
    std::size_t done = 0;
    while (done < count) {
        const std::uint64_t at = offset + done;
        if (at >= windowAt_ && at < windowAt_ + windowHas_) {
            const std::size_t from = static_cast<std::size_t>(at - windowAt_);
            const std::size_t n = std::min(count - done, windowHas_ - from);
            std::memcpy(to + done, window_.get() + from, n);
            done += n;
            continue;
        }
        // A window that came back short holds the end: nothing lies past it.
        if (windowHas_ < kWindow && at >= windowAt_ + windowHas_ && windowAt_ + windowHas_ > 0)
            break;
        // The window is left as it was, so small reads near its old place still hit it.
        if (count - done >= kWindow)
            return done + source_.ReadAt(at, to + done, count - done);
        // A reader that steps back (a bottom-up BMP's rows) has the window
        // end where the read ends, so its next steps are in it too.
        const std::uint64_t end = at + (count - done);
        const bool back = at < windowAt_ && windowHas_ > 0;
        // With the window at 200000, a read of 1000 bytes at 199000 ends at 200000, so the window
        // moves to 134464. Near the front it starts at 0 instead of wrapping below it.
        const std::uint64_t start = back && end > kWindow ? end - kWindow : back ? 0 : at;
        windowAt_ = start;
        windowHas_ = source_.ReadAt(start, window_.get(), kWindow);
        if (windowHas_ <= at - start)
            break;
    }
    return done;
}

std::span<const std::uint8_t> BufferedSource::Head(std::size_t count) noexcept
{
    // The span points into the window, so a later ReadAt that refills it changes the bytes the
    // caller sees.
    if (windowAt_ != 0 || windowHas_ == 0) {
        windowAt_ = 0;
        windowHas_ = source_.ReadAt(0, window_.get(), kWindow);
    }
    return {window_.get(), std::min({count, kWindow, windowHas_})};
}

std::vector<std::uint8_t> ReadRange(ByteSource& source, std::uint64_t offset, std::size_t count)
{
    constexpr std::size_t kPiece = 64 * 1024;
    std::vector<std::uint8_t> bytes;
    // A count far larger than the input costs at most one piece of extra bytes asked for, not a
    // buffer of the full count.
    while (bytes.size() < count) {
        const std::size_t start = bytes.size();
        const std::size_t want = std::min(kPiece, count - start);
        bytes.resize(start + want);
        const std::size_t got = source.ReadAt(offset + start, bytes.data() + start, want);
        bytes.resize(start + got);
        if (got < want)
            break;
    }
    return bytes;
}

std::vector<std::uint8_t> ReadWhole(ByteSource& source, std::size_t limit)
{
    const std::uint64_t size = source.Size();
    // Checked before the buffer is allocated, so an oversized input costs no memory here.
    if (size > limit)
        throw PictureFault("the file is more than the " + std::to_string(limit >> 20) + " MB this program reads",
                           ErrorKind::TooLarge);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (source.ReadAt(0, bytes.data(), bytes.size()) != bytes.size())
        throw PictureFault("the file is cut short");
    return bytes;
}
