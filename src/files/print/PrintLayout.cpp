/*
 * Lays out a file's sheet and draws it on a printer, a PDF or a picture. sheet() turns the state
 * into plain texts and blocks, deciding which parts appear; paint() draws those from top to
 * bottom, each part moving y down by its height. The drawing helpers work in points, so print()
 * and printAsPicture() scale their painter before they call paint(), and pdf() goes through
 * print(). Cells are counted from the right throughout, to suit right-to-left text.
 */
#include "files/print/PrintLayout.h"

#include "common/text/NumberTexts.h"
#include "services/files/FileFormTexts.h"
#include "services/files/FileLabels.h"
#include "store/ValueHelpers.h"
#include "store/entities/Contact.h"
#include "store/entities/PersonalInfo.h"
#include "store/entities/TradeTypes.h"

#include <QtCore/QBuffer>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPageLayout>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtGui/QTextOption>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// Heights and widths are in points, the unit of the scaled painter.
constexpr double kGap = 5;
constexpr double kDetailRowHeight = 25;
constexpr double kCardBlockHeight = 17;
constexpr double kDescriptionHeight = 25;
// A card with more lines than this is split into several blocks stacked under each other.
constexpr int kLinesPerBlock = 5;
// The logo is fitted into this box with its proportions kept, so it may fill just one of the two
// sides.
constexpr double kLogoWidth = 50;
constexpr double kLogoHeight = 11;

QString orEmptyText(const std::optional<QString> &text) { return text.value_or(QString()); }

// One text line of the sheet's font at a size, in points.
double lineHeight(double size) { return size * 1.6; }

// Currency values get their thousands grouped; other values print as the file gives them.
QString valueText(const FileViewModel &file, const FormInput &input)
{
    const QString value = file.valueOfField(input);
    return input.currency ? groupThousands(value) : value;
}

// Copies the info out of the user. A missing user and a user without info look the same to the
// caller, which then prints empty values.
std::optional<PersonalInfo> infoOf(const std::shared_ptr<User> &user)
{
    if (!user)
        return std::nullopt;
    if (const auto info = user->info.target())
        return *info;
    return std::nullopt;
}

// The rows of the grid: trade and type with inputs 0 and 1 first, then rows of four. When
// the last row would hold one input alone, it takes one from the row before; with a single
// further row there is no row before it to take from, so it stays as it is.
std::vector<std::vector<int>> detailRowInputs(int count, int furtherRows)
{
    std::vector<std::vector<int>> rows;
    for (int j = 0; j < furtherRows; ++j) {
        std::vector<int> row;
        // Row j covers inputs 4j + 2 to 4j + 5, cut at count: 2 to 5 for the first row, 6 to 9 for
        // the second.
        for (int i = 4 * j + 2; i < std::min(count, 4 * j + 6); ++i)
            row.push_back(i);
        rows.push_back(std::move(row));
    }
    // With 7 inputs the rows start as {2, 3, 4, 5} and {6}; input 5 moves over, giving {2, 3, 4}
    // and {5, 6}. It is inserted at the front so the inputs stay in order. With 3 inputs the
    // single row {2} is left alone.
    if (furtherRows >= 2 && (count - 2) % 4 == 1) {
        std::vector<int> &before = rows[rows.size() - 2];
        std::vector<int> &last = rows.back();
        last.insert(last.begin(), before.back());
        before.pop_back();
    }
    return rows;
}

// Draws on a painter whose unit is one point.
class SheetPainter {
public:
    // Reads the painter's scale once, so the painter must be scaled before this object is made and
    // keep that scale while it is used.
    SheetPainter(QPainter &painter, const PrintPalette &palette) : m_painter(painter), m_palette(palette)
    {
        m_painter.setLayoutDirection(Qt::RightToLeft);
        // Fonts are sized by the device; the painter's scale is undone for them.
        const QTransform transform = m_painter.worldTransform();
        // Where the scale is the device's dpi over 72, as print() sets it, an 8 point text at 96
        // dpi is asked for at 8 / 1.33 = 6 points, and the painter's scale brings it back to 8. A
        // scale of zero or less counts as 1, which keeps the division defined.
        m_scale = transform.m11() > 0 ? transform.m11() : 1;
    }

