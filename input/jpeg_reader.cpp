#include "input/jpeg_reader.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "input/picture_fault.h"
#include "input/system_library.h"

namespace {

// One part of what libjpeg reads: a range of the file, or bytes of our own.
struct Piece {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    const std::uint8_t* own = nullptr;
};

// The file as libjpeg reads it, a chunk at a time, with the frame height
// optionally replaced: up to three pieces.
struct Source {
    jpeg_source_mgr manager{};
    ByteSource* file = nullptr;
    std::array<Piece, 3> pieces{};
    std::size_t next = 0;
    std::uint64_t done = 0;  // of the current piece
    std::array<std::uint8_t, 2> height{};
    std::array<std::uint8_t, 64 * 1024> chunk{};
};

constexpr std::uint8_t kEndOfImage[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr) { }

boolean FillInput(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<Source*>(cinfo->src);
    while (source->next < source->pieces.size()) {
        const Piece& piece = source->pieces[source->next];
        if (source->done == piece.size) {
            ++source->next;
            source->done = 0;
            continue;
        }
        if (piece.own != nullptr) {
            source->manager.next_input_byte = piece.own;
            source->manager.bytes_in_buffer = piece.size;
            source->done = piece.size;
            return TRUE;
        }
        const std::size_t want = std::min<std::uint64_t>(piece.size - source->done, source->chunk.size());
        const std::size_t got = source->file->ReadAt(piece.offset + source->done, source->chunk.data(), want);
        if (got == 0)
            break;
        source->done += got;
        source->manager.next_input_byte = source->chunk.data();
        source->manager.bytes_in_buffer = got;
        return TRUE;
    }
    // As libjpeg's own memory source does: a warning, then a fake end.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source->manager.next_input_byte = kEndOfImage;
    source->manager.bytes_in_buffer = 2;
    return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count)
{
    auto* source = reinterpret_cast<Source*>(cinfo->src);
    while (count > 0) {
        if (source->manager.bytes_in_buffer == 0)
            FillInput(cinfo);
        const auto step = std::min<std::size_t>(static_cast<std::size_t>(count), source->manager.bytes_in_buffer);
        source->manager.next_input_byte += step;
        source->manager.bytes_in_buffer -= step;
        count -= static_cast<long>(step);
    }
}

void TermSource(j_decompress_ptr) { }

// The functions of libjpeg this reader calls, found when a JPEG comes.
struct JpegFunctions {
    explicit JpegFunctions(const SystemLibrary& library)
        : stdError(library.Find<decltype(jpeg_std_error)>("jpeg_std_error")),
          createDecompress(library.Find<decltype(jpeg_CreateDecompress)>("jpeg_CreateDecompress")),
          destroyDecompress(library.Find<decltype(jpeg_destroy_decompress)>("jpeg_destroy_decompress")),
          abortDecompress(library.Find<decltype(jpeg_abort_decompress)>("jpeg_abort_decompress")),
          readHeader(library.Find<decltype(jpeg_read_header)>("jpeg_read_header")),
          hasMultipleScans(library.Find<decltype(jpeg_has_multiple_scans)>("jpeg_has_multiple_scans")),
          startDecompress(library.Find<decltype(jpeg_start_decompress)>("jpeg_start_decompress")),
          cropScanline(library.Find<decltype(jpeg_crop_scanline)>("jpeg_crop_scanline")),
          readScanlines(library.Find<decltype(jpeg_read_scanlines)>("jpeg_read_scanlines")),
          resyncToRestart(library.Find<decltype(jpeg_resync_to_restart)>("jpeg_resync_to_restart"))
    {
    }
    decltype(&jpeg_std_error) stdError;
    decltype(&jpeg_CreateDecompress) createDecompress;
    decltype(&jpeg_destroy_decompress) destroyDecompress;
    decltype(&jpeg_abort_decompress) abortDecompress;
    decltype(&jpeg_read_header) readHeader;
    decltype(&jpeg_has_multiple_scans) hasMultipleScans;
    decltype(&jpeg_start_decompress) startDecompress;
    decltype(&jpeg_crop_scanline) cropScanline;
    decltype(&jpeg_read_scanlines) readScanlines;
    decltype(&jpeg_resync_to_restart) resyncToRestart;
};

// Shared by the callbacks and the setjmp frames: plain data only, since a
// longjmp skips destructors.
struct JpegJob {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    Source source{};
    std::jmp_buf escape{};
    char error[JMSG_LENGTH_MAX] = {};
    bool started = false;
    int maxScans = 0;
    bool tooManyScans = false;
    bool dataEndsEarly = false;
    const JpegFunctions* jpeg = nullptr;
};

void OnError(j_common_ptr cinfo)
{
    auto* job = reinterpret_cast<JpegJob*>(cinfo);  // cinfo is the job's first member
    (*cinfo->err->format_message)(cinfo, job->error);
    std::longjmp(job->escape, 1);
}

// A file cut short is a fault, not a picture padded with grey, whether it
// simply ends or a marker comes where the rows' data should: libjpeg warns
// of either only when it needs the missing data, which is then the view's
// (the rows are read no further than the view; a progressive frame's scans
// are all read before its first row). Other warnings are left alone, as
// every viewer does.
void OnMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    if (cinfo->err->msg_code == JWRN_JPEG_EOF)
        OnError(cinfo);
    // Refused once the rows are read, so that a fault found further on,
    // such as too many scans, is the one named.
    auto* job = reinterpret_cast<JpegJob*>(cinfo);
    if (cinfo->err->msg_code == JWRN_HIT_MARKER && !job->dataEndsEarly) {
        job->dataEndsEarly = true;
        (*cinfo->err->format_message)(cinfo, job->error);
    }
}

