/*
 * Shows a text whose web addresses, telephone numbers and e-mail addresses can be clicked, cut
 * with an ellipsis after a given number of lines. findLinks locates the links, buildDocument puts
 * them as anchors into a QTextDocument, and layOut wraps and cuts that document for one width. The
 * document is shared by measuring, painting and hit testing, which may want different widths, so
 * whoever reads it calls layOut with its own width first. forgetLayout drops everything derived
 * from the look of the text.
 */
#include "common/text/LinkifiedText.h"

#include "common/desktop/OpenUrl.h"
#include "common/text/AppFont.h"
#include "common/theme/ThemeChange.h"
#include "server/JsonFields.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// A web address (a secure or plain scheme, dotted host labels, an optional path), a
// telephone number (a plus or a zero, then digits and hyphens ending in a digit) or an
// e-mail address. \w and \d are ASCII here, so a match ends before Persian letters.
const QRegularExpression &linkPattern()
{
    static const QRegularExpression pattern(
        uR"((https?://([\w-]+\.)+[\w-]+(/[\w\-./?%&@$=~#+]*)?|[+0]\d+[\d-]+\d|[^@\s]+@([^@\s]+\.)+[^@\W]+))"_s);
    return pattern;
}

const QColor kLinkBlue(0x21, 0x96, 0xF3);

// Adds up the wrapped lines of all paragraphs. The document must have been laid out before, since
// the counts come from the layouts of its blocks.
int linesOf(const QTextDocument &document)
{
    int lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines += block.layout() ? block.layout()->lineCount() : 0;
    return lines;
}

// The document position where the line of that index ends, or -1 when there are fewer.
int endOfLine(const QTextDocument &document, int index)
{
    int seen = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextLayout *layout = block.layout();
        const int count = layout ? layout->lineCount() : 0;
        if (index < seen + count) {
            const QTextLine line = layout->lineAt(index - seen);
            return block.position() + line.textStart() + line.textLength();
        }
        seen += count;
    }
    return -1;
}

} // namespace