    void fill(const QRectF &box, const QColor &colour) { m_painter.fillRect(box, colour); }

    // Borders of a box, each side on its own.
    void borders(const QRectF &box, bool top, bool right, bool bottom, bool left)
    {
        m_painter.save();
        // A flat cap ends each line exactly at the corner, so a side left out does not show the
        // stub of its neighbour.
        m_painter.setPen(QPen(m_palette.borderColor, 1, Qt::SolidLine, Qt::FlatCap));
        if (top)
            m_painter.drawLine(box.topLeft(), box.topRight());
        if (right)
            m_painter.drawLine(box.topRight(), box.bottomRight());
        if (bottom)
            m_painter.drawLine(box.bottomLeft(), box.bottomRight());
        if (left)
            m_painter.drawLine(box.topLeft(), box.bottomLeft());
        m_painter.restore();
    }
    void frame(const QRectF &box) { borders(box, true, true, true, true); }

    // One line, centred; a text wider than its cell shows its start (the right side) and
    // is cut at the cell.
    void text(const QRectF &cell, const QString &text, double size, const QColor &colour)
    {
        // Empty texts and cells without area are skipped, so callers can pass missing values
        // without checking.
        if (text.isEmpty() || cell.width() <= 0 || cell.height() <= 0)
            return;
        QFont font(PrintLayout::regularFamily());
        font.setPointSizeF(size / m_scale);
        font.setHintingPreference(QFont::PreferNoHinting);
        m_painter.save();
        m_painter.setFont(font);
        m_painter.setPen(colour);
        // Intersecting keeps any clip set earlier, and restore() removes this one, so the next
        // cell is not cut by it.
        m_painter.setClipRect(cell, Qt::IntersectClip);
        // Measured for the painter's device, so the width comes out in the same units as the cell
        // and the two can be compared.
        const QFontMetricsF metrics(font, m_painter.device());
        const bool fits = metrics.horizontalAdvance(text) <= cell.width();
        // In a right-to-left text AlignRight would be mirrored to the left; AlignAbsolute keeps it
        // on the right, where the text starts.
        const Qt::Alignment alignment = fits ? Qt::AlignCenter : (Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        // The direction goes with each text: a painter's own direction does not reach every
        // device (the print preview replays what it records).
        QTextOption option(alignment);
        option.setTextDirection(Qt::RightToLeft);
        option.setWrapMode(QTextOption::NoWrap);
        m_painter.drawText(cell, text, option);
        m_painter.restore();
    }

    // The i-th of n equal cells of a row, counted from the right.
    static QRectF cellOf(const QRectF &row, int i, int n)
    {
        // In a row 400 wide with four cells, cell 0 spans 300 to 400 and cell 3 spans 0 to 100.
        const double width = row.width() / n;
        return QRectF(row.right() - (i + 1) * width, row.top(), width, row.height());
    }

    const PrintPalette &palette() const { return m_palette; }
    QPainter &painter() { return m_painter; }

private:
    QPainter &m_painter;
    PrintPalette m_palette;
    double m_scale = 1;
};

double drawHeader(SheetPainter &sheet, const std::array<QString, 3> &texts, const QRectF &content, double y)
{
    // One line of size 8 takes 8 * 1.6 = 12.8, and a point above and below makes 14.8. The height
    // is returned so that paint() can move on by it.
    const QRectF box(content.left(), y, content.width(), 1 + lineHeight(8) + 1);
    sheet.fill(box, sheet.palette().labelBackground);
    sheet.frame(box);
    const QRectF row = box.adjusted(0, 1, 0, -1);
    for (int i = 0; i < 3; ++i)
        sheet.text(SheetPainter::cellOf(row, i, 3), texts[size_t(i)], 8, sheet.palette().valueColor);
    return box.height();
}

void drawDetailRow(SheetPainter &sheet, const PrintDetailRow &detail, const QRectF &row)
{
    // The row is shared out among the pairs to draw, so a row with fewer pairs gets wider cells
    // instead of gaps.
    const int pairs = detail.drawnPairs();
    const auto labels = detail.labels();
    const auto values = detail.values();
    for (int i = 0; i < pairs; ++i) {
        const QRectF cell = SheetPainter::cellOf(row, i, pairs);
        sheet.frame(cell);
        const QRectF inner = cell.adjusted(1, 1, -1, -1);
        // The label band takes 7 * 1.6 = 11.2 at the top of the cell. In a row of 25 with a point
        // of border on each side, 23 - 11.2 = 11.8 remain for the value.
        const QRectF band(inner.left(), inner.top(), inner.width(), lineHeight(7));
        sheet.fill(band, detail.palette.labelBackground);
        sheet.text(band, labels[size_t(i)], 7, detail.palette.borderColor);
        sheet.text(QRectF(inner.left(), band.bottom(), inner.width(), inner.bottom() - band.bottom()),
                   values[size_t(i)], 8, detail.palette.valueColor);
    }
}

void drawTextBlock(SheetPainter &sheet, const PrintTextBlock &block, const QRectF &box)
{
    const PrintPalette &palette = block.palette;
    // The title takes a quarter of the width on the right and the lines share the rest: of 400
    // points, 100 go to the title and five lines get 60 each.
    const double titleWidth = box.width() * 2 / 8;
    const QRectF title(box.right() - titleWidth, box.top(), titleWidth, box.height());
    sheet.fill(title, palette.labelBackground);
    // A continuation has no line above its title, so the title cells of a split card read as one
    // tall cell.
    sheet.borders(title, !block.isContinuation, true, false, true);
    if (block.showTitle)
        sheet.text(title.adjusted(2, 0, -2, block.isLast ? -1 : 0), block.title, 7, palette.borderColor);

    const QRectF lines(box.left(), box.top(), box.width() - titleWidth, box.height());
    const int count = int(block.lines.size());
    for (int i = 0; i < count; ++i) {
        const QRectF cell = SheetPainter::cellOf(lines, i, count);
        sheet.borders(cell, true, true, false, true);
        // Lines are taken from the end while cells count from the right: of three lines the last
        // stands rightmost and the first leftmost.
        sheet.text(cell.adjusted(2, 0, -2, 0), block.lines[count - 1 - i], 7, palette.valueColor);
    }
    // The bottom edge is drawn just for blocks marked last; under the others, the top border of
    // the next block separates them.
    sheet.borders(box, false, true, block.isLast, true);
}

// Padding, a label line of 9.6, a gap of 2, a value line of 11.2 and padding again: 27.8 in all.
// drawContactBlock() places its texts with the same numbers, so the two must change together.
double contactBlockHeight() { return 2.5 + lineHeight(6) + 2 + lineHeight(7) + 2.5; }

void drawContactBlock(SheetPainter &sheet, const std::vector<PrintContactCell> &cells, const QRectF &box)
{
    sheet.frame(box);
    const QRectF row = box.adjusted(0, 2.5, 0, -2.5);
    const int count = int(cells.size());
    for (int i = 0; i < count; ++i) {
        const QRectF cell = SheetPainter::cellOf(row, i, count);
        // Spans the full box rather than the padded row, so the dividers reach the frame.
        sheet.borders(QRectF(cell.left(), box.top(), cell.width(), box.height()), false, true, false, true);
        const QRectF label(cell.left(), cell.top(), cell.width(), lineHeight(6));
        sheet.text(label, cells[size_t(i)].label, 6, sheet.palette().borderColor);
        sheet.text(QRectF(cell.left(), label.bottom() + 2, cell.width(), lineHeight(7)), cells[size_t(i)].value, 7,
                   sheet.palette().valueColor);
    }
}

struct PrintFonts {
    QString regular;
    QString bold;
};

const PrintFonts &printFonts()
{
    // A function-local static loads the fonts at the first call and once per process. It must not
    // run before the application object exists, as QFontDatabase needs it.
    static const PrintFonts fonts = [] {
        const auto add = [](const QString &path) {
            const int id = QFontDatabase::addApplicationFont(path);
            const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
            if (families.isEmpty())
                qWarning("print: cannot load the font %s", qPrintable(path));
            // value(0) gives an empty name when loading failed, so the sheet is still drawn, with
            // whatever font Qt picks for an empty family.
            return families.value(0);
        };
        return PrintFonts{add(u":/print/fonts/Vazirmatn-FD-Regular.ttf"_s),
                          add(u":/print/fonts/Vazirmatn-FD-Bold.ttf"_s)};
    }();
    return fonts;
}

} // namespace

