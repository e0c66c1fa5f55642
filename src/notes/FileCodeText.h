#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QTextLayout>

#include <array>
#include <memory>

class QPainter;
class QWidget;

namespace dv {

class LocalStore;

// One piece of a note's or task's text: a file code ("#" and digits) or plain text.
struct FileCodeRun {
    QString text;
    bool link = false;
    bool operator==(const FileCodeRun &) const = default;
};

// The text, its Persian and Arabic digits turned into ASCII ones, cut into runs: a "#"
// directly followed by digits is a link up to its last digit; everything else is plain.
QList<FileCodeRun> linkifyFileCodes(const QString &text);

// Pushes the details of the file whose automatic code the link names ("#1234"), when the
// current user may see it; a code that names no such file does nothing. True when opened.
bool openFileCodeLink(QWidget *context, LocalStore &hub, const QString &linkText);

// A paragraph of a card drawn by hand: right to left, wrapped at the width it is laid
// out for, line breaks kept, file codes in the link colour. The layouts of the last two
// widths are kept, so a card's height and its painting share one layout, and a page that
// goes from grid to list and back lays nothing out again.
class CardParagraph {
public:
    CardParagraph() = default;
    CardParagraph(const QList<FileCodeRun> &runs, const QFont &font);

    bool isEmpty() const { return m_text.isEmpty(); }
    // The height at the width; lays the paragraph out when the width is new.
    double heightAt(double width);
    // Draws it laid out at the width, its top-left corner at the point.
    void draw(QPainter &painter, const QPointF &topLeft, double width, const QColor &color, const QColor &linkColor);
    // The link text under a point relative to the paragraph's top-left corner, or "".
    QString linkAt(const QPointF &point, double width);
    QString text() const { return m_text; }

private:
    struct Link {
        int start = 0;
        int length = 0;
        QString text;
    };
    void layOut(double width);

    QString m_text;
    QFont m_font;
    QList<Link> m_links;
    struct Laid {
        double width = -1;
        std::shared_ptr<QTextLayout> layout;
        double height = 0;
    };
    // The latest width first.
    std::array<Laid, 2> m_laid;
};

} // namespace dv
