/*
 * Draws a story picture as a stack of child widgets whose text cells can be edited in place.
 * build() clears the area, stores the input, fixes the size and then adds the layers of the chosen
 * design; the order of creation is the stacking order, from the background up to the custom text.
 * Each text field is tied to the controller at its StoryText index, so typed texts outlive a
 * rebuild. Taps on the background and the logo leave as pickImageRequested, with false and true.
 */
#include "files/story/StoryDesigns.h"

#include "common/controls/Surface.h"
#include "common/controls/TextController.h"
#include "common/media/AppImage.h"
#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"
#include "common/theme/MaterialSwatch.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>

#include <cmath>
#include <numbers>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// The designs' own colours, whatever the palette.
const QColor kPurple500(0x9C, 0x27, 0xB0);
const QColor kDeepOrange500(0xFF, 0x57, 0x22);
const QColor kDeepOrange600(0xF4, 0x51, 0x1E);
const QColor kTeal500(0x00, 0x96, 0x88);
const QColor kAmber500(0xFF, 0xC1, 0x07);
const QColor kDeepPurple600(0x5E, 0x35, 0xB1);
const QColor kBlue900(0x0D, 0x47, 0xA1);
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kBlack(0x00, 0x00, 0x00);
// fromRgba() keeps the alpha byte, which the plain QColor constructor from a QRgb would drop. 0x42
// is 66 of 255, about 26 percent opaque; 0xB3 below is about 70 percent.
const QColor kDarkLayer = QColor::fromRgba(0x42000000);
const QColor kPriceFill = QColor::fromRgba(0xB3FFFFFF);

constexpr double kLogo = 65;
constexpr double kCustomWidth = 350;

// Steps from one text to a later one, as in city + 3 for the fourth cell. The designs step up to 7
// from city and from extra1, so those enumerators have to stay consecutive; the result is not
// checked.
StoryText operator+(StoryText text, int step) { return StoryText(int(text) + step); }

// Rounds the edges instead of the size, so that neighbouring boxes share an edge without a gap or
// an overlap. Four quarters of a width of 350 have edges at 0, 87.5, 175, 262.5 and 350, which
// become 0, 88, 175, 263 and 350: cells of 88, 87, 88 and 87 pixels.
QRect pixelRect(const QRectF &box)
{
    const int left = int(std::lround(box.left())), top = int(std::lround(box.top()));
    return QRect(left, top, int(std::lround(box.right())) - left, int(std::lround(box.bottom())) - top);
}

// Clears the input's own background so that the fill painted by the widget beneath shows through,
// and sets the text colour.
void makeTransparent(QWidget *widget, const QColor &text)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    palette.setColor(QPalette::Text, text);
    widget->setPalette(palette);
    widget->setAutoFillBackground(false);
}

} // namespace

const std::array<StoryPalette, 7> &storyPalettes()
{
    // Built once, at the first call. The order of the swatches is the meaning of the palette
    // number in the input, so moving an entry changes the colours of a stored number; valid
    // numbers run from 0 to 6.
    static const std::array<StoryPalette, 7> palettes = [] {
        std::array<StoryPalette, 7> out;
        const MaterialSwatch *swatches[] = {&MaterialSwatch::pink,  &MaterialSwatch::purple,     &MaterialSwatch::blue,
                                            &MaterialSwatch::teal,  &MaterialSwatch::green,      &MaterialSwatch::deepOrange,
                                            &MaterialSwatch::blueGrey};
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = {swatches[i]->shade(50), swatches[i]->shade(100), swatches[i]->shade(500), swatches[i]->shade(800)};
        return out;
    }();
    return palettes;
}

// Design 1 is square and designs 2 to 4 are a quarter taller than wide: a width of 350 gives
// 437.5, rounded to 438. Any other number gives an empty size, at which build() stops.
QSize storyDesignSize(int design, int width)
{
    if (design == 1)
        return QSize(width, width);
    if (design >= 2 && design <= 4)
        return QSize(width, int(std::lround(width * 1.25)));
    return QSize(0, 0);
}

// How far the slanted side moves inwards over the height, at 20 degrees from the vertical: about
// 14.6 for a height of 40.
double SlantedCellClipper::cut(double height) { return height * std::tan(20 * std::numbers::pi / 180); }

