#include "common/text/LinkifiedText.h"

#include "common/desktop/OpenUrl.h"
#include "common/text/AppFont.h"
#include "common/theme/ThemeChange.h"
#include "server/JsonFields.h"

#include <QtCore/QRegularExpression>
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

// A secure or plain web scheme, dotted host labels and an optional path. \w is ASCII
// here, so an address ends before the Persian letters that follow it.
const QRegularExpression &webAddress()
{
    static const QRegularExpression pattern(uR"(https?://([\w-]+\.)+[\w-]+(/[\w\-./?%&@$=~#+]*)?)"_s);
    return pattern;
}

const QColor kLinkBlue(0x21, 0x96, 0xF3);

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

QStringList findWebLinks(const QString &text)
{
    QStringList links;
    for (auto it = webAddress().globalMatch(text); it.hasNext();)
        links.append(it.next().captured(0));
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
    , m_links(findWebLinks(m_text))
    , m_document(std::make_unique<QTextDocument>())
{
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

LinkifiedText::~LinkifiedText() = default;

void LinkifiedText::layOut(int width) const
{
    width = std::max(1, width);
    if (width == m_laidWidth)
        return;
    m_laidWidth = width;
    QTextDocument &document = *m_document;
    document.clear();
    document.setDocumentMargin(0);
    document.setDefaultFont(appFont(m_size, m_options.bold));
    QTextOption option(m_options.align);
    option.setTextDirection(layoutDirection());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    document.setTextWidth(width);

    // Runs are inserted as text with their formats: nothing is ever parsed as markup.
    QTextCursor cursor(&document);
    QTextBlockFormat block;
    block.setAlignment(m_options.align);
    if (m_options.lineHeight)
        block.setLineHeight(*m_options.lineHeight * 100, QTextBlockFormat::ProportionalHeight);
    cursor.setBlockFormat(block);
    QTextCharFormat plain;
    plain.setFont(appFont(m_size, m_options.bold));
    plain.setForeground(m_color.resolve());
    QTextCharFormat link = plain;
    link.setFont(appFont(m_size, m_options.bold, u"lato"_s));
    link.setForeground(kLinkBlue);
    link.setAnchor(true);
    int from = 0;
    for (auto it = webAddress().globalMatch(m_text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        cursor.insertText(m_text.mid(from, match.capturedStart() - from), plain);
        link.setAnchorHref(match.captured(0));
        cursor.insertText(match.captured(0), link);
        from = match.capturedEnd();
    }
    cursor.insertText(m_text.mid(from), plain);

    document.documentLayout(); // lays the blocks out
    m_elided = false;
    if (linesOf(document) <= m_maxLines)
        return;
    m_elided = true;
    int end = endOfLine(document, m_maxLines - 1);
    // The ellipsis takes a place of its own: step back until it fits on the last line.
    while (end > 0) {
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

int LinkifiedText::lineCount() const
{
    layOut(width() - inset().left() - inset().right());
    return linesOf(*m_document);
}

int LinkifiedText::heightForWidth(int width) const
{
    const QMargins margins = inset();
    layOut(width - margins.left() - margins.right());
    return int(std::ceil(m_document->size().height())) + margins.top() + margins.bottom();
}

QSize LinkifiedText::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 300;
    return QSize(width, heightForWidth(width));
}

QSize LinkifiedText::minimumSizeHint() const { return QSize(0, heightForWidth(std::max(1, width()))); }

QString LinkifiedText::linkAt(const QPoint &point) const
{
    layOut(width() - inset().left() - inset().right());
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
    if (m_pressed.isEmpty())
        QWidget::mousePressEvent(event);
}

void LinkifiedText::mouseReleaseEvent(QMouseEvent *event)
{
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
        m_laidWidth = -1;
        update();
    }
    QWidget::changeEvent(event);
}

bool LinkifiedText::event(QEvent *event)
{
    if (isThemeChange(event)) {
        m_laidWidth = -1;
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