// Keeps its own copy of the state, so a layout is a snapshot: later changes in the bloc do not
// reach a sheet being drawn.
PrintLayout::PrintLayout(FilePrintState state, PrintPalette palette)
    : m_state(std::move(state)), m_palette(palette)
{
}

QString PrintLayout::regularFamily() { return printFonts().regular; }

QString PrintLayout::boldFamily() { return printFonts().bold; }

// Collects the sheet's content without drawing anything. Without a file just the logo is filled
// in, and the other parts keep their defaults.
PrintSheet PrintLayout::sheet() const
{
    PrintSheet sheet;
    sheet.logo = m_state.logo.value_or(QByteArray());
    if (!m_state.file)
        return sheet;
    const FileViewModel &view = *m_state.file;
    const File &file = view.file();
    const qint64 trade = file.tradeType;
    // Decides two things below: how much of the location the address line may show, and whether
    // the owner block appears at all.
    const bool sensitive = m_state.hasSensitiveInfoAccess();

    sheet.header = {u"شناسه فایل: "_s + view.manualCode(), u"کد فایل: "_s + view.autoCode(),
                    u"تاریخ ثبت: "_s + formatJalaliDateOfMillis(file.date)};

    const std::vector<FormInput> &inputs = m_state.detailInputs;
    const int count = int(inputs.size());
    // Without a single detail input the whole grid is left out, including the trade and property
    // type that open its first row.
    if (count > 0) {
        const auto pair = [&](int i) {
            return std::pair(formInputTitleForTrade(inputs[size_t(i)], trade), valueText(view, inputs[size_t(i)]));
        };
        PrintDetailRow first{.label1 = u"نوع معامله"_s, .value1 = tradeTypeLabel(activeTradeCode(trade)),
                             .label2 = u"نوع ملک"_s, .value2 = propertyTypeNameOfCode(file.propertyType),
                             .palette = m_palette};
        // The first row's last two places take inputs 0 and 1; with one input the fourth pair
        // stays empty.
        std::tie(first.label3, first.value3) = pair(0);
        if (count >= 2)
            std::tie(first.label4, first.value4) = pair(1);
        sheet.detailRows.push_back(std::move(first));
        // Expects detailRowCount to be the value printDetailRowCount() gives for these inputs,
        // since the index rows are built from both numbers.
        for (const std::vector<int> &indexes : detailRowInputs(count, m_state.detailRowCount)) {
            PrintDetailRow row{.palette = m_palette};
            // Pointers to the row's four label and value pairs let the loop fill them by index.
            // They point into the local row, which is moved into the sheet only after the loop is
            // done with them.
            QString *slots[4][2] = {{&row.label1, &row.value1}, {&row.label2, &row.value2},
                                    {&row.label3, &row.value3}, {&row.label4, &row.value4}};
            for (size_t k = 0; k < indexes.size() && k < 4; ++k)
                std::tie(*slots[k][0], *slots[k][1]) = pair(indexes[k]);
            sheet.detailRows.push_back(std::move(row));
        }
    }

    for (std::size_t j = 0; j < m_state.cards.size(); ++j) {
        const FormCard &card = m_state.cards[j];
        const QStringList &lines = card.valueTexts;
        const qsizetype total = lines.size();
        // Cuts the card's lines into blocks of five: 12 lines give blocks of 5, 5 and 2. The title
        // is shown in one of them, chunk 12 / 10 = 1, the middle one; a card of five lines or
        // fewer shows it in its single block.
        for (qsizetype start = 0, chunk = 0; start < total; start += kLinesPerBlock, ++chunk) {
            sheet.blocks.push_back(PrintTextBlock{
                .lines = lines.mid(start, kLinesPerBlock),
                .title = orEmptyText(card.title),
                .palette = m_palette,
                .isLast = j + 1 == m_state.cards.size(),
                .isContinuation = chunk > 0,
                .showTitle = total <= kLinesPerBlock || chunk == total / 10,
                .height = kCardBlockHeight,
            });
        }
    }
    // Description and address are each marked last, so each closes with its own bottom line
    // whichever of the others are switched off.
    if (m_state.showDescription)
        sheet.blocks.push_back(PrintTextBlock{.lines = {view.description()}, .title = u"توضیحات"_s,
                                              .palette = m_palette, .isLast = true, .height = kDescriptionHeight});
    if (m_state.showAddress)
        sheet.blocks.push_back(PrintTextBlock{.lines = {view.locationText(sensitive)}, .title = u"آدرس"_s,
                                              .palette = m_palette, .isLast = true, .height = kCardBlockHeight});

    // Both the option and the right are needed. Without the right the block is absent, not empty,
    // so paint() gives it no space.
    if (m_state.showOwnerInfo && sensitive) {
        const auto customer = file.customer.target();
        // Takes a pointer to the member to read, so the three phone cells share one check for a
        // missing customer.
        const auto field = [&](std::optional<QString> Contact::*member) {
            return customer ? orEmptyText((*customer).*member) : QString();
        };
        QString name = customer ? orEmptyText(customer->fullName) : QString();
        // A file with no linked customer, or a linked one without a name, falls back to the name
        // stored on the file itself.
        if (name.isEmpty())
            name = orEmptyText(file.customerName);
        sheet.ownerBlock = std::vector<PrintContactCell>{
            {isRequestTrade(trade) ? u"متقاضی"_s : u"مالک"_s, name},
            {u"همراه 1"_s, field(&Contact::mobile)},
            {u"همراه 2"_s, field(&Contact::mobile2)},
            {u"تلفن ثابت"_s, field(&Contact::phone)},
        };
    }
    if (m_state.showContactInfo) {
        const auto owning = file.user.target();
        // Without an agent of its own, the file shows the owning user as the agent. The business
        // name and address come from the owning user in both cases.
        const auto agent = file.agent.target() ? file.agent.target() : owning;
        const std::optional<PersonalInfo> agentInfo = infoOf(agent);
        sheet.agentBlock = std::vector<PrintContactCell>{
            {u"تلفن کارشناس"_s, agentInfo ? orEmptyText(agentInfo->mobile1) : QString()},
            {u"کارشناس"_s, agent ? orEmptyText(agent->fullName) : QString()},
            {u"نام بنگاه"_s, owning ? orEmptyText(owning->businessName) : QString()},
        };
        const std::optional<PersonalInfo> agencyInfo = infoOf(owning);
        // Set even when there is no address, so the framed line still appears, just empty. It is
        // absent only when contact info is switched off.
        sheet.agencyAddress = agencyInfo ? orEmptyText(agencyInfo->address) : QString();
    }
    return sheet;
}