// The corner names the one that is pulled inwards; the other three stay on the box. For topRight
// in a box of 140 by 40 the top edge ends near 125.4 while the bottom edge runs the full 140,
// which makes the right side slant.
QPainterPath SlantedCellClipper::clip(const QSizeF &size) const
{
    const double w = size.width(), h = size.height(), t = cut(h);
    QPolygonF points;
    switch (corner) {
    case SlantedCorner::topRight: points = {{0, h}, {0, 0}, {w - t, 0}, {w, h}}; break;
    case SlantedCorner::bottomRight: points = {{0, 0}, {0, h}, {w - t, h}, {w, 0}}; break;
    case SlantedCorner::topLeft: points = {{w, h}, {w, 0}, {t, 0}, {0, h}}; break;
    case SlantedCorner::bottomLeft: points = {{w, 0}, {w, h}, {t, h}, {0, 0}}; break;
    }
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    return path;
}

// ---- text fields

StoryTextField::StoryTextField(TextController *controller, const QColor &color, double size, QWidget *parent)
    : QLineEdit(parent), m_controller(controller)
{
    setFrame(false);
    setTextMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    setAlignment(Qt::AlignCenter);
    setFont(appFont(size));
    makeTransparent(this, color);
    setText(controller ? controller->text() : QString());
    // Puts the cursor at the start, so that a text too long for its cell shows its beginning.
    setCursorPosition(0);
    // textEdited reports only the user's typing and not setText(), so a text that came from the
    // controller is not sent back to it.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_controller)
            m_controller->setText(text);
    });
    if (controller)
        connect(controller, &TextController::textChanged, this, [this](const QString &text) {
            // The controller also reports what was typed here. Setting the same text again would
            // move the cursor to the end after each key, so equal texts are skipped.
            if (text != this->text())
                setText(text);
        });
}

void StoryTextField::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    // Has to follow the base handler, which places the cursor and drops any selection. With the
    // whole text selected, the next key replaces it.
    selectAll();
}

// A drag would shrink the selection the tap made.
void StoryTextField::mouseMoveEvent(QMouseEvent *event) { event->accept(); }

void StoryTextField::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base handler is left out because it would select a single word.
    event->accept();
    selectAll();
}

void StoryTextField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    selectAll();
}

StoryCustomTextField::StoryCustomTextField(TextController *controller, QWidget *parent)
    : QTextEdit(parent), m_controller(controller)
{
    setFrameShape(QFrame::NoFrame);
    setAcceptRichText(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(appFont(20));
    makeTransparent(this, kBlue900);
    viewport()->setAutoFillBackground(false);
    // Without a margin the document's height is that of its lines alone, which textHeight() relies
    // on.
    document()->setDocumentMargin(0);
    setPlainText(controller ? controller->text() : QString());
    // Set as the document's default so that paragraphs added later are centred too.
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(Qt::AlignCenter);
    document()->setDefaultTextOption(option);
    // Connected after the first text is set, so filling the field reports nothing. The link runs
    // one way, from the field to the controller, and heightChanged follows each change of the
    // text, even when the height stays the same.
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (m_controller && m_controller->text() != toPlainText())
            m_controller->setText(toPlainText());
        Q_EMIT heightChanged();
    });
}

// Gives the height of the laid-out text, held between one line and kMaxLines lines. With a spacing
// of 30 and a limit of two lines, an empty text gives 30 and a text of three lines gives 60. The
// layout depends on the field's width, so the width has to be set before this is called.
int StoryCustomTextField::textHeight() const
{
    const int line = QFontMetrics(font()).lineSpacing();
    const int laidOut = int(std::ceil(document()->size().height()));
    return std::clamp(laidOut, line, line * kMaxLines);
}

