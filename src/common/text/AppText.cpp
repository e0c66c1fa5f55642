/*
 * Draws one plain text in a widget and measures it for Qt's layouts from the same laid-out lines.
 * Measuring, line counting and painting go through layoutAt, which answers from m_cache or has
 * layOut break, place and if needed elide the lines. In shrinking mode shownSize first searches
 * for a font size that fits the padded box, while the size hints keep to the size in the options.
 * Whatever changes the layout without being part of a cache entry's key must clear m_cache.
 */
#include "AppText.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QStyle>

#include <cmath>
#include <memory>

namespace dv {

namespace {
// The search for a fitting size ends here: a text too large even at this size is still drawn at
// it.
constexpr double kSmallestFitSize = 5;
}

// The result of one layout. Copies share the QTextLayout, so taking one out of the cache is cheap
// and it stays usable after its entry is dropped.
struct AppText::Laid {
    std::shared_ptr<QTextLayout> layout;
    QString shown;        // the text laid out, elided when cut
    int lines = 0;
    double lineBox = 0;   // height of one line box
    double height = 0;
    double widest = 0;
    bool truncated = false; // more lines were needed than allowed
    bool elided = false;
};

// One kept layout with the values it is looked up by. The line limit, overflow, alignment and line
// height are not among them, because they do not change after construction; a setter for one of
// them would have to clear the cache.
struct AppText::Cached {
    double size = 0;
    double width = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool fit = false;
    QFont font;
    Laid laid;
};

AppText::AppText(const QString &text, AppTextOptions options, QWidget *parent)
    : QWidget(parent), m_text(text), m_options(std::move(options))
{
    if (!m_options.key.isEmpty())
        setObjectName(m_options.key);
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

AppText::~AppText() = default;

void AppText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The text is not part of a cache entry's key, so old entries would otherwise be returned for
    // the new text.
    m_cache.clear();
    updateGeometry();
    update();
}

void AppText::setColor(const ThemeColor &color)
{
    // The colour is applied by the painter and not stored in the layout, so a repaint is enough:
    // neither the cache nor the geometry is touched.
    m_options.color = color;
    update();
}

void AppText::setSize(double size)
{
    m_options.size = size;
    updateGeometry();
    update();
}

QColor AppText::color() const
{
    return m_options.color.value_or(ThemeColor(PaletteSlot::text)).resolve();
}

void AppText::setShrinkToFit(bool on)
{
    m_fit = on;
    updateGeometry();
    update();
}

QFont AppText::fontAt(double size) const
{
    QFont font = appFont(size, m_options.bold, m_options.fontFamily);
    if (m_options.letterSpacing)
        font.setLetterSpacing(QFont::AbsoluteSpacing, *m_options.letterSpacing);
    return font;
}

AppText::Laid AppText::layoutAt(double size, double width) const
{
    // A row measures its texts several times at a few widths (its hint, its room, its
    // paint): the last layouts are kept until the text or its look changes.
    const QFont font = fontAt(size);
    const Qt::LayoutDirection direction = layoutDirection();
    for (const Cached &cached : m_cache) {
        if (cached.size == size && cached.width == width && cached.direction == direction && cached.fit == m_fit
            && cached.font == font)
            return cached.laid;
    }
    const Laid laid = layOut(font, size, width);
    // At most three layouts are kept, and the one added first goes first, even if it was used a
    // moment ago.
    if (m_cache.size() >= 3)
        m_cache.erase(m_cache.begin());
    m_cache.push_back({size, width, direction, m_fit, font, laid});
    return laid;
}

AppText::Laid AppText::layOut(const QFont &font, double size, double width) const
{
    Laid laid;
    const QFontMetricsF metrics(font);
    const int maxLines = m_options.maxLines.value_or(0);
    const bool ellipsis = m_options.overflow == TextOverflow::ellipsis;
    // A set line height is multiplied by the font size: 1.5 at size 18 gives boxes of 27 pixels.
    // Otherwise the font's own height is used.
    laid.lineBox = m_options.lineHeight ? *m_options.lineHeight * size : metrics.height();

    QTextOption option;
    option.setTextDirection(layoutDirection());
    const auto align = m_options.align.value_or(Qt::AlignLeading) & Qt::AlignHorizontal_Mask;
    // The start edge has to become a real side before it reaches the layout: visualAlignment turns
    // leading into right when the widget runs right to left.
    option.setAlignment(QStyle::visualAlignment(layoutDirection(), align));
    // A shrinking text keeps words whole, so a long word makes it shrink instead of break.
    option.setWrapMode(m_fit ? QTextOption::WordWrap
                             : (maxLines == 1 && ellipsis ? QTextOption::NoWrap
                                                          : QTextOption::WrapAtWordBoundaryOrAnywhere));

    // Lays a text out from scratch and returns the layout, the number of lines within the limit,
    // the widest of them and whether text was left over. It runs a second time when the text has
    // to be elided.
    const auto run = [&](const QString &shown) {
        // The layout breaks lines only at the line separator, never at a newline.
        auto layout = std::make_shared<QTextLayout>(QString(shown).replace(u'\n', QChar::LineSeparator), font);
        layout->setTextOption(option);
        // Keeps the shaped text after endLayout, so drawing the same cached layout again need not
        // shape it anew.
        layout->setCacheEnabled(true);
        layout->beginLayout();
        int count = 0;
        double widest = 0;
        bool more = false;
        while (true) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            if (maxLines > 0 && count == maxLines) {
                // Getting one more valid line after the limit proves that text is left. That line
                // stays in the layout, far below the others, so the layout's own line count can be
                // one higher than count.
                more = true;
                // Drop the line we could not show.
                line.setLineWidth(width);
                line.setPosition(QPointF(0, 1e7));
                break;
            }
            line.setLineWidth(width);
            const double natural = line.height();
            // Centres the line's natural height in its box: with boxes of 36 and a natural height
            // of 30, the second line starts at 36 + 3 = 39.
            line.setPosition(QPointF(0, count * laid.lineBox + (laid.lineBox - natural) / 2));
            widest = std::max(widest, line.naturalTextWidth());
            ++count;
        }
        layout->endLayout();
        return std::tuple{layout, count, widest, more};
    };

