/*
 * Draws a message that another one refers to, as a quote inside a bubble (ReplyPreview) and as a
 * banner above the input (ReplyEditBanner). Both take the kind of square from squareOf() and the
 * text from previewLineOf(), so a message reads the same in either place. The quote builds its
 * children once and on a theme change only restyles its preview line; the banner drops its content
 * and builds it anew whenever the target or the theme changes. setTarget() drives the banner, and
 * its height moves only when a target appears or goes. Neither widget changes the thread itself: a
 * tap goes to the list key, the close button emits cancelled().
 */
#include "messages/thread/ReplyPreview.h"

#include "common/controls/Buttons.h"
#include "common/controls/Surface.h"
#include "common/icons/IconView.h"
#include "common/media/AppImage.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ColorCodes.h"
#include "common/theme/ThemeChange.h"
#include "messages/thread/ThreadLook.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

constexpr int kSquare = 60;
// Padding on all four sides of the quote; the right side gets 3 more for the bar. heightForWidth()
// counts with the same numbers, so they have to change together.
constexpr int kQuotePadding = 8;

ReplyPreview::Square squareOf(ThreadMessageKind kind)
{
    switch (kind) {
    case ThreadMessageKind::image: return ReplyPreview::Square::picture;
    case ThreadMessageKind::video: return ReplyPreview::Square::video;
    case ThreadMessageKind::audio: return ReplyPreview::Square::voice;
    case ThreadMessageKind::text: break;
    }
    // A text message comes here and gets no square, which also frees the square's width for the
    // text.
    return ReplyPreview::Square::none;
}

// The text on one line: each line break becomes one blank.
QString previewOneLine(QString text)
{
    // The pair goes first: replaced singly, "a\r\nb" would get two blanks instead of one.
    text.replace(u"\r\n"_s, u" "_s);
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text;
}

// What a quoted or targeted message shows in its one preview line.
QString previewLineOf(const ThreadMessage &message)
{
    switch (message.kind) {
    case ThreadMessageKind::text: return previewOneLine(message.text);
    case ThreadMessageKind::audio: return u"یادداشت صوتی"_s;
    case ThreadMessageKind::image:
    // A picture or video is described by its caption, since its square already shows the kind.
    case ThreadMessageKind::video: return previewOneLine(message.caption());
    }
    return {};
}

// The palette's text colour at half opacity, read at the time of the call: whoever keeps the
// result has to ask again after a theme change.
QColor halfText()
{
    QColor color = AppPalette::text();
    color.setAlphaF(0.5f);
    return color;
}

// A 60 x 60 square with a white glyph on a filled ground.
class GlyphSquare : public QWidget {
public:
    // The ground is a function, not a colour, because paintEvent() calls it at each paint and so
    // picks up the colour of that moment.
    GlyphSquare(AppIcon icon, std::function<QColor()> ground, QWidget *parent)
        : QWidget(parent), m_icon(std::move(icon)), m_ground(std::move(ground))
    {
        setFixedSize(kSquare, kSquare);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(roundedPath(QRectF(rect()), CornerRadii::all(5)), m_ground());
        m_icon.paint(painter, QRectF(rect()), 30, Qt::white);
    }

private:
    AppIcon m_icon;
    std::function<QColor()> m_ground;
};

// The rounded 60 x 60 picture used by both the quote and the banner; its radius of 5 matches
// GlyphSquare, so the kinds of square look alike.
QWidget *pictureSquare(const QString &uri, QWidget *parent)
{
    AppImage::Options options;
    options.url = uri;
    options.width = kSquare;
    options.height = kSquare;
    options.fit = ImageFit::cover;
    options.smooth = false;
    options.radii = CornerRadii::all(5);
    auto *image = new AppImage(std::move(options), parent);
    image->setFixedSize(kSquare, kSquare);
    return image;
}

} // namespace