void StoryCustomTextField::keyPressEvent(QKeyEvent *event)
{
    // Two lines at most: a third line break is not taken.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && document()->blockCount() >= kMaxLines) {
        // blockCount() is the number of breaks plus one, and lines made by wrapping do not count.
        // Accepting the key keeps it from travelling on to the parent.
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void StoryCustomTextField::mousePressEvent(QMouseEvent *event)
{
    QTextEdit::mousePressEvent(event);
    selectAll();
}

// ---- cells

StoryCell::StoryCell(const QRect &geometry, const QColor &fill, double opacity, QPainterPath shape, QWidget *parent)
    : QWidget(parent), m_fill(fill), m_shape(std::move(shape))
{
    // The opacity multiplies the alpha the fill already has: an opaque colour at 0.9 ends at 0.9,
    // and a translucent fill at 1 keeps its own alpha.
    m_fill.setAlphaF(float(m_fill.alphaF() * opacity));
    setGeometry(geometry);
}

// The field covers the whole rectangle, including the parts outside the painted shape. It is sized
// only here, so the cell's geometry has to be final by now.
void StoryCell::setField(StoryTextField *field)
{
    m_field = field;
    field->setGeometry(rect());
}

void StoryCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shape is in the cell's own coordinates, starting at 0, 0, and not in those of the area.
    painter.fillPath(m_shape, m_fill);
}

// ---- layers

class StoryDesignArea::Background : public TapArea {
public:
    // The bottom layer: a plain fill, with the chosen picture over it when there is a path. The
    // geometry is set before the picture is made because the picture takes its size from it.
    Background(const QColor &fill, const QString &path, QWidget *parent) : TapArea(parent), m_fill(fill)
    {
        setTapFeedback(false);
        setGeometry(parent->rect());
        if (!path.isEmpty()) {
            auto *picture = new AppImage({.localPath = path, .width = double(width()), .height = double(height()),
                                          .fit = ImageFit::cover, .placeholderIcon = AppIcon::mdi(u"imageBroken"_s)},
                                         this);
            // The picture lets the mouse through, so that a tap on it still counts as a tap on the
            // background.
            picture->setAttribute(Qt::WA_TransparentForMouseEvents);
            picture->setGeometry(rect());
        }
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_fill); }

private:
    QColor m_fill;
};

// One file picture at a time; a horizontal drag or the wheel turns to the next.
class StoryDesignArea::Pager : public QWidget {
public:
    Pager(StoryDesignArea *area, QWidget *parent) : QWidget(parent), m_area(area)
    {
        // The size comes first, since showPage() makes the picture in the pager's size. The pager
        // spans the whole area and so takes the mouse from the background beneath it.
        setGeometry(parent->rect());
        showPage(area->m_page);
    }