void OnProgress(j_common_ptr cinfo)
{
    auto* job = reinterpret_cast<JpegJob*>(cinfo);
    if (job->cinfo.input_scan_number > job->maxScans) {
        job->tooManyScans = true;
        std::longjmp(job->escape, 1);
    }
}

void Serve(JpegJob& job, ByteSource& file, std::uint64_t heightAt, unsigned height)
{
    Source& source = job.source;
    source.manager.init_source = InitSource;
    source.manager.fill_input_buffer = FillInput;
    source.manager.skip_input_data = SkipInput;
    source.manager.resync_to_restart = job.jpeg->resyncToRestart;
    source.manager.term_source = TermSource;
    source.file = &file;
    source.next = 0;
    source.done = 0;
    source.manager.bytes_in_buffer = 0;
    source.manager.next_input_byte = nullptr;
    // The last piece runs to wherever the file ends, which is not asked: a
    // piped input is read no further than libjpeg reads.
    if (heightAt == 0) {
        source.pieces = {Piece{0, UINT64_MAX}, Piece{}, Piece{}};
    } else {
        source.height = {static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height & 0xFF)};
        source.pieces = {Piece{0, heightAt}, Piece{0, 2, source.height.data()}, Piece{heightAt + 2, UINT64_MAX}};
    }
}

// Where the frame header keeps the picture's height; 0 if it cannot be
// found. Markers are found as libjpeg finds them: whatever lies before a
// 0xFF is passed over, and so are fill bytes, so the height found is the
// one libjpeg reads.
std::uint64_t FrameHeightOffset(ByteSource& file)
{
    std::uint64_t at = 2;  // after SOI
    std::uint8_t byte = 0;
    const auto next = [&] { return file.ReadAt(at++, &byte, 1) == 1; };
    for (;;) {
        do
            if (!next())
                return 0;
        while (byte != 0xFF);
        do
            if (!next())
                return 0;
        while (byte == 0xFF);
        const std::uint8_t marker = byte;
        if (marker == 0)  // a stuffed zero, not a marker
            continue;
        if (marker == JPEG_EOI || marker == 0xDA || marker == 0xD8)  // no frame before the first scan
            return 0;
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)  // markers without a length
            continue;
        const std::uint64_t lengthAt = at;
        std::uint8_t length[2];
        if (file.ReadAt(lengthAt, length, 2) != 2)
            return 0;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
            return lengthAt + 3;  // after the length and the precision
        const unsigned size = unsigned(length[0]) << 8 | length[1];
        if (size < 2)
            return 0;
        at = lengthAt + size;
    }
}

// The bytes of the coefficients libjpeg holds for a frame of several scans,
// cut to its first `mcuRows` rows of MCUs: every block of every component,
// whatever the output's scale.
double CoefficientBytes(const jpeg_decompress_struct& cinfo, unsigned mcuRows)
{
    double bytes = 0;
    for (int i = 0; i < cinfo.num_components; ++i) {
        const jpeg_component_info& c = cinfo.comp_info[i];
        const double across = std::ceil(double(c.width_in_blocks) / c.h_samp_factor) * c.h_samp_factor;
        bytes += across * double(mcuRows) * c.v_samp_factor * sizeof(JBLOCK);
    }
    return bytes;
}

