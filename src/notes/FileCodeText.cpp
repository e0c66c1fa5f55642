/*
 * Finds file codes such as "#12" in a text, draws them as links within a right-to-left paragraph
 * and opens the file behind one. linkifyFileCodes() cuts the text into plain and link runs, from
 * which CardParagraph builds one string and remembers where each link lies. Measuring, drawing and
 * hit testing go through layOut(), so they agree on the line breaks for a width. The link text
 * that linkAt() returns has the form openFileCodeLink() takes.
 */
#include "notes/FileCodeText.h"

#include "common/routing/RouteArguments.h"
#include "common/routing/RouteHelpers.h"
#include "repositories/FileLocalSource.h"
#include "server/JsonFields.h"
#include "shell/TaskbarActions.h"

#include <QtGui/QPainter>
#include <QtGui/QTextLine>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A text layout keeps no line feeds: each break of the stored text (CRLF or LF) becomes
// one line separator.
QString asLayoutText(const QString &text)
{
    // CRLF has to be replaced first; otherwise its two characters would become two separators, an
    // extra empty line.
    QString out = text;
    out.replace(u"\r\n"_s, QString(QChar::LineSeparator));
    out.replace(u'\n', QChar::LineSeparator);
    out.replace(u'\r', QChar::LineSeparator);
    return out;
}

} // namespace

QList<FileCodeRun> linkifyFileCodes(const QString &text)
{
    // Runs are cut from the normalised text, so a link's text can differ in its digits from the
    // stored one. For "see #12, # 5" the runs are "see ", the link "#12" and ", # 5", whose two
    // plain pieces addPlain joins.
    const QString shown = normaliseDigits(text);
    QList<FileCodeRun> runs;
    const auto addPlain = [&](QStringView piece) {
        if (!runs.isEmpty() && !runs.back().link)
            runs.back().text += piece;
        else
            runs.append({piece.toString(), false});
    };
    qsizetype i = 0;
    const qsizetype n = shown.size();
    while (i < n) {
        if (shown.at(i) == u'#' && i + 1 < n && isAsciiDigit(shown.at(i + 1))) {
            qsizetype end = i + 1;
            while (end < n && isAsciiDigit(shown.at(end)))
                ++end;
            runs.append({shown.mid(i, end - i), true});
            i = end;
            continue;
        }
        // A "#" that no digit follows stays in the plain run it starts.
        qsizetype end = i + 1;
        // The search starts one past i, so a lone "#" is consumed and the outer loop moves on.
        while (end < n && shown.at(end) != u'#')
            ++end;
        addPlain(QStringView(shown).mid(i, end - i));
        i = end;
    }
    return runs;
}

bool openFileCodeLink(QWidget *context, LocalStore &hub, const QString &linkText)
{
    QString code = linkText;
    code.remove(u'#');
    std::optional<File> file;
    try {
        file = FileLocalSource(hub).findFileByCodeText(code);
    } catch (const std::exception &) {
        // Signed out meanwhile: there is no file to open.
        return false;
    }
    if (!file)
        return false;
    pushRoute(context, u"file_details"_s, paramsArguments(fileDetailsArguments(file->id)));
    return true;
}

CardParagraph::CardParagraph(const QList<FileCodeRun> &runs, const QFont &font) : m_font(font)
{
    // Link positions are counted in m_text after line breaks are converted, since CRLF shrinks to
    // one character. In "see #12" the link has start 4 and length 3.
    for (const FileCodeRun &run : runs) {
        const QString piece = asLayoutText(run.text);
        if (run.link)
            m_links.append({int(m_text.size()), int(piece.size()), run.text});
        m_text += piece;
    }
}

void CardParagraph::layOut(double width)
{
    if (m_laid[0].layout && std::abs(width - m_laid[0].width) < 0.5)
        return;
    // The page switches between two widths, the grid's and the list's: the other one's
    // layout is kept too.
    std::swap(m_laid[0], m_laid[1]);
    // After the swap the first slot holds the other width. If that fits too, nothing is built; if
    // not, it is overwritten while the width used last stays in the second slot. Widths 300, 600,
    // 300 thus build two layouts.
    if (m_laid[0].layout && std::abs(width - m_laid[0].width) < 0.5)
        return;
    Laid &laid = m_laid[0];
    laid.width = width;
    laid.layout = std::make_shared<QTextLayout>(m_text, m_font);
    // AlignAbsolute keeps right meaning right; in a right-to-left text Qt would otherwise mirror
    // it to the left.
    QTextOption option(Qt::AlignRight | Qt::AlignAbsolute);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    laid.layout->setTextOption(option);
    // Keeps the layout's data after endLayout(), which speeds up drawing it repeatedly.
    laid.layout->setCacheEnabled(true);
    laid.layout->beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = laid.layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    laid.layout->endLayout();
    // Empty text is given height 0 outright, as its layout can still hold one empty line. Other
    // heights round up to a whole number, so 40.2 becomes 41.
    laid.height = m_text.isEmpty() ? 0 : std::ceil(y);
}

double CardParagraph::heightAt(double width)
{
    layOut(width);
    return m_laid[0].height;
}

void CardParagraph::draw(QPainter &painter, const QPointF &topLeft, double width, const QColor &color,
                         const QColor &linkColor)
{
    if (m_text.isEmpty())
        return;
    layOut(width);
    // Link colours are laid over the text only while drawing, so a change of colour needs no new
    // layout.
    QList<QTextLayout::FormatRange> formats;
    for (const Link &link : m_links) {
        QTextLayout::FormatRange range;
        range.start = link.start;
        range.length = link.length;
        range.format.setForeground(linkColor);
        formats.append(range);
    }
    painter.setPen(color);
    m_laid[0].layout->draw(&painter, topLeft, formats);
}

// The point is relative to the paragraph's top left, as the lines are placed from (0, 0), and the
// width should be the one drawn with, or the lines break elsewhere.
QString CardParagraph::linkAt(const QPointF &point, double width)
{
    if (m_links.isEmpty())
        return QString();
    layOut(width);
    const QTextLayout &layout = *m_laid[0].layout;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // Only the part of the line that text fills counts; beside it, xToCursor() would still
        // give a position and could report a link.
        if (!line.naturalTextRect().contains(point))
            continue;
        // Asks for the character under the point, not the nearest gap between two. A link with
        // start 4 and length 3 is hit at 4, 5 and 6, not at 7.
        const int at = line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
        for (const Link &link : m_links) {
            if (at >= link.start && at < link.start + link.length)
                return link.text;
        }
    }
    return QString();
}

} // namespace dv