    void showPage(int page)
    {
        const QStringList &media = m_area->m_input.media;
        if (media.isEmpty())
            return;
        // The page is kept in the area and not here, so it survives a rebuild that makes a new
        // pager. It is held within the list: with three pictures, asking for page 3 gives page 2,
        // and turning back from page 0 stays at 0.
        m_area->m_page = std::clamp(page, 0, int(media.size()) - 1);
        delete m_picture;
        m_picture = new AppImage({.url = media.value(m_area->m_page), .width = double(width()),
                                  .height = double(height()), .fit = ImageFit::cover, .smooth = false,
                                  .placeholderIcon = AppIcon::mdi(u"imageAlbum"_s), .placeholderIconSize = 48},
                                 this);
        m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_picture->setGeometry(rect());
        // When a page is turned the pager is already visible, and a child added to a visible
        // widget stays hidden until it is shown.
        m_picture->QWidget::show();
    }

protected:
    void mousePressEvent(QMouseEvent *event) override { m_pressX = event->position().x(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Right to left: a drag to the right brings the next picture.
        const double moved = event->position().x() - m_pressX;
        // Shorter moves count as a tap and change nothing. A move of 40 to the right on page 1
        // shows page 2, and the same move to the left shows page 0.
        if (std::abs(moved) >= 40)
            showPage(m_area->m_page + (moved > 0 ? 1 : -1));
    }
    void wheelEvent(QWheelEvent *event) override
    {
        // The vertical wheel wins, and the horizontal one counts only when there is no vertical
        // movement. The event is accepted even at the first or last picture, so a scrolling parent
        // does not move instead.
        const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
        if (delta != 0)
            showPage(m_area->m_page + (delta < 0 ? 1 : -1));
        event->accept();
    }

private:
    StoryDesignArea *m_area;
    AppImage *m_picture = nullptr;
    double m_pressX = 0;
};

class StoryDesignArea::LogoCircle : public TapArea {
public:
    // The local logo file wins over the avatar's address, which is used only when there is no logo
    // path. Either picture lets the mouse through, so that the circle itself gets the tap.
    LogoCircle(const QString &logo, const QString &avatar, QWidget *parent) : TapArea(parent)
    {
        setTapFeedback(false);
        resize(int(kLogo), int(kLogo));
        const AppImage::Border ring{kWhite, 1.5};
        AppImage *picture = nullptr;
        if (!logo.isEmpty())
            picture = new AppImage({.localPath = logo, .width = kLogo, .height = kLogo, .fit = ImageFit::cover,
                                    .placeholderIcon = AppIcon::mdi(u"accountCircle"_s), .placeholderIconSize = kLogo,
                                    .shape = AppImage::Shape::circle, .border = ring},
                                   this);
        else
            picture = AppImage::avatar(avatar, kLogo, kLogo, ring, this);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        picture->setGeometry(rect());
    }
};

// The white box of the custom text; its height follows the text's lines.
class StoryDesignArea::CustomBox : public QWidget {
public:
    CustomBox(TextController *text, QWidget *parent) : QWidget(parent)
    {
        m_field = new StoryCustomTextField(text, this);
        m_field->setObjectName(u"storyCustomText"_s);
    }
    StoryCustomTextField *field() const { return m_field; }
    // Sizes the box around the text and places it in the middle of the area's width. The field's
    // width is fixed first because it decides the wrapping and so the height. In an area 450 wide
    // and high, a text of 30 gives a box of 350 by 50 at left 50, and at top 200 when centred or 0
    // when not.
    void place(bool centred)
    {
        const QWidget *area = parentWidget();
        m_field->setFixedWidth(int(kCustomWidth) - 10);
        const int height = m_field->textHeight() + 20;
        const int left = int(std::lround((area->width() - kCustomWidth) / 2));
        const int top = centred ? (area->height() - height) / 2 : 0;
        setGeometry(left, top, int(kCustomWidth), height);
        // The inner space is 5 at each side and 10 above and below, which matches the 10 and 20
        // used above.
        m_field->setGeometry(5, 10, int(kCustomWidth) - 10, height - 20);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(roundedPath(rect(), CornerRadii::all(25)), kWhite);
    }

private:
    StoryCustomTextField *m_field;
};

// ---- the area

StoryDesignArea::StoryDesignArea(StoryTextControllers texts, QWidget *parent) : QWidget(parent), m_texts(texts)
{
    // Positions are the design's own: left stays left whatever the text direction.
    setLayoutDirection(Qt::LeftToRight);
}

void StoryDesignArea::clear()
{
    // Only direct children are deleted, since each takes its own children with it. findChildren()
    // returns a separate list, so deleting during the loop does not disturb it.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete child;
    // The box was one of the deleted children, so the pointer must not outlive it.
    m_customBox = nullptr;
}

QList<StoryTextField *> StoryDesignArea::fields() const { return findChildren<StoryTextField *>(); }
QList<StoryCell *> StoryDesignArea::cells() const { return findChildren<StoryCell *>(); }

void StoryDesignArea::setImagePage(int page)
{
    // Only the lower bound is applied here; the pager applies the upper one. Without a pager the
    // number waits for the next build that makes one.
    m_page = std::max(0, page);
    if (auto *pager = findChild<Pager *>())
        pager->showPage(m_page);
}

void StoryDesignArea::build(const StoryDesignInput &input)
{
    clear();
    // The add functions read the stored input and the area's own size, so both have to be in place
    // before any layer is made.
    m_input = input;
    setFixedSize(storyDesignSize(input.design, input.width));
    if (width() <= 0 || height() <= 0)
        return;
    switch (input.design) {
    case 1: addDesign1(); break;
    case 2: addTallDesign(8, false); break;
    case 3: addTallDesign(20, true); break;
    case 4: addDesign4(); break;
    default: break;
    }
    // A rebuild can happen while the area is visible, and children added then stay hidden until
    // they are shown.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->show();
}

StoryCell *StoryDesignArea::cell(const QRectF &box, const QColor &fill, double opacity, const QPainterPath &shape,
                                 StoryText text, const QColor &textColor, double size)
{
    auto *made = new StoryCell(pixelRect(box), fill, opacity, shape, this);
    auto *field = new StoryTextField(m_texts[size_t(text)], textColor, size, made);
    // The area is laid out from left to right to fix the positions, but the texts themselves are
    // read from right to left.
    field->setLayoutDirection(Qt::RightToLeft);
    made->setField(field);
    return made;
}

StoryCell *StoryDesignArea::roundedCell(const QRectF &box, const QColor &fill, double opacity, double tl, double tr,
                                        double br, double bl, StoryText text, const QColor &textColor)
{
    // The shape is made for the rounded pixel size, which can differ by a pixel from the box, so
    // that it fills the cell exactly. The radii run clockwise from the top left.
    const QRect local(QPoint(0, 0), pixelRect(box).size());
    return cell(box, fill, opacity, roundedPath(local, {tl, tr, br, bl}), text, textColor);
}

StoryCell *StoryDesignArea::slantedCell(const QRectF &box, const QColor &fill, SlantedCorner corner, StoryText text,
                                        const QColor &textColor)
{
    const QRect local(QPoint(0, 0), pixelRect(box).size());
    return cell(box, fill, 1, SlantedCellClipper{corner}.clip(local.size()), text, textColor);
}

// Adds the layers beneath the cells and has to be called first in a design. The dark layer appears
// only when both the design and the flags ask for it.
void StoryDesignArea::addLayers(bool darkLayer)
{
    auto *background = new Background(storyPalettes()[size_t(m_input.palette)].shade50, m_input.backgroundPath, this);
    connect(background, &TapArea::tapped, this, [this] { Q_EMIT pickImageRequested(false); });
    if (m_input.flags.fileImages)
        new Pager(this, this);
    if (darkLayer && m_input.flags.darkLayer) {
        auto *dark = new QWidget(this);
        dark->setGeometry(rect());
        // The dark layer lies on top, so it has to let taps and drags through to the pager or the
        // background.
        dark->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A plain child widget paints no background of its own; this makes it fill itself with the
        // Window colour set below.
        dark->setAutoFillBackground(true);
        QPalette palette = dark->palette();
        palette.setColor(QPalette::Window, kDarkLayer);
        dark->setPalette(palette);
    }
}

void StoryDesignArea::addDesign1()
{
    addLayers(false);
    const double d = width(), quarter = d / 4;
    const QColor fills[] = {kPurple500, kDeepOrange500, kTeal500, kAmber500};
    const QColor inks[] = {kWhite, kBlack, kWhite, kBlack};
    // Four rows of four, the first cell at the right.
    const auto row = [&](double top, double height, double opacity, StoryText first) {
        // At a width of 400 the first cell starts at 300 and the fourth at 0.
        for (int i = 0; i < 4; ++i) {
            const QRectF box(d - (i + 1) * quarter, top, quarter, height);
            const QRect local(QPoint(0, 0), pixelRect(box).size());
            QPainterPath square;
            square.addRect(local);
            cell(box, fills[i], opacity, square, first + i, inks[i]);
        }
    };
    row(0, 38, 0.9, StoryText::city);
    row(38, 34, 0.7, StoryText::area);
    // The optional rows have fixed places, 72 to 102 and 102 to 132, so the fourth does not move
    // up when the third is off.
    if (m_input.flags.thirdRow)
        row(72, 30, 0.6, StoryText::extra1);
    if (m_input.flags.fourthRow)
        row(102, 30, 0.6, StoryText::extra5);
    const StoryPalette &palette = storyPalettes()[size_t(m_input.palette)];
    // The contact cells form two bands of 30, measured from the bottom. At a height of 400 they
    // cover 331 to 361 and 362 to 392, with a line of one pixel between them and 8 below.
    const double h = height(), half = d / 2;
    roundedCell({half, h - 39 - 30, half, 30}, palette.shade500, 1, 0, 0, 0, 0, StoryText::agency, kWhite);
    roundedCell({0, h - 39 - 30, half, 30}, palette.shade500, 1, 0, 0, 0, 0, StoryText::mobile, kWhite);
    roundedCell({half, h - 8 - 30, half, 30}, palette.shade800, 1, 0, 0, 0, 0, StoryText::agent, kWhite);
    roundedCell({0, h - 8 - 30, half, 30}, palette.shade800, 1, 0, 0, 0, 0, StoryText::phone, kWhite);
    // Added after the contact cells so that it lies over the place where their halves meet.
    addLogo(6);
    addPriceRow(true);
    addCustomText(true);
}

// Places eight rows at the right edge and, with the extra fields on, eight mirrored ones at the
// left. Only the corners facing the middle are rounded by r: with both off, the upper one in the
// first four rows and the lower one in the last four; with both on, the two of them.
void StoryDesignArea::addTallDesign(double r, bool both)
{
    addLayers(true);
    const double d = width(), h = height();
    static constexpr double widths[] = {90, 105, 120, 135, 135, 120, 105, 90};
    static constexpr double opacities[] = {0.6, 0.7, 0.8, 0.9, 0.9, 0.8, 0.7, 0.6};
    const double second = both ? r : 0;
    for (int i = 0; i < 8; ++i) {
        // The box is measured from the right edge, so the differing widths show on the inner side.
        // The rows run from 50 to 90 for the first down to 330 to 370 for the last.
        const QRectF box(d - widths[i], 50 + 40 * i, widths[i], 40);
        if (i < 4)
            roundedCell(box, kDeepPurple600, opacities[i], r, 0, 0, second, StoryText::city + i, kWhite);
        else
            roundedCell(box, kDeepOrange600, opacities[i], second, 0, 0, r, StoryText::city + i, kBlack);
    }
    if (m_input.flags.extraField()) {
        for (int i = 0; i < 8; ++i) {
            const QRectF box(0, 50 + 40 * i, widths[i], 40);
            if (i < 4)
                roundedCell(box, kTeal500, opacities[i], 0, r, second, 0, StoryText::extra1 + i, kWhite);
            else
                roundedCell(box, kAmber500, opacities[i], 0, second, r, 0, StoryText::extra1 + i, kBlack);
        }
    }
    const StoryPalette &palette = storyPalettes()[size_t(m_input.palette)];
    // Leaves 20 free at each side: at a width of 400 the halves are 180 wide and cover 20 to 200
    // and 200 to 380.
    const double half = (d - 40) / 2;
    roundedCell({20 + half, h - 39 - 30, half, 30}, palette.shade500, 1, 0, r, 0, 0, StoryText::agency, kWhite);
    roundedCell({20, h - 39 - 30, half, 30}, palette.shade500, 1, r, 0, 0, 0, StoryText::mobile, kWhite);
    roundedCell({20 + half, h - 8 - 30, half, 30}, palette.shade800, 1, 0, 0, r, 0, StoryText::agent, kWhite);
    roundedCell({20, h - 8 - 30, half, 30}, palette.shade800, 1, 0, 0, 0, r, StoryText::phone, kWhite);
    addLogo(6);
    addPriceRow(false);
    addCustomText(false);
}

void StoryDesignArea::addDesign4()
{
    addLayers(true);
    const double d = width(), h = height();
    static constexpr double opacities[] = {0.6, 0.7, 0.8, 0.9, 0.9, 0.8, 0.7, 0.6};
    // slantedCell() passes an opacity of 1, so the row's opacity has to be put into the colour
    // beforehand.
    const auto withOpacity = [](QColor colour, double opacity) {
        colour.setAlphaF(float(opacity));
        return colour;
    };
    for (int i = 0; i < 8; ++i) {
        const QRectF box(d - 140, 50 + 40 * i, 140, 40);
        // Even rows are pulled in at the bottom and odd rows at the top, so neighbouring rows meet
        // at the same point and the inner edge runs as an unbroken zigzag.
        const SlantedCorner corner = i % 2 == 0 ? SlantedCorner::bottomLeft : SlantedCorner::topLeft;
        slantedCell(box, withOpacity(i < 4 ? kDeepPurple600 : kDeepOrange600, opacities[i]), corner,
                    StoryText::city + i, i < 4 ? kWhite : kBlack);
    }
    if (m_input.flags.extraField()) {
        for (int i = 0; i < 8; ++i) {
            const QRectF box(0, 50 + 40 * i, 140, 40);
            const SlantedCorner corner = i % 2 == 0 ? SlantedCorner::bottomRight : SlantedCorner::topRight;
            slantedCell(box, withOpacity(i < 4 ? kTeal500 : kAmber500, opacities[i]), corner, StoryText::extra1 + i,
                        i < 4 ? kWhite : kBlack);
        }
    }
    const StoryPalette &palette = storyPalettes()[size_t(m_input.palette)];
    // The margin left over is 25 at each side: at a width of 400 each half is 175 wide. The upper
    // pair is cut at its top corners and the lower pair at its bottom ones, so the block is widest
    // in the middle.
    const double w = (d - 50) / 2, left = (d - 2 * w) / 2;
    slantedCell({left + w, h - 44 - 35, w, 35}, palette.shade500, SlantedCorner::topRight, StoryText::agency, kWhite);
    slantedCell({left, h - 44 - 35, w, 35}, palette.shade500, SlantedCorner::topLeft, StoryText::mobile, kWhite);
    slantedCell({left + w, h - 8 - 35, w, 35}, palette.shade800, SlantedCorner::bottomRight, StoryText::agent, kWhite);
    slantedCell({left, h - 8 - 35, w, 35}, palette.shade800, SlantedCorner::bottomLeft, StoryText::phone, kWhite);
    addLogo(11);
    addPriceRow(false);
    addCustomText(false);
}

// bottom is the space kept free beneath the circle. In an area of 400 by 500 with 11 it lands at
// 168, 424, the first value rounded from 167.5.
void StoryDesignArea::addLogo(double bottom)
{
    auto *logo = new LogoCircle(m_input.logoPath, m_input.avatarUrl, this);
    logo->move(int(std::lround((width() - kLogo) / 2)), int(std::lround(height() - bottom - kLogo)));
    connect(logo, &TapArea::tapped, this, [this] { Q_EMIT pickImageRequested(true); });
}

void StoryDesignArea::addPriceRow(bool square)
{
    const StoryFlags &flags = m_input.flags;
    if (!flags.price && !flags.fileCode)
        return;
    // The amounts share what remains beside the middle part. At a width of 400 with the code, each
    // is 155 wide and the code covers 160 to 240, with gaps of 5; without it each is 160 and 80
    // stay free between them.
    const double d = width(), top = height() - 75 - 35, middle = flags.fileCode ? 80 : 70;
    const double share = (d - middle - 10) / 2;
    // The boxes are light in both appearances: their text keeps the light one's colour,
    // or a dark appearance would save white prices on white.
    const QColor ink = kBlack;
    // Reading order from the right: first amount, code, second amount.
    if (flags.price) {
        // Only the sides of the amounts that face the middle are rounded, and none in the square
        // design.
        const double r = square ? 0 : 15;
        roundedCell({d - share, top, share, 35}, kPriceFill, 1, r, 0, 0, r, StoryText::firstAmount, ink);
        roundedCell({0, top, share, 35}, kPriceFill, 1, 0, r, r, 0, StoryText::secondAmount, ink);
    }
    if (flags.fileCode) {
        const QRectF box(share + 5, top, 80, 35);
        const QRect local(QPoint(0, 0), pixelRect(box).size());
        cell(box, kPriceFill, 1, roundedPath(local, CornerRadii::all(square ? 0 : 17.5)), StoryText::code, ink, 14);
    }
}

void StoryDesignArea::addCustomText(bool centred)
{
    if (!m_input.flags.customText)
        return;
    auto *box = new CustomBox(m_texts[size_t(StoryText::custom)], this);
    m_customBox = box;
    box->place(centred);
    // The box is the connection's context, so the connection ends when clear() deletes the box
    // that the lambda points to. Placing the box changes no text and so cannot trigger itself
    // again.
    connect(box->field(), &StoryCustomTextField::heightChanged, box, [box, centred] { box->place(centred); });
}

} // namespace dv