ReplyPreview::ReplyPreview(const ThreadMessage &replied, QColor quoteColor, int colorCode, ChatListKeyRef listKey,
                           bool voiceBubbleGlyphs, QWidget *parent)
    : QWidget(parent)
    , m_replied(replied)
    , m_quote(quoteColor)
    , m_colorCode(colorCode)
    , m_listKey(std::move(listKey))
    , m_square(squareOf(replied.kind))
{
    setObjectName(u"replyPreview"_s);
    setCursor(Qt::PointingHandCursor);
    // The height depends on the width, as the preview may take one line or two; heightForWidth()
    // gives the layout the figure.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto *row = new QHBoxLayout(this);
    // The right margin is 8 + 3 = 11, which keeps the text off the bar that paintEvent() draws
    // there.
    row->setContentsMargins(kQuotePadding, kQuotePadding, kQuotePadding + 3, kQuotePadding);
    row->setSpacing(5);
    // Captures the code by value, as the square calls this long after the constructor has
    // returned.
    const auto ground = [code = colorCode] { return darkenColor(paletteColorForCode(code), 0.3); };
    switch (m_square) {
    case Square::picture: m_picture = pictureSquare(replied.uri, this); break;
    case Square::video:
        m_picture = new GlyphSquare(voiceBubbleGlyphs ? AppIcon::material(0xE037) : AppIcon::mdi(u"play"_s), ground, this);
        break;
    case Square::voice:
        m_picture = new GlyphSquare(voiceBubbleGlyphs ? AppIcon::material(0xE3A1) : AppIcon::mdi(u"headphones"_s),
                                    ground, this);
        break;
    case Square::none: break;
    }
    // m_picture stays null for a text message, and heightForWidth() reads that null as "no
    // square".
    if (m_picture)
        row->addWidget(m_picture, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    AppTextOptions name;
    name.size = 16;
    name.bold = true;
    name.maxLines = 1;
    name.color = authorColor(replied.author.id);
    m_name = new AppText(replied.author.firstName, name, this);
    column->addWidget(m_name);
    AppTextOptions line;
    line.maxLines = 2;
    line.overflow = TextOverflow::ellipsis;
    m_preview = new AppText(previewLineOf(replied), line, this);
    column->addWidget(m_preview);
    // Takes up the spare height when the square is taller than the text, so the name and preview
    // stay at the top.
    column->addStretch(1);
    row->addLayout(column, 1);
    // The preview line's size and colour were left out of its options above; they are set here, by
    // the same path a theme change takes.
    restyle();
}

QString ReplyPreview::nameText() const
{
    return m_name->text();
}

QString ReplyPreview::previewText() const
{
    return m_preview->text();
}

double ReplyPreview::previewSize() const
{
    return m_replied.kind == ThreadMessageKind::text ? 14 : 18;
}

// Quoted text has a fixed grey for each mode, while a caption or the voice label uses the
// half-opaque text colour.
QColor ReplyPreview::previewColor() const
{
    if (m_replied.kind == ThreadMessageKind::text)
        return isDarkMode() ? QColor(0x9E, 0x9E, 0x9E) : QColor(0x42, 0x42, 0x42);
    return halfText();
}

void ReplyPreview::restyle()
{
    m_preview->setSize(previewSize());
    m_preview->setColor(previewColor());
}

int ReplyPreview::heightForWidth(int width) const
{
    // What is left for the text after the paddings, the bar and the square with its spacing of 5.
    // At a width of 300 that is 300 - 16 - 3 = 281 without a square and 281 - 65 = 216 with one.
    const int inner = width - 2 * kQuotePadding - 3 - (m_picture ? kSquare + 5 : 0);
    const int column = m_name->heightForWidth(inner) + 2 + m_preview->heightForWidth(inner);
    // The taller of square and text decides. With a text column of 42 the quote is 16 + 60 = 76
    // high beside a square, and 16 + 42 = 58 without one.
    return 2 * kQuotePadding + std::max(m_picture ? kSquare : 0, column);
}

// Measures at the current width, or at 300 while the width is still zero, since the height means
// nothing without a width.
QSize ReplyPreview::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 300;
    return QSize(width, heightForWidth(width));
}

void ReplyPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    painter.fillPath(roundedPath(box, CornerRadii::all(4)), m_quote);
    // The bar along the right edge, inside the rounded box.
    painter.setClipPath(roundedPath(box, CornerRadii::all(4)));
    painter.fillRect(QRectF(box.right() - 3, box.top(), 3, box.height()),
                     tintColor(paletteColorForCode(m_colorCode), 0.5));
}

void ReplyPreview::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left release inside the box counts, so dragging off the quote before letting go
    // cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // Without a list key nothing scrolls, but the release is still accepted and does not
        // travel on to the parent widget.
        if (m_listKey)
            m_listKey->scrollToMessage(m_replied.id);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

bool ReplyPreview::event(QEvent *event)
{
    if (isThemeChange(event))
        restyle();
    return QWidget::event(event);
}

// ---- the banner above the composer

ReplyEditBanner::ReplyEditBanner(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"replyEditBanner"_s);
    // Starts closed, in step with having no target; from here on the animation sets the height.
    setFixedHeight(0);
    m_grow = new QVariantAnimation(this);
    m_grow->setDuration(kDurationMs);
    connect(m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        setFixedHeight(value.toInt());
    });
}