    auto [layout, count, widest, more] = run(m_text);
    laid.shown = m_text;
    if (more && ellipsis && count > 0) {
        // Cut the text after the last shown line's start and elide what remains into that line.
        const QTextLine last = layout->lineAt(count - 1);
        const QString head = m_text.left(last.textStart());
        // The positions fit m_text because each newline was replaced by exactly one character.
        // Simplifying turns the remaining newlines into blanks, which would otherwise break the
        // elided line again.
        const QString rest = m_text.mid(last.textStart()).simplified();
        const QString cut = metrics.elidedText(rest, Qt::ElideRight, width);
        laid.shown = head + cut;
        std::tie(layout, count, widest, more) = run(laid.shown);
        // The second run fits and reports nothing left over, so the flag is set again: the text as
        // a whole was still cut.
        more = true;
        laid.elided = true;
    } else if (ellipsis && maxLines == 1 && widest > width + 0.5) {
        // Without wrapping, a single long line never asks for a second one, so it is recognised by
        // its width. The half pixel absorbs rounding in the measured widths.
        laid.shown = metrics.elidedText(m_text, Qt::ElideRight, width);
        std::tie(layout, count, widest, more) = run(laid.shown);
        laid.elided = true;
        more = true;
    }
    laid.layout = layout;
    laid.lines = std::max(count, 1);
    laid.widest = widest;
    laid.truncated = more;
    laid.height = laid.lines * laid.lineBox;
    return laid;
}

// Tries the size from the options and then one less each time, and returns the first that fits in
// lines, height and width. From 18 it tries 18, 17 and so on down to 6 in the loop, then 5 after
// it. The width check catches a long word, which does not break in this mode. The layout of a size
// that fits is then already cached for the painting.
double AppText::fittingSize(const QSizeF &box) const
{
    double size = m_options.size;
    while (size - 1 >= kSmallestFitSize) {
        const Laid laid = layoutAt(size, box.width());
        if (!laid.truncated && laid.height <= box.height() + 0.5 && laid.widest <= box.width() + 0.5)
            return size;
        size -= 1;
    }
    const Laid laid = layoutAt(size, box.width());
    if (!laid.truncated && laid.height <= box.height() + 0.5 && laid.widest <= box.width() + 0.5)
        return size;
    return kSmallestFitSize;
}

QRectF AppText::contentRect() const
{
    return QRectF(rect()).marginsRemoved(QMarginsF(padding()));
}

double AppText::shownSize() const
{
    return m_fit ? fittingSize(contentRect().size()) : m_options.size;
}

int AppText::lineCount() const
{
    return layoutAt(shownSize(), std::max(1.0, contentRect().width())).lines;
}

bool AppText::isElided() const
{
    return layoutAt(shownSize(), std::max(1.0, contentRect().width())).elided;
}

QSize AppText::sizeHint() const
{
    const QFontMetricsF metrics(fontAt(m_options.size));
    double natural = 0;
    for (const auto &part : m_text.split(u'\n'))
        natural = std::max(natural, metrics.horizontalAdvance(part));
    const auto pad = padding();
    // Rounding up and adding one pixel keeps the longest line from wrapping at its own hint: a
    // line of 103.2 with 4 pixels of padding on both sides gives 104 + 1 + 8 = 113.
    const int width = static_cast<int>(std::ceil(natural)) + 1 + pad.left() + pad.right();
    return QSize(width, heightForWidth(width));
}