void PrintLayout::paint(QPainter &painter, const QRectF &content) const
{
    const PrintSheet sheet = this->sheet();
    // Created here because it reads the painter's scale, which the caller has set by now.
    SheetPainter draw(painter, m_palette);
    painter.fillRect(content, Qt::white);
    double y = content.top();

    // y runs down the page in points: from 0, the header and gap lead to 14.8 + 5 = 19.8, and
    // three detail rows to 94.8. A new part has to add its height here, or the next one is drawn
    // over it.
    y += drawHeader(draw, sheet.header, content, y);
    y += kGap;
    for (const PrintDetailRow &row : sheet.detailRows) {
        drawDetailRow(draw, row, QRectF(content.left(), y, content.width(), kDetailRowHeight));
        y += kDetailRowHeight;
    }
    y += kGap;
    for (const PrintTextBlock &block : sheet.blocks) {
        drawTextBlock(draw, block, QRectF(content.left(), y, content.width(), block.height));
        y += block.height;
    }
    y += 10;
    // The owner block stands above the agent block; an absent one is skipped without moving y, so
    // the next part closes the gap.
    for (const auto *cells : {&sheet.ownerBlock, &sheet.agentBlock}) {
        if (!*cells)
            continue;
        drawContactBlock(draw, **cells, QRectF(content.left(), y, content.width(), contactBlockHeight()));
        y += contactBlockHeight();
    }
    if (sheet.agencyAddress) {
        y += 2.5;
        const QRectF box(content.left(), y, content.width(), 2 + lineHeight(7) + 2);
        draw.frame(box);
        draw.text(box.adjusted(2, 2, -2, -2), *sheet.agencyAddress, 7, m_palette.valueColor);
        y += box.height() + 2.5;
    }

    // Missing or unreadable logo bytes give a null image, and the sheet is drawn without it.
    const QImage logo = QImage::fromData(sheet.logo);
    if (!logo.isNull()) {
        // An image of 200 by 100 is limited by the height and becomes 22 by 11. It is placed from
        // the bottom edge of the content, independent of y.
        const QSizeF fitted = QSizeF(logo.size()).scaled(kLogoWidth, kLogoHeight, Qt::KeepAspectRatio);
        const QRectF place(content.center().x() - fitted.width() / 2, content.bottom() - kGap - fitted.height(),
                           fitted.width(), fitted.height());
        painter.drawImage(place, logo);
    }
}

