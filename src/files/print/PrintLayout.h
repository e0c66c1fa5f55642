#pragma once

#include "files/print/FilePrintState.h"

#include <QtCore/QByteArray>
#include <QtCore/QRectF>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QPageSize>

#include <array>
#include <optional>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace dv {

struct PrintPalette {
    QColor borderColor = QColor(0x22, 0x22, 0x22);
    QColor valueColor = QColor(0x00, 0x00, 0x00);
    QColor labelBackground = QColor(0xF2, 0xF4, 0xF6);
};

// One row of the detail grid: up to four label and value pairs, the first at the right.
struct PrintDetailRow {
    QString label1, value1, label2, value2, label3, value3, label4, value4;
    PrintPalette palette;

    // The pairs that are drawn: the first two always, the others when they have a label.
    int drawnPairs() const { return label4.isEmpty() ? (label3.isEmpty() ? 2 : 3) : 4; }
    std::array<QString, 4> labels() const { return {label1, label2, label3, label4}; }
    std::array<QString, 4> values() const { return {value1, value2, value3, value4}; }
};

// Up to five text lines beside a title cell; the blocks of one card join their title cells.
struct PrintTextBlock {
    QStringList lines;
    QString title;
    PrintPalette palette;
    bool isLast = false;
    bool isContinuation = false;
    bool showTitle = true;
    double height = 17;
};

struct PrintContactCell {
    QString label;
    QString value;
};

// Everything the sheet shows, top to bottom, before any of it is drawn.
struct PrintSheet {
    std::array<QString, 3> header;
    std::vector<PrintDetailRow> detailRows;
    std::vector<PrintTextBlock> blocks;
    std::optional<std::vector<PrintContactCell>> ownerBlock;
    std::optional<std::vector<PrintContactCell>> agentBlock;
    std::optional<QString> agencyAddress;
    QByteArray logo;
};

// The printed sheet of one file: one page, right to left, in points.
class PrintLayout {
public:
    static constexpr double kMargin = 10;

    PrintLayout(FilePrintState state, PrintPalette palette = {});

    const FilePrintState &state() const { return m_state; }
    PrintSheet sheet() const;

    // Draws the sheet on a page of the device whose margins are already set; one painter
    // unit is one point.
    void paint(QPainter &painter, const QRectF &content) const;
    // Sets the device's page (the size, portrait, margins of 10 points) and draws on it.
    bool print(QPagedPaintDevice &device, const QPageSize &size) const;
    // The same sheet drawn once as a picture and laid on the device: for the print
    // preview, which records drawn text without its direction and so mixes up Persian
    // and digits; a picture shows what the printed page shows.
    bool printAsPicture(QPagedPaintDevice &device, const QPageSize &size) const;
    // The sheet as a PDF document on a page of that size; empty when it cannot be drawn.
    QByteArray pdf(const QPageSize &size = QPageSize(QPageSize::A5)) const;

    // The sheet's font families; the fonts are bundled and embedded in the PDF.
    static QString regularFamily();
    static QString boldFamily();

private:
    FilePrintState m_state;
    PrintPalette m_palette;
};

} // namespace dv