QSize AppText::minimumSizeHint() const
{
    const auto pad = padding();
    if (m_fit)
        return QSize(pad.left() + pad.right() + 8, pad.top() + pad.bottom() + 8);
    const QSize hint = sizeHint();
    const bool oneLine = m_options.maxLines == 1;
    const int width = oneLine && m_options.overflow == TextOverflow::ellipsis
        ? std::min(hint.width(), 40 + pad.left() + pad.right())
        : std::min(hint.width(), 60 + pad.left() + pad.right());
    // The height is taken at the full hint width, not at the narrow minimum, where the wrapped
    // text would demand a much taller widget.
    return QSize(width, heightForWidth(hint.width()));
}

bool AppText::hasHeightForWidth() const
{
    // A shrinking text adapts to the height it is given, so it must not ask for one that follows
    // from its width.
    return !m_fit;
}

int AppText::heightForWidth(int width) const
{
    const auto pad = padding();
    const double inner = std::max(1, width - pad.left() - pad.right());
    const Laid laid = layoutAt(m_options.size, inner);
    return static_cast<int>(std::ceil(laid.height)) + pad.top() + pad.bottom();
}

void AppText::paintEvent(QPaintEvent *)
{
    const QRectF box = contentRect();
    if (box.width() <= 0)
        return;
    const double size = shownSize();
    const Laid laid = layoutAt(size, box.width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color());
    // An unset overflow also differs from visible, so such a text is clipped too. The clip is the
    // whole widget, padding included.
    if (m_options.overflow != TextOverflow::visible)
        painter.setClipRect(rect());
    // An alignment that names only a horizontal side leaves zero here, which is neither top nor
    // bottom and is therefore centred: a text of 24 in a box of 40 starts 8 pixels down.
    const auto vertical = m_options.align.value_or(Qt::AlignVCenter) & Qt::AlignVertical_Mask;
    double top = box.top();
    if (vertical == Qt::AlignBottom)
        top = box.bottom() - laid.height;
    else if (vertical != Qt::AlignTop)
        top = box.top() + (box.height() - laid.height) / 2;
    // A text taller than its box starts at the top, as a clipped text does.
    if (laid.height > box.height())
        top = box.top();
    const int shown = laid.layout->lineCount();
    for (int i = 0; i < shown; ++i) {
        const QTextLine line = laid.layout->lineAt(i);
        // Passes over the surplus line that layOut parked at 1e7 when the line limit was reached.
        if (line.y() > 1e6)
            continue;
        line.draw(&painter, QPointF(box.left(), top));
    }
}

void AppText::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange) {
        m_cache.clear();
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

// The colour argument replaces the one in the options even when it is empty, which then means the
// palette's text colour. Padding and key from the options are dropped, and the vertical alignment
// is always the centre.
AppText *centeredAppText(std::optional<ThemeColor> color, const QString &text, AppTextOptions options, QWidget *parent)
{
    options.color = color;
    options.padding.reset();
    options.key.clear();
    const auto horizontal = options.align.value_or(Qt::AlignHCenter) & Qt::AlignHorizontal_Mask;
    options.align = horizontal | Qt::AlignVCenter;
    return new AppText(text, std::move(options), parent);
}

AppText *ellipsisText(const ThemeColor &color, const QString &text, double size, QWidget *parent)
{
    AppTextOptions options;
    options.color = color;
    options.size = size;
    options.maxLines = 1;
    options.overflow = TextOverflow::ellipsis;
    auto *label = new AppText(text, std::move(options), parent);
    // The layout may now give the label any width regardless of its hint, and the text is elided
    // to it. This has to follow the constructor, which sets a policy of its own.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

AppText *fitText(const ThemeColor &color, std::optional<int> maxLines, const QString &text, double size,
                 QWidget *parent)
{
    AppTextOptions options;
    options.color = color;
    options.size = size;
    options.maxLines = maxLines;
    auto *label = new AppText(text, std::move(options), parent);
    // With no line limit only the box decides: the text may wrap freely and shrinks once its lines
    // are too high or a word is too wide.
    label->setShrinkToFit(true);
    return label;
}

AppText *centeredFitText(const ThemeColor &color, const QString &text, double size, std::optional<int> maxLines,
                         QWidget *parent)
{
    AppTextOptions options;
    options.color = color;
    options.size = size;
    options.maxLines = maxLines;
    options.align = Qt::AlignCenter;
    auto *label = new AppText(text, std::move(options), parent);
    label->setShrinkToFit(true);
    return label;
}

} // namespace dv