// The memory libjpeg needs for those coefficients and some more for its
// row buffers: all it is allowed.
long CoefficientMemory(const jpeg_decompress_struct& cinfo, unsigned mcuRows)
{
    double bytes = double(8 << 20) + CoefficientBytes(cinfo, mcuRows);
    for (int i = 0; i < cinfo.num_components; ++i)
        bytes += 64.0 * cinfo.comp_info[i].width_in_blocks * 8;
    return static_cast<long>(std::min(bytes, double(LONG_MAX / 2)));
}

struct Header {
    unsigned width = 0, height = 0;
    bool progressive = false;
    bool cmyk = false;
    int mcuHeight = 8;
};

bool ReadHeader(JpegJob& job, Header& header, std::size_t budget)
{
    if (setjmp(job.escape))
        return false;
    if (!job.started) {
        // Clears every field but the error manager.
        job.jpeg->createDecompress(&job.cinfo, JPEG_LIB_VERSION, sizeof job.cinfo);
        job.started = true;
    }
    job.cinfo.src = &job.source.manager;
    job.cinfo.mem->max_memory_to_use = static_cast<long>(budget);
    job.cinfo.progress = &job.progress;
    job.jpeg->readHeader(&job.cinfo, TRUE);
    header.width = job.cinfo.image_width;
    header.height = job.cinfo.image_height;
    header.progressive = job.jpeg->hasMultipleScans(&job.cinfo) != 0;
    header.cmyk = job.cinfo.jpeg_color_space == JCS_CMYK || job.cinfo.jpeg_color_space == JCS_YCCK;
    header.mcuHeight = 8 * job.cinfo.max_v_samp_factor;
    job.cinfo.out_color_space = header.cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    return true;
}

// Adobe writes CMYK inverted, which is what nearly every CMYK JPEG holds.
void CmykToRgb(RowBuffer& row)
{
    std::uint16_t* p = row.Samples();
    for (int x = 0; x < row.Width(); ++x, p += 4) {
        const unsigned k = p[3];
        p[0] = static_cast<std::uint16_t>(k * p[0] / 255);
        p[1] = static_cast<std::uint16_t>(k * p[1] / 255);
        p[2] = static_cast<std::uint16_t>(k * p[2] / 255);
        p[3] = 255;
    }
}

// Decodes the kept columns of scan lines until the kept rows are in, or
// the sink wants no more.
bool ReadRows(JpegJob& job, int keep, bool cmyk, RowSink& sink, RowBuffer& out, std::vector<std::uint8_t>& row)
{
    if (setjmp(job.escape))
        return false;
    job.jpeg->startDecompress(&job.cinfo);
    if (job.dataEndsEarly)
        return false;
    JDIMENSION left = 0;
    JDIMENSION width = static_cast<JDIMENSION>(out.Width());
    if (width < job.cinfo.output_width)
        job.jpeg->cropScanline(&job.cinfo, &left, &width);
    row.resize(std::size_t(4) * job.cinfo.output_width);
    JSAMPROW rows[1] = {row.data()};
    for (int y = 0; y < keep; ++y) {
        if (job.jpeg->readScanlines(&job.cinfo, rows, 1) != 1)
            ERREXIT(&job.cinfo, JERR_INPUT_EMPTY);
        out.SetFrom8(row.data());
        if (cmyk)
            CmykToRgb(out);
        if (!sink.Take(out.Row(y)))
            break;
    }
    return !job.dataEndsEarly;
}

struct JpegGuard {
    JpegJob& job;
    ~JpegGuard()
    {
        if (job.started)
            job.jpeg->destroyDecompress(&job.cinfo);
    }
};

[[noreturn]] void HeaderFault(const JpegJob& job)
{
    const bool cut = job.cinfo.err->msg_code == JWRN_JPEG_EOF;
    throw PictureFault(std::string("the JPEG data is damaged") + (cut ? " or cut short (" : " (") + job.error + ")");
}

std::string SizeText(const Header& header)
{
    return std::to_string(header.width) + " x " + std::to_string(header.height);
}

}  // namespace