// Turns a matched text into the address to open, or an empty string when it should stay plain
// text. The order matters: web addresses and numbers are settled first, and only what is left is
// treated as an e-mail address.
QString linkTargetOf(const QString &match)
{
    static const QRegularExpression web(uR"(^https?://)"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression phone(uR"(^[+0]\d+[\d-]+\d$)"_s);
    if (web.match(match).hasMatch()) {
        const QUrl url(match, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty() ? match : QString();
    }
    if (phone.match(match).hasMatch()) {
        // Keeps a leading plus and the digits and drops the hyphens: "0912-345" becomes
        // "tel:0912345".
        QString digits = match.startsWith(u'+') ? u"+"_s : QString();
        for (const QChar c : match)
            if (c.isDigit())
                digits.append(c);
        return u"tel:"_s + digits;
    }
    const qsizetype at = match.indexOf(u'@');
    if (at <= 0)
        return {};
    const QStringView local = QStringView(match).left(at);
    // A colon or slash before the at sign means the match is no simple mailbox name, so it gets no
    // link.
    if (local.contains(u':') || local.contains(u'/'))
        return {};
    return u"mailto:"_s + match;
}

// Returns the links in text order and without overlaps, which buildDocument relies on when it
// fills the gaps between them. A match without a target is left out and so appears as plain text.
std::vector<TextLink> findLinks(const QString &text)
{
    std::vector<TextLink> links;
    for (auto it = linkPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QString target = linkTargetOf(match.captured(0));
        if (!target.isEmpty())
            links.push_back({match.capturedStart(), match.captured(0), std::move(target)});
    }
    return links;
}

LinkifiedText::LinkifiedText(ThemeColor color, int maxLines, const QString &text, double size,
                             LinkifiedTextOptions options, QWidget *parent)
    : QWidget(parent)
    , m_color(std::move(color))
    , m_maxLines(std::max(1, maxLines))
    , m_text(normaliseDigits(text))
    , m_size(size)
    , m_options(options)
    , m_document(std::make_unique<QTextDocument>())
{
    // Taken from the whole normalised text, so links that the ellipsis later hides are listed as
    // well.
    for (const TextLink &link : findLinks(m_text)) {
        m_links.append(link.text);
        m_targets.append(link.target);
    }
    // Move events are needed without a pressed button too, to change the cursor over a link.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

LinkifiedText::~LinkifiedText() = default;

void LinkifiedText::buildDocument() const
{
    QTextDocument &document = *m_document;
    document.clear();
    document.setDocumentMargin(0);
    document.setDefaultFont(appFont(m_size, m_options.bold));
    QTextOption option(m_options.align);
    option.setTextDirection(layoutDirection());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);

    // Runs are inserted as text with their formats: nothing is ever parsed as markup.
    QTextCursor cursor(&document);
    QTextBlockFormat block;
    block.setAlignment(m_options.align);
    // Qt takes a proportional height in percent, so a factor of 1.5 becomes 150.
    if (m_options.lineHeight)
        block.setLineHeight(*m_options.lineHeight * 100, QTextBlockFormat::ProportionalHeight);
    cursor.setBlockFormat(block);
    QTextCharFormat plain;
    plain.setFont(appFont(m_size, m_options.bold));
    // Colours become part of the document's formats here, which is why a theme change has to
    // rebuild it and not just repaint.
    plain.setForeground(m_color.resolve());
    QTextCharFormat link = plain;
    link.setFont(appFont(m_size, m_options.bold, u"lato"_s));
    link.setForeground(kLinkBlue);
    link.setAnchor(true);
    qsizetype from = 0;
    for (const TextLink &found : findLinks(m_text)) {
        cursor.insertText(m_text.mid(from, found.start - from), plain);
        link.setAnchorHref(found.target);
        cursor.insertText(found.text, link);
        // Plain text resumes right after the link: in "call 0912 now" the link starts at 5 and has
        // 4 characters, so the next run starts at 9.
        from = found.start + found.text.size();
    }
    cursor.insertText(m_text.mid(from), plain);
    m_whole = true;
}

void LinkifiedText::layOut(int width) const
{
    width = std::max(1, width);
    if (width == m_laidWidth)
        return;
    m_laidWidth = width;
    // The runs are built once; a new width only wraps them again. A cut text is whole
    // again before another width cuts it.
    if (!m_whole)
        buildDocument();
    QTextDocument &document = *m_document;
    document.setTextWidth(width);

    document.documentLayout(); // lays the blocks out
    m_elided = false;
    if (linesOf(document) <= m_maxLines)
        return;
    m_elided = true;
    // Cutting deletes text from the document, so the next different width has to build it again
    // from m_text.
    m_whole = false;
    const QTextCharFormat plain = [&] {
        QTextCharFormat format;
        format.setFont(appFont(m_size, m_options.bold));
        format.setForeground(m_color.resolve());
        return format;
    }();
    // More lines than allowed exist at this point, so the last allowed line is found.
    int end = endOfLine(document, m_maxLines - 1);
    // The ellipsis takes a place of its own: step back until it fits on the last line.
    while (end > 0) {
        // Each round removes everything from end on and appends the ellipsis. If that still wraps
        // onto a surplus line, the ellipsis is taken out and end moves back one character, so with
        // a line ending at 40 the cut is tried at 40, 39, 38 and so on. A link that is cut keeps
        // its full target on the characters that remain.
        QTextCursor cut(&document);
        cut.setPosition(end);
        cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
        cut.insertText(u"…"_s, plain);
        if (linesOf(document) <= m_maxLines)
            break;
        cut.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
        --end;
    }
}

// The kept heights and the natural width are looked up without regard to font, colour or
// direction, so a change of look has to clear them together with the layout. The width of -1
// matches no request, as layOut raises widths to at least 1.
void LinkifiedText::forgetLayout()
{
    m_laidWidth = -1;
    m_whole = false;
    m_natural.reset();
    m_heights.clear();
}

int LinkifiedText::naturalWidth() const
{
    // Asked for by every measure of a bubble: kept, as it changes only with the text's look.
    if (!m_natural) {
        // Over a million pixels wide, so that in practice only the text's own line breaks end a
        // line. The document stays at this width until the next caller lays it out for its own.
        layOut(1 << 20);
        m_natural = int(std::ceil(m_document->idealWidth())) + inset().left() + inset().right();
    }
    return *m_natural;
}

int LinkifiedText::lineCount() const
{
    layOut(width() - inset().left() - inset().right());
    return linesOf(*m_document);
}

bool LinkifiedText::isElided() const
{
    layOut(width() - inset().left() - inset().right());
    return m_elided;
}

int LinkifiedText::heightForWidth(int width) const
{
    // A bubble measures its text at its room and at its natural width, in turn: the
    // heights of the last few widths are kept, so that the text is not wrapped again.
    for (const auto &[at, height] : m_heights)
        if (at == width)
            return height;
    const QMargins margins = inset();
    layOut(width - margins.left() - margins.right());
    const int height = int(std::ceil(m_document->size().height())) + margins.top() + margins.bottom();
    // Four widths are kept and the one added first is dropped. A height found above returns
    // without touching the document, which may therefore still be wrapped for another width.
    if (m_heights.size() >= 4)
        m_heights.erase(m_heights.begin());
    m_heights.emplace_back(width, height);
    return height;
}

QSize LinkifiedText::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 300;
    return QSize(width, heightForWidth(width));
}

// Lets the widget become as narrow as its layout wants, while asking for the height the text needs
// at the present width.
QSize LinkifiedText::minimumSizeHint() const { return QSize(0, heightForWidth(std::max(1, width()))); }

QString LinkifiedText::linkAt(const QPoint &point) const
{
    layOut(width() - inset().left() - inset().right());
    // The document knows nothing of the inset, so it is subtracted here just as paintEvent shifts
    // the painter by it.
    const QPointF inside = point - QPointF(inset().left(), inset().top());
    return m_document->documentLayout()->anchorAt(inside);
}

void LinkifiedText::paintEvent(QPaintEvent *)
{
    layOut(width() - inset().left() - inset().right());
    QPainter painter(this);
    painter.translate(inset().left(), inset().top());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, m_color.resolve());
    m_document->documentLayout()->draw(&painter, context);
}

