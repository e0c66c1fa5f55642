/*
 * Shrinks a PNG by averaging blocks of source pixels while libpng delivers the rows.
 * readPngScaledAt8Bits owns the file, the libpng structures and the error jump; readRows sets up
 * the conversion and feeds each row to addRow, which sums it and calls emitBlock when a target row
 * is complete. The running sums and the result are shared through one PngRead. Rows must arrive
 * from top to bottom, because a block is written once and its sums are then cleared.
 */
#include "DeepPngReader.h"

#include <QtCore/QFile>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

namespace dv {

namespace {

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

// Everything the reading changes lives here, on the heap: libpng leaves by longjmp past
// the frames between, so the reading itself makes no object with a destructor.
struct PngRead {
    QImage out;
    std::vector<quint64> sums;        // of the block's source pixels, R G B for each target column
    std::vector<int> columnOf;        // the target column of each source column
    std::vector<quint64> columnCount; // the source columns of each target column
    std::vector<png_byte> row;
    std::vector<png_byte> whole;      // an interlaced file, read whole first
    std::vector<png_bytep> rowPointers;
    int sourceHeight = 0;
    // The row now being summed. Source row 0 maps to target row 0, so the first addRow writes
    // nothing out.
    int targetRow = 0;
    quint64 rowsInBlock = 0;
};

// libpng requires that an error handler does not return; this one lands at the setjmp in
// readPngScaledAt8Bits.
void onError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void emitBlock(PngRead &read)
{
    auto *line = reinterpret_cast<QRgb *>(read.out.scanLine(read.targetRow));
    for (int x = 0; x < read.out.width(); ++x) {
        // Blocks differ in size, so the divisor is worked out for each pixel. Adding half of it
        // rounds to nearest: a sum of 10 over 4 pixels gives (10 + 2) / 4 = 3.
        const quint64 count = read.columnCount[std::size_t(x)] * read.rowsInBlock;
        const quint64 *sum = read.sums.data() + 3 * std::size_t(x);
        line[x] = count == 0 ? qRgb(255, 255, 255)
                             : qRgb(int((sum[0] + count / 2) / count), int((sum[1] + count / 2) / count),
                                    int((sum[2] + count / 2) / count));
    }
    std::fill(read.sums.begin(), read.sums.end(), 0);
    read.rowsInBlock = 0;
}

// One source row of RGBA bytes, laid on white and added to the block of its target row.
void addRow(PngRead &read, const png_byte *pixels, int y)
{
    // Five source rows onto two give 0, 0, 0, 1, 1, so blocks of three and two rows. The target is
    // never taller than the source, so no target row is skipped.
    const int targetRow = int(qint64(y) * read.out.height() / read.sourceHeight);
    if (targetRow != read.targetRow) {
        emitBlock(read);
        read.targetRow = targetRow;
    }
    const std::size_t width = read.columnOf.size();
    for (std::size_t x = 0; x < width; ++x) {
        const png_byte *p = pixels + 4 * x;
        const unsigned alpha = p[3];
        // The share of white showing through, scaled by 255 like the colour. A value of 100 at
        // alpha 128 gives (12800 + 32385 + 127) / 255 = 177.
        const unsigned white = 255 * (255 - alpha);
        quint64 *sum = read.sums.data() + 3 * std::size_t(read.columnOf[x]);
        sum[0] += (p[0] * alpha + white + 127) / 255;
        sum[1] += (p[1] * alpha + white + 127) / 255;
        sum[2] += (p[2] * alpha + white + 127) / 255;
    }
    ++read.rowsInBlock;
}

// An early return leaves the result null, which the caller passes on as failure. The conversions
// must be requested after the header is read and before png_read_update_info, which applies them
// to the row layout.
void readRows(png_structp png, png_infop info, std::FILE *file, QSize size, PngRead &read)
{
    png_init_io(png, file);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colourType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (width == 0 || height == 0)
        return;
    // Every kind of PNG ends as 8-bit RGBA.
    if (depth == 16)
        png_set_scale_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    const bool transparentColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparentColour)
        png_set_tRNS_to_alpha(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Opaque alpha is added only where neither the colour type nor a transparency chunk supplies
    // it, so each pixel has exactly four channels.
    if (!(colourType & PNG_COLOR_MASK_ALPHA) && !transparentColour)
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t rowBytes = std::size_t(width) * 4;
    // addRow steps four bytes a pixel, so any other row length would make it read wrongly.
    if (png_get_rowbytes(png, info) != rowBytes)
        return;

    const int targetWidth = std::min<qint64>(size.width(), width);
    const int targetHeight = std::min<qint64>(size.height(), height);
    read.out = QImage(targetWidth, targetHeight, QImage::Format_RGB32);
    if (read.out.isNull())
        return;
    read.sourceHeight = int(height);
    read.columnOf.resize(width);
    read.columnCount.assign(std::size_t(targetWidth), 0);
    for (png_uint_32 x = 0; x < width; ++x) {
        read.columnOf[x] = int(qint64(x) * targetWidth / width);
        ++read.columnCount[std::size_t(read.columnOf[x])];
    }
    read.sums.assign(3 * std::size_t(targetWidth), 0);
    // Rows of an interlaced file are complete only after the last pass, so none can be averaged
    // before the whole image is read.
    if (passes > 1) {
        read.whole.resize(rowBytes * height);
        read.rowPointers.resize(height);
        for (png_uint_32 y = 0; y < height; ++y)
            read.rowPointers[y] = read.whole.data() + rowBytes * y;
        png_read_image(png, read.rowPointers.data());
        for (png_uint_32 y = 0; y < height; ++y)
            addRow(read, read.rowPointers[y], int(y));
    } else {
        read.row.resize(rowBytes);
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, read.row.data(), nullptr);
            addRow(read, read.row.data(), int(y));
        }
    }
    // addRow writes a block only when the next one begins, so the last is still waiting here.
    emitBlock(read);
}

} // namespace

QImage readPngScaledAt8Bits(const QString &path, QSize size)
{
    if (size.isEmpty())
        return {};
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(QFile::encodeName(path).constData(), "rb"));
    if (!file)
        return {};
    const auto read = std::make_unique<PngRead>();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return {};
    }
    // Returns 0 when first called; a later libpng error comes back here with 1, and a partly read
    // picture is dropped. The file and the PngRead are made before this point, so they are still
    // released on return.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    readRows(png, info, file.get(), size, *read);
    png_destroy_read_struct(&png, &info, nullptr);
    return std::move(read->out);
}

} // namespace dv