// Draws the sheet directly on the device. The layout is set before begin(), so it already applies
// to the first page; false means that painting could not start or end.
bool PrintLayout::print(QPagedPaintDevice &device, const QPageSize &size) const
{
    device.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(kMargin, kMargin, kMargin, kMargin),
                                     QPageLayout::Point));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // The painter's origin already lies inside the margins, so the content starts at 0, 0 and just
    // its size is taken from the page.
    const QRectF content(QPointF(0, 0), device.pageLayout().paintRect(QPageLayout::Point).size());
    // Makes one unit a point: at 1200 dpi it is 1200 / 72, about 16.7 device pixels.
    painter.scale(device.logicalDpiX() / 72.0, device.logicalDpiY() / 72.0);
    paint(painter, content);
    return painter.end();
}

// Draws the sheet into an image first and hands the device that single image, so a preview has no
// text of its own to replay.
bool PrintLayout::printAsPicture(QPagedPaintDevice &device, const QPageSize &size) const
{
    device.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(kMargin, kMargin, kMargin, kMargin),
                                     QPageLayout::Point));
    const QRectF content(QPointF(0, 0), device.pageLayout().paintRect(QPageLayout::Point).size());
    // Three pixels a point (216 dpi): sharp on screen at any zoom the preview offers.
    constexpr double kPixelsPerPoint = 3;
    // A content area 400 points wide becomes 1200 pixels. The inner scope ends the image's painter
    // before the image is drawn on the device.
    QImage picture((content.size() * kPixelsPerPoint).toSize(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(kPixelsPerPoint, kPixelsPerPoint);
        paint(painter, content);
    }
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(device.logicalDpiX() / 72.0, device.logicalDpiY() / 72.0);
    // The content rectangle is in points, so the image shrinks back to the sheet's size; the
    // smooth transform keeps its fine lines readable when it is resampled.
    painter.drawImage(content, picture);
    return painter.end();
}

// Returns the whole document in memory, or an empty array when painting failed, which
// writeSharedPdf() takes as an error. The inner scope closes the writer and its buffer before the
// bytes are handed back.
QByteArray PrintLayout::pdf(const QPageSize &size) const
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setCreator(u"Dravonel"_s);
        writer.setTitle(m_state.file ? u"فایل "_s + m_state.file->autoCode() : QString());
        if (!print(writer, size))
            return {};
    }
    return bytes;
}

} // namespace dv
