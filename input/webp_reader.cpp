#include "input/webp_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "input/picture_fault.h"
#include "input/system_library.h"
#include "input/webp_functions.h"
#include "input/webp_lossless.h"

namespace {

std::string Reason(VP8StatusCode status)
{
    switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
    case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR: return "bitstream error";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "unsupported feature";
    case VP8_STATUS_SUSPENDED: return "suspended";
    case VP8_STATUS_USER_ABORT: return "aborted";
    case VP8_STATUS_NOT_ENOUGH_DATA: return "not enough data";
    default: return "unknown error";
    }
}

[[noreturn]] void Damaged(const std::string& reason)
{
    throw PictureFault("the WebP data is damaged (" + reason + ")");
}

std::uint32_t Le(const std::uint8_t* p, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

void PutLe(std::vector<std::uint8_t>& to, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        to.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutTag(std::vector<std::uint8_t>& to, const char* tag) { to.insert(to.end(), tag, tag + 4); }

struct Chunk {
    std::array<char, 4> kind{};
    std::uint64_t at = 0;  // of its payload
    std::uint32_t size = 0;
    bool Is(const char* tag) const { return std::memcmp(kind.data(), tag, 4) == 0; }
    // Where the chunk after it starts: a payload of odd size has a pad byte.
    std::uint64_t Next() const { return at + size + (size & 1); }
};

// The header of the chunk at `at`.
Chunk ReadChunk(ByteSource& source, std::uint64_t at)
{
    std::uint8_t header[8];
    if (source.ReadAt(at, header, 8) != 8)
        Damaged("cut short");
    Chunk chunk;
    std::memcpy(chunk.kind.data(), header, 4);
    chunk.at = at + 8;
    chunk.size = Le(header + 4, 4);
    return chunk;
}

// The canvas size a VP8X chunk gives.
Size CanvasOf(ByteSource& source, const Chunk& extended)
{
    std::uint8_t info[10];
    if (extended.size < 10 || source.ReadAt(extended.at, info, 10) != 10)
        Damaged("cut short");
    return Size{int(Le(info + 4, 3) + 1), int(Le(info + 7, 3) + 1)};
}

// The chunks the picture needs, found by their headers alone: what lies
// between them (metadata, unknown chunks, later frames) is never read.
struct Layout {
    std::optional<Size> canvas;  // from VP8X
    int left = 0, top = 0;  // of an animation's first frame on the canvas
    std::optional<Chunk> alpha;
    Chunk image;
};

// Walks the chunks from `at` to `end` up to the first image; false if there is none.
bool FindImage(ByteSource& source, std::uint64_t at, std::uint64_t end, Layout& layout, bool top)
{
    std::optional<Chunk> alpha;
    while (at + 8 <= end) {
        const Chunk chunk = ReadChunk(source, at);
        const std::uint64_t next = chunk.Next();
        if (chunk.Is("VP8 ") || chunk.Is("VP8L")) {
            layout.image = chunk;
            layout.alpha = chunk.Is("VP8 ") ? alpha : std::nullopt;
            return true;
        }
        if (chunk.Is("ALPH")) {
            alpha = chunk;
        } else if (top && chunk.Is("VP8X")) {
            layout.canvas = CanvasOf(source, chunk);
        } else if (top && chunk.Is("ANMF")) {
            // The first frame is the picture a viewer shows first.
            std::uint8_t frame[16];
            if (chunk.size < 16 || source.ReadAt(chunk.at, frame, 16) != 16)
                Damaged("cut short");
            layout.left = 2 * int(Le(frame, 3));
            layout.top = 2 * int(Le(frame + 3, 3));
            return FindImage(source, chunk.at + 16, chunk.at + chunk.size, layout, false);
        }
        at = next;
    }
    return false;
}

struct Decoder {
    explicit Decoder(const WebpFunctions& functions) : webp(functions) { }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    const WebpFunctions& webp;
    WebPDecoderConfig config{};
    // The bytes a lossless stream has been given, which the decoder reads in place.
    std::vector<std::uint8_t> kept;
    WebPIDecoder* idec = nullptr;
    ~Decoder()
    {
        if (idec != nullptr)
            webp.iDelete(idec);
        webp.freeDecBuffer(&config.output);
    }
};

// Hands bytes to the decoder until it has `rows` rows: a range of the file
// in pieces, or bytes of our own. False once it has them.
class Feeder {
public:
    // libwebp decodes every row that the bytes it has reach: pieces small
    // enough that it stops near the view. A lossless stream comes here only
    // when its first bytes would not do; it is decoded again from its last
    // saved row on each piece, so its pieces are larger. The pieces go to
    // `kept`, which grows by doubling: libwebp, handed them, would copy all
    // it has again each time it grows its own, so a lossy picture's first
    // partition, which it needs whole, cost time by the square of its size.
    Feeder(const WebpFunctions& webp, ByteSource& source, WebPIDecoder* idec, int rows, std::size_t piece,
           std::vector<std::uint8_t>* kept = nullptr)
        : webp_(webp), source_(source), idec_(idec), rows_(rows), piece_(piece), kept_(kept)
    {
    }

    bool Bytes(const std::vector<std::uint8_t>& bytes) { return Append(bytes.data(), bytes.size()); }
    bool Range(std::uint64_t at, std::uint64_t size)
    {
        std::vector<std::uint8_t> piece(piece_);
        for (std::uint64_t done = 0; done < size;) {
            const std::size_t want = std::min<std::uint64_t>(size - done, piece.size());
            const std::size_t got = source_.ReadAt(at + done, piece.data(), want);
            const bool more = got == 0 || Append(piece.data(), got);
            // A chunk that ends before its length is cut short, even where
            // the decoder had enough.
            cut_ = got < want;
            if (!more || cut_)
                return false;
            done += got;
        }
        return true;
    }
    int Rows() const
    {
        int lastY = 0;
        webp_.iDecGetRGB(idec_, &lastY, nullptr, nullptr, nullptr);
        return lastY;
    }
    VP8StatusCode Status() const { return status_; }
    bool Cut() const { return cut_; }

private:
    bool Append(const std::uint8_t* data, std::size_t size)
    {
        if (ended_ || size == 0)
            return !ended_;
        if (kept_ != nullptr) {
            kept_->insert(kept_->end(), data, data + size);
            status_ = webp_.iUpdate(idec_, kept_->data(), kept_->size());
        } else {
            status_ = webp_.iAppend(idec_, data, size);
        }
        if (status_ != VP8_STATUS_OK && status_ != VP8_STATUS_SUSPENDED) {
            ended_ = true;
            return false;
        }
        return Rows() < rows_;
    }

    const WebpFunctions& webp_;
    ByteSource& source_;
    WebPIDecoder* idec_;
    int rows_;
    std::size_t piece_;
    std::vector<std::uint8_t>* kept_;
    VP8StatusCode status_ = VP8_STATUS_SUSPENDED;
    bool ended_ = false;
    bool cut_ = false;
};

std::uint32_t Padded(std::uint32_t size) { return size + (size & 1); }

// The RIFF header libwebp is given before the image chunk alone, with its
// alpha when it has one, and the image chunk's own header.
struct Heads {
    std::vector<std::uint8_t> head, imageHead;
};

Heads HeadsOf(const Layout& layout)
{
    const Chunk& image = layout.image;
    std::vector<std::uint8_t> head;
    PutTag(head, "RIFF");
    const std::uint32_t alphaBytes = layout.alpha ? 18 + 8 + Padded(layout.alpha->size) : 0;
    PutLe(head, 4 + alphaBytes + 8 + Padded(image.size), 4);
    PutTag(head, "WEBP");
    std::vector<std::uint8_t> imageHead(image.kind.begin(), image.kind.end());
    PutLe(imageHead, image.size, 4);
    return {std::move(head), std::move(imageHead)};
}

// The image's size, from the start of its bitstream.
Size ImageSize(const WebpFunctions& webp, ByteSource& source, const Layout& layout)
{
    const Chunk& image = layout.image;
    const Heads heads = HeadsOf(layout);
    std::vector<std::uint8_t> probe = heads.head;
    probe.insert(probe.end(), heads.imageHead.begin(), heads.imageHead.end());
    probe.resize(probe.size() + 32);
    const std::size_t start = heads.head.size() + heads.imageHead.size();
    const std::size_t got = source.ReadAt(image.at, probe.data() + start, std::min<std::uint32_t>(32, image.size));
    probe.resize(start + got);
    const std::uint32_t probeRiff = 4 + 8 + Padded(image.size);
    for (int i = 0; i < 4; ++i)
        probe[std::size_t(4 + i)] = static_cast<std::uint8_t>(probeRiff >> (8 * i));
    WebPBitstreamFeatures features;
    const VP8StatusCode found = webp.GetFeatures(probe.data(), probe.size(), &features);
    if (found != VP8_STATUS_OK)
        Damaged(Reason(found));
    return {features.width, features.height};
}

// A configuration that decodes the top-left `across` x `down` pixels as
// straight RGBA.
void CropTo(const WebpFunctions& webp, WebPDecoderConfig& config, int across, int down)
{
    if (!webp.InitDecoderConfig(&config))
        throw PictureFault("libwebp could not start", ErrorKind::Internal);
    config.options.use_cropping = 1;
    config.options.crop_left = 0;
    config.options.crop_top = 0;
    config.options.crop_width = across;
    config.options.crop_height = down;
    config.output.colorspace = MODE_RGBA;  // straight alpha
}

// Decodes the image's top-left `across` x `down` pixels as straight RGBA,
// fed no further than those rows; the pixels live as long as `decoder`.
const std::uint8_t* DecodeTopLeft(ByteSource& source, const Layout& layout, Size frame, int across, int down,
                                  Decoder& decoder, int& stride)
{
    const WebpFunctions& webp = decoder.webp;
    const Chunk& image = layout.image;
    WebPDecoderConfig& config = decoder.config;
    CropTo(webp, config, across, down);
    if (image.Is("VP8L")) {
        if (DecodeLosslessTop(webp, source, image.at, image.size, config)) {
            stride = config.output.u.RGBA.stride;
            return config.output.u.RGBA.rgba;
        }
        // Afresh, for the incremental decoder to say what is wrong.
        CropTo(webp, config, across, down);
    }
    const Heads heads = HeadsOf(layout);
    decoder.idec = webp.iDecode(nullptr, 0, &config);
    if (decoder.idec == nullptr)
        throw PictureFault("libwebp could not start", ErrorKind::Internal);
    // The decoder stops being fed once the view's rows are out.
    const bool lossless = image.Is("VP8L");
    Feeder feed(webp, source, decoder.idec, down, lossless ? BufferedSource::kWindow : 1024, &decoder.kept);
    bool more = feed.Bytes(heads.head);
    if (more && layout.alpha) {
        std::vector<std::uint8_t> extended;
        PutTag(extended, "VP8X");
        PutLe(extended, 10, 4);
        PutLe(extended, 0x10, 4);  // it has alpha
        PutLe(extended, std::uint32_t(frame.width - 1), 3);
        PutLe(extended, std::uint32_t(frame.height - 1), 3);
        PutTag(extended, "ALPH");
        PutLe(extended, layout.alpha->size, 4);
        // With its padding byte: a chunk that lacks it is cut short too.
        more = feed.Bytes(extended) && feed.Range(layout.alpha->at, Padded(layout.alpha->size));
    }
    if (more && feed.Bytes(heads.imageHead))
        feed.Range(image.at, Padded(image.size));
    if (feed.Cut() || feed.Rows() < down) {
        const VP8StatusCode status = feed.Status();
        throw PictureFault("the WebP data is damaged or cut short ("
                           + Reason(feed.Cut() || status == VP8_STATUS_OK ? VP8_STATUS_NOT_ENOUGH_DATA : status) + ")");
    }
    int lastY = 0, width = 0, height = 0;
    const std::uint8_t* pixels = webp.iDecGetRGB(decoder.idec, &lastY, &width, &height, &stride);
    if (pixels == nullptr)
        throw PictureFault("the WebP data is damaged or cut short (not enough data)");
    return pixels;
}

// The end of the RIFF chunk, after checking its header.
std::uint64_t RiffEnd(ByteSource& source)
{
    std::uint8_t riff[12];
    if (source.ReadAt(0, riff, 12) != 12 || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WEBP", 4) != 0)
        Damaged("not enough data");
    return 8 + std::uint64_t(Le(riff + 4, 4));
}

}  // namespace

void ReadWebp(ByteSource& source, RowSink& sink, const Limits& limits)
{
    const SystemLibrary library(VFDCONV_WEBP_LIBRARY, PictureFormat::WebP);
    const WebpFunctions webp(library);
    const std::uint64_t end = RiffEnd(source);
    Layout layout;
    if (!FindImage(source, 12, end, layout, true))
        Damaged("no picture");

    const Size frame = ImageSize(webp, source, layout);
    const Size full = layout.canvas.value_or(frame);
    const Size kept = Kept(full, sink);
    const int across = std::clamp(kept.width - layout.left, 0, frame.width);
    const int down = std::clamp(kept.height - layout.top, 0, frame.height);
    CheckPixelRows(full, kept, limits);

    sink.Begin({full, 8, Picture::Alpha::Straight});
    RowBuffer row(kept.width);
    const std::uint8_t* pixels = nullptr;
    int stride = 0;
    Decoder decoder(webp);
    if (across > 0 && down > 0)
        pixels = DecodeTopLeft(source, layout, frame, across, down, decoder, stride);
    // An animation's canvas around its first frame is transparent.
    for (int y = 0; y < kept.height; ++y) {
        row.Clear();
        if (pixels != nullptr && y >= layout.top && y - layout.top < down) {
            const std::uint8_t* from = pixels + std::size_t(stride) * std::size_t(y - layout.top);
            std::uint16_t* to = row.Samples() + std::size_t(4) * std::size_t(layout.left);
            for (int i = 0; i < 4 * across; ++i)
                to[i] = from[i];
        }
        if (!sink.Take(row.Row(y)))
            return;
    }
}

int ReadWebpFrames(ByteSource& source, Size visible, const Limits& limits, const FrameVisitor& visit, Size drawn)
{
    const SystemLibrary library(VFDCONV_WEBP_LIBRARY, PictureFormat::WebP);
    const WebpFunctions webp(library);
    const std::uint64_t end = RiffEnd(source);
    std::optional<Size> canvasSize;
    FrameCanvas canvas("WebP", limits);
    FramePlace last;
    bool disposeLast = false;  // its place goes back to transparent before the next frame
    for (std::uint64_t at = 12; at + 8 <= end;) {
        const Chunk chunk = ReadChunk(source, at);
        at = chunk.Next();
        if (chunk.Is("VP8 ") || chunk.Is("VP8L"))
            return 1;  // a still picture
        if (chunk.Is("VP8X")) {
            canvasSize = CanvasOf(source, chunk);
            continue;
        }
        if (!chunk.Is("ANMF"))
            continue;
        canvas.CheckRoom();
        std::uint8_t info[16];
        if (chunk.size < 16 || source.ReadAt(chunk.at, info, 16) != 16)
            Damaged("cut short");
        Layout layout;
        if (!FindImage(source, chunk.at + 16, chunk.at + chunk.size, layout, false))
            Damaged("no picture");
        const Size frame = ImageSize(webp, source, layout);
        const FramePlace place{2 * int(Le(info, 3)), 2 * int(Le(info + 3, 3)), frame.width, frame.height};
        const bool blend = (info[15] & 2) == 0;
        const int delayMs = int(Le(info + 12, 3));
        if (!canvas.Started())
            canvas.Start(canvasSize.value_or(Size{place.left + frame.width, place.top + frame.height}), visible, drawn);
        else if (disposeLast)
            canvas.Clear(last);
        // Decoded as far as the view, whatever part of it is held.
        const Size kept = canvas.Kept();
        const int across = std::clamp(kept.width - place.left, 0, frame.width);
        const int down = std::clamp(kept.height - place.top, 0, frame.height);
        canvas.Decoding(double(frame.width) * down);
        if (across > 0 && down > 0) {
            Decoder decoder(webp);
            int stride = 0;
            const std::uint8_t* pixels = DecodeTopLeft(source, layout, frame, across, down, decoder, stride);
            Picture& held = canvas.Drawing(place);
            const int rows = std::min(down, held.Height() - place.top);
            const int columns = std::min(across, held.Width() - place.left);
            for (int y = 0; columns > 0 && y < rows; ++y) {
                const std::uint8_t* from = pixels + std::size_t(stride) * std::size_t(y);
                std::uint16_t* to = held.Row(place.top + y) + std::size_t(4) * std::size_t(place.left);
                for (int x = 0; x < columns; ++x, from += 4, to += 4) {
                    if (blend) {
                        BlendOver(from, to);
                        continue;
                    }
                    for (int c = 0; c < 4; ++c)
                        to[c] = from[c];
                }
            }
        }
        canvas.Show(visit, delayMs);
        last = place;
        disposeLast = (info[15] & 1) != 0;
    }
    if (canvas.Frames() == 0)
        Damaged("no picture");
    return canvas.Frames();
}
