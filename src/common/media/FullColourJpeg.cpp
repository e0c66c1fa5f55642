#include "FullColourJpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace dv {

namespace {

// Rows converted at a time: the picture is never copied whole.
constexpr int kBandRows = 32;

struct ErrorExit {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void onError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorExit *>(info->err)->jump, 1);
}

void silence(j_common_ptr) {}

// Rows top … top + count − 1 as 8-bit RGB into out. A function of its own, so
// that no picture it makes is alive when libjpeg may jump back.
void convertBand(const QImage &picture, int top, int count, unsigned char *out, std::size_t rowBytes)
{
    const QImage rgb = picture.copy(0, top, picture.width(), count).convertToFormat(QImage::Format_RGB888);
    for (int r = 0; r < count; ++r)
        std::memcpy(out + rowBytes * std::size_t(r), rgb.constScanLine(r), rowBytes);
}

} // namespace

QByteArray encodeFullColourJpeg(const QImage &picture, int quality)
{
    if (picture.isNull())
        return {};
    const int width = picture.width();
    const int height = picture.height();
    const std::size_t rowBytes = std::size_t(width) * 3;
    std::vector<unsigned char> band(rowBytes * kBandRows);
    std::vector<JSAMPROW> rows(kBandRows);
    for (int r = 0; r < kBandRows; ++r)
        rows[std::size_t(r)] = band.data() + rowBytes * std::size_t(r);
    jpeg_compress_struct info {};
    ErrorExit error {};
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = onError;
    error.base.output_message = silence;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // Nothing with a destructor lives between setjmp and the last libjpeg call.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    for (int c = 0; c < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const int top = int(info.next_scanline);
        const int count = std::min(kBandRows, height - top);
        convertBand(picture, top, count, band.data(), rowBytes);
        jpeg_write_scanlines(&info, rows.data(), JDIMENSION(count));
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

} // namespace dv