// Takes the state as a whole: passing neither message closes the banner. An unchanged target
// returns early, leaving the content and a running animation alone.
void ReplyEditBanner::setTarget(const std::optional<ThreadMessage> &editing,
                                const std::optional<ThreadMessage> &replyingTo)
{
    std::optional<ThreadMessage> target = replyingTo ? replyingTo : editing;
    // With both messages given, the reply is the target and this is false, so the title speaks of
    // a reply.
    const bool editingNow = !replyingTo && editing;
    if (target == m_target && editingNow == m_editing)
        return;
    // Has to be read before m_target is overwritten, as the comparison below needs the old state.
    const bool had = m_target.has_value();
    m_target = std::move(target);
    m_editing = editingNow;
    m_square = m_target ? squareOf(m_target->kind) : ReplyPreview::Square::none;
    rebuild();
    // Going from one message to another swaps the content at the same height; only none to some,
    // or back, animates.
    if (had != m_target.has_value())
        animateTo(m_target ? kHeight : 0);
}

QString ReplyEditBanner::titleText() const
{
    if (!m_target)
        return {};
    return m_editing ? u"ویرایش یادداشت"_s : u"پاسخ به "_s + m_target->author.firstName;
}

QString ReplyEditBanner::previewText() const
{
    return m_target ? previewLineOf(*m_target) : QString();
}

void ReplyEditBanner::animateTo(int height)
{
    m_grow->stop();
    // Starts from the present height, so a banner reversed halfway, say at 40, turns back from 40
    // without a jump.
    m_grow->setStartValue(this->height());
    m_grow->setEndValue(height);
    m_grow->start();
}

void ReplyEditBanner::rebuild()
{
    // Deleting the content deletes its children too, the close button among them, so both pointers
    // are cleared. With no target the banner stays empty while it shrinks.
    delete m_content;
    m_content = nullptr;
    m_close = nullptr;
    if (!m_target)
        return;
    m_content = new QWidget(this);
    // Laid out at the full 80 whatever the banner's height is, so the content is cut off during
    // the animation, not squeezed.
    m_content->setGeometry(0, 0, width(), kHeight);
    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(15, 10, 15, 10);
    row->setSpacing(5);
    const auto black = [] { return QColor(Qt::black); };
    switch (m_square) {
    case ReplyPreview::Square::picture: row->addWidget(pictureSquare(m_target->uri, m_content)); break;
    case ReplyPreview::Square::video: row->addWidget(new GlyphSquare(AppIcon::mdi(u"play"_s), black, m_content)); break;
    case ReplyPreview::Square::voice:
        row->addWidget(new GlyphSquare(AppIcon::mdi(u"accountVoice"_s), black, m_content));
        break;
    case ReplyPreview::Square::none: break;
    }
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *title = new QHBoxLayout;
    title->setSpacing(6);
    title->addWidget(new IconView(AppIcon::mdi(m_editing ? u"pencil"_s : u"reply"_s), 20, PaletteSlot::accent, m_content));
    AppTextOptions titleOptions;
    titleOptions.color = PaletteSlot::accent;
    titleOptions.maxLines = 1;
    titleOptions.overflow = TextOverflow::ellipsis;
    titleOptions.size = 16;
    title->addWidget(new AppText(titleText(), titleOptions, m_content), 1);
    auto *close = new AppIconButton({.radius = 14, .background = QColor(Qt::transparent), .icon = AppIcon::mdi(u"close"_s),
                                     .iconSize = 20, .iconColor = PaletteSlot::accent},
                                    m_content);
    close->setAccessibleName(u"close"_s);
    // The banner only reports the tap: it stays open until setTarget() is called without a
    // message.
    connect(close, &TapArea::tapped, this, &ReplyEditBanner::cancelled);
    m_close = close;
    title->addWidget(close);
    column->addLayout(title);
    AppTextOptions line;
    line.maxLines = 2;
    line.overflow = TextOverflow::ellipsis;
    line.color = halfText();
    line.size = 15;
    column->addWidget(new AppText(previewText(), line, m_content));
    row->addLayout(column, 1);
    // A child added to a parent that is already visible stays hidden until it is shown.
    m_content->show();
}

bool ReplyEditBanner::event(QEvent *event)
{
    if (isThemeChange(event))
        rebuild();
    return QWidget::event(event);
}

void ReplyEditBanner::paintEvent(QPaintEvent *)
{
    if (height() <= 0)
        return;
    // Keeps the content's bottom on the banner's bottom edge: at a height of 20 it sits at -60 and
    // its lowest 20 pixels show. This also brings it to a changed width.
    if (m_content)
        m_content->setGeometry(0, height() - kHeight, width(), kHeight);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = AppPalette::panel();
    fill.setAlpha(200);
    // Leaves 5 free on each side and rounds only the top corners, so the lower edge stays
    // straight.
    painter.fillPath(roundedPath(QRectF(5, 0, width() - 10, height()), CornerRadii::top(15)), fill);
}

} // namespace dv