void ReadJpeg(ByteSource& file, RowSink& sink, const Limits& limits)
{
    const std::size_t budget = limits.decodeBudget;
    const SystemLibrary library(VFDCONV_JPEG_LIBRARY, PictureFormat::Jpeg);
    const JpegFunctions jpeg(library);
    JpegJob job;
    job.jpeg = &jpeg;
    job.maxScans = limits.maxJpegScans;
    job.cinfo.err = job.jpeg->stdError(&job.errors);
    job.errors.error_exit = OnError;
    job.errors.emit_message = OnMessage;
    job.progress.progress_monitor = OnProgress;
    const JpegGuard guard{job};

    Serve(job, file, 0, 0);
    Header header;
    if (!ReadHeader(job, header, budget))
        HeaderFault(job);

    // A progressive scan covers the whole frame. A frame header that claims
    // only the rows of MCUs holding the kept rows makes libjpeg decode just
    // those, and pass over the rest of each scan as data after its end.
    const Header claimed = header;
    const Size visible = sink.Needs();
    unsigned keep = std::min(header.height, static_cast<unsigned>(visible.height));
    const unsigned cut = (keep + header.mcuHeight - 1) / header.mcuHeight * header.mcuHeight;
    if (header.progressive && cut < header.height) {
        if (const std::uint64_t at = FrameHeightOffset(file)) {
            job.jpeg->abortDecompress(&job.cinfo);
            Serve(job, file, at, cut);
            if (!ReadHeader(job, header, budget))
                HeaderFault(job);
        }
    }

    if (header.progressive) {
        // The rows of MCUs of the frame as libjpeg now reads it: the cut one, or the whole when it could not be cut.
        const unsigned mcuRows = (header.height + header.mcuHeight - 1) / header.mcuHeight;
        const double coefficients = CoefficientBytes(job.cinfo, mcuRows);
        if (coefficients > double(limits.jpegCoefficients))
            throw TooLargeToDecode("the JPEG is " + SizeText(claimed) + " pixels in several scans", coefficients,
                                   double(limits.jpegCoefficients));
        const long need = CoefficientMemory(job.cinfo, mcuRows);
        job.cinfo.mem->max_memory_to_use = std::min<long>(need, static_cast<long>(budget));
    }

    unsigned keepWidth = std::min(header.width, static_cast<unsigned>(visible.width));
    RowFormat format;
    format.size = {static_cast<int>(claimed.width), static_cast<int>(claimed.height)};
    const Size original = format.size;
    // A sink that takes the whole picture to average it may take it reduced
    // by the DCT, which skips most of the work; only as far as it allows.
    const std::optional<Size> least = sink.LeastSize(format.size);
    if (least && keep == claimed.height && keepWidth == claimed.width) {
        for (const unsigned denominator : {8u, 4u, 2u}) {
            const unsigned width = (claimed.width + denominator - 1) / denominator;
            const unsigned height = (claimed.height + denominator - 1) / denominator;
            if (width >= static_cast<unsigned>(least->width) && height >= static_cast<unsigned>(least->height)) {
                job.cinfo.scale_num = 1;
                job.cinfo.scale_denom = denominator;
                // The box filter averages what comes, so the faster of libjpeg's ways serve.
                job.cinfo.dct_method = JDCT_IFAST;
                job.cinfo.do_fancy_upsampling = FALSE;
                format.size = {static_cast<int>(width), static_cast<int>(height)};
                keep = height;
                keepWidth = width;
                break;
            }
        }
    }
    if (format.size == original)
        sink.Begin(format);
    else
        sink.BeginReduced(format, original);
    RowBuffer out(static_cast<int>(keepWidth));
    std::vector<std::uint8_t> row;
    if (!ReadRows(job, static_cast<int>(keep), header.cmyk, sink, out, row)) {
        if (job.tooManyScans)
            throw PictureFault("the JPEG has more than " + std::to_string(limits.maxJpegScans)
                                   + " scans, more than any encoder writes",
                               ErrorKind::TooLarge);
        // libjpeg does not say how much it asked for, only that it was more than it was allowed.
        if (job.cinfo.err->msg_code == JERR_NO_BACKING_STORE)
            throw TooLargeToDecode("the JPEG is " + SizeText(claimed) + " pixels", 0,
                                   double(job.cinfo.mem->max_memory_to_use));
        throw PictureFault(std::string("the JPEG data is damaged or cut short (") + job.error + ")");
    }
}