void LinkifiedText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int wanted = heightForWidth(width());
    // Holds the widget at the height of its wrapped text. Setting it only on a difference avoids
    // needless layout passes from within a resize.
    if (minimumHeight() != wanted)
        setMinimumHeight(wanted);
}

void LinkifiedText::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(linkAt(event->position().toPoint()).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    QWidget::mouseMoveEvent(event);
}

void LinkifiedText::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton ? linkAt(event->position().toPoint()) : QString();
    // A press on a link is kept here, so that the release arrives here too. Other presses go to
    // the base class, which lets the parent have them.
    if (m_pressed.isEmpty())
        QWidget::mousePressEvent(event);
}

void LinkifiedText::mouseReleaseEvent(QMouseEvent *event)
{
    // The remembered link is cleared on every release, and it opens only if the button comes up
    // over the same target, so dragging off a link cancels the click.
    const QString pressed = std::exchange(m_pressed, QString());
    if (!pressed.isEmpty() && linkAt(event->position().toPoint()) == pressed) {
        openUrl(pressed);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void LinkifiedText::changeEvent(QEvent *event)
{
    // A new direction or font lays the text out again; colours are read at layout.
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange) {
        forgetLayout();
        update();
    }
    QWidget::changeEvent(event);
}

bool LinkifiedText::event(QEvent *event)
{
    if (isThemeChange(event)) {
        // The colours are fixed in the document's formats, so it must be built again before the
        // repaint. The event still goes on to the base class.
        forgetLayout();
        update();
    }
    return QWidget::event(event);
}

LinkifiedText *buildLinkifiedText(ThemeColor color, int maxLines, const QString &text, double size,
                                  LinkifiedTextOptions options, QWidget *parent)
{
    return new LinkifiedText(std::move(color), maxLines, text, size, options, parent);
}

} // namespace dv
