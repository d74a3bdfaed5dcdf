#include "app/jpeg_reader.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "app/picture_fault.h"

namespace {

// Shared by the callbacks and the setjmp frames: plain data only, since a
// longjmp skips destructors.
struct JpegJob {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    std::jmp_buf escape{};
    char error[JMSG_LENGTH_MAX] = {};
    bool started = false;
};

void OnError(j_common_ptr cinfo)
{
    auto* job = reinterpret_cast<JpegJob*>(cinfo);  // cinfo is the job's first member
    (*cinfo->err->format_message)(cinfo, job->error);
    std::longjmp(job->escape, 1);
}

// A file cut short is a fault, not a picture padded with grey; other
// warnings are left alone, as every viewer does.
void OnMessage(j_common_ptr cinfo, int level)
{
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        OnError(cinfo);
}

struct Header {
    unsigned width = 0, height = 0;
    bool progressive = false;
    bool cmyk = false;
    double coefficientBytes = 0;
};

bool ReadHeader(JpegJob& job, const std::uint8_t* data, std::size_t size, std::size_t budget, Header& header)
{
    if (setjmp(job.escape))
        return false;
    jpeg_create_decompress(&job.cinfo);
    job.started = true;
    job.cinfo.mem->max_memory_to_use = static_cast<long>(budget);
    jpeg_mem_src(&job.cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&job.cinfo, TRUE);
    header.width = job.cinfo.image_width;
    header.height = job.cinfo.image_height;
    header.progressive = jpeg_has_multiple_scans(&job.cinfo) != 0;
    header.cmyk = job.cinfo.jpeg_color_space == JCS_CMYK || job.cinfo.jpeg_color_space == JCS_YCCK;
    for (int c = 0; c < job.cinfo.num_components; ++c) {
        const jpeg_component_info& comp = job.cinfo.comp_info[c];
        const double blocksAcross = double(header.width) * comp.h_samp_factor / (8.0 * job.cinfo.max_h_samp_factor) + 1;
        const double blocksDown = double(header.height) * comp.v_samp_factor / (8.0 * job.cinfo.max_v_samp_factor) + 1;
        header.coefficientBytes += blocksAcross * blocksDown * 64 * sizeof(JCOEF);
    }
    job.cinfo.out_color_space = header.cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    return true;
}

// Decodes scan lines until `keep` rows are in, copying the kept part of each
// (keepBytes) into the rows of `out`, outStride apart.
bool ReadRows(JpegJob& job, unsigned keep, std::size_t keepBytes, std::uint8_t* out, std::size_t outStride,
              std::uint8_t* row)
{
    if (setjmp(job.escape))
        return false;
    jpeg_start_decompress(&job.cinfo);
    JSAMPROW rows[1] = {row};
    for (unsigned y = 0; y < keep; ++y) {
        if (jpeg_read_scanlines(&job.cinfo, rows, 1) != 1)
            ERREXIT(&job.cinfo, JERR_INPUT_EMPTY);
        std::memcpy(out + outStride * y, row, keepBytes);
    }
    return true;
}

struct JpegGuard {
    JpegJob& job;
    ~JpegGuard()
    {
        if (job.started)
            jpeg_destroy_decompress(&job.cinfo);
    }
};

std::string Size(const Header& header) { return std::to_string(header.width) + " x " + std::to_string(header.height); }

}  // namespace

QImage ReadJpegTopLeft(const std::uint8_t* data, std::size_t size, QSize visible, std::size_t budget)
{
    JpegJob job;
    job.cinfo.err = jpeg_std_error(&job.errors);
    job.errors.error_exit = OnError;
    job.errors.emit_message = OnMessage;
    const JpegGuard guard{job};

    Header header;
    if (!ReadHeader(job, data, size, budget, header))
        throw PictureFault(std::string("the JPEG data is damaged (") + job.error + ")");
    // A progressive JPEG keeps every coefficient of the picture while it is read.
    if (header.progressive && header.coefficientBytes > double(budget))
        throw PictureFault("the progressive JPEG is " + Size(header)
                           + " pixels, more than this program decodes at once");

    const unsigned keepWidth = std::min(header.width, static_cast<unsigned>(visible.width()));
    const unsigned keep = std::min(header.height, static_cast<unsigned>(visible.height()));
    QImage image(static_cast<int>(keepWidth), static_cast<int>(keep), QImage::Format_RGB32);
    if (image.isNull())
        throw PictureFault("out of memory");
    std::vector<std::uint8_t> row(std::size_t(4) * header.width);
    if (!ReadRows(job, keep, std::size_t(4) * keepWidth, image.bits(), static_cast<std::size_t>(image.bytesPerLine()),
                  row.data())) {
        if (job.cinfo.err->msg_code == JERR_NO_BACKING_STORE)
            throw PictureFault("the JPEG is " + Size(header) + " pixels, more than this program decodes at once");
        throw PictureFault(std::string("the JPEG data is damaged or cut short (") + job.error + ")");
    }
    if (!header.cmyk)
        return image;

    // Adobe writes CMYK inverted, which is what nearly every CMYK JPEG holds.
    for (int y = 0; y < image.height(); ++y) {
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const std::uint8_t* cmyk = reinterpret_cast<const std::uint8_t*>(pixels + x);
            const int k = cmyk[3];
            pixels[x] = qRgb(k * cmyk[0] / 255, k * cmyk[1] / 255, k * cmyk[2] / 255);
        }
    }
    return image;
}
