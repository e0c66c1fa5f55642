#pragma once

#include "common/theme/ThemeColor.h"

#include <QtCore/QMargins>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTextDocument;

namespace dv {

struct LinkifiedTextOptions {
    std::optional<double> lineHeight; // a factor of the font size
    std::optional<QMargins> inset;
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeading;
};

// One paragraph of someone's text in which web addresses, telephone numbers and
// e-mail addresses are links. The text is never read as markup: every character
// outside a link is shown as typed. A tap hands the link's safe address
// (linkTargetOf) to the URL opener; a match without one stays plain text. Persian
// and Arabic digits are shown as ASCII digits. At most the given number of lines,
// the last one cut with an ellipsis.
class LinkifiedText : public QWidget {
    Q_OBJECT
public:
    LinkifiedText(ThemeColor color, int maxLines, const QString &text, double size, LinkifiedTextOptions options = {},
                  QWidget *parent = nullptr);
    ~LinkifiedText() override;

    // What is shown, digits normalised, before any cut.
    QString text() const { return m_text; }
    // The texts that became links, in order, and the addresses a tap opens.
    QStringList links() const { return m_links; }
    QStringList linkTargets() const { return m_targets; }
    // The address of the link under a point of the widget, or "".
    QString linkAt(const QPoint &point) const;
    // The width the text takes unwrapped, its inset included.
    int naturalWidth() const;
    // Lines shown at the current width, and whether the text was cut.
    int lineCount() const;
    bool isElided() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Puts the text's runs, links formatted, into the document, uncut.
    void buildDocument() const;
    // Lays the paragraph out at the width (without the inset) and cuts it to the lines.
    void layOut(int width) const;
    // After a change of look (direction, font, colours): everything is built again.
    void forgetLayout();
    QMargins inset() const { return m_options.inset.value_or(QMargins()); }

    ThemeColor m_color;
    int m_maxLines;
    QString m_text;
    double m_size;
    LinkifiedTextOptions m_options;
    QStringList m_links;
    QStringList m_targets;
    std::unique_ptr<QTextDocument> m_document;
    mutable int m_laidWidth = -1;
    mutable bool m_elided = false;
    mutable bool m_whole = false; // the document holds every run, uncut
    mutable std::optional<int> m_natural;
    mutable std::vector<std::pair<int, int>> m_heights; // width, height
    QString m_pressed;
};

// A link of a text: where it stands, what it shows and the address a tap opens.
struct TextLink {
    qsizetype start = 0;
    QString text;
    QString target;
    bool operator==(const TextLink &) const = default;
};

// What a matched text may open, or "" for nothing: a web address only as http or
// https with a host, a telephone number as "tel:" with its digits (and a leading
// plus), an e-mail address as "mailto:" only when no ":" or "/" stands before its
// "@". Texts of other agents reach the opener only this way.
QString linkTargetOf(const QString &match);

// The links of a text, left to right and without overlap, as LinkifiedText shows
// them: web addresses, telephone numbers and e-mail addresses that have a target.
std::vector<TextLink> findLinks(const QString &text);

LinkifiedText *buildLinkifiedText(ThemeColor color, int maxLines, const QString &text, double size,
                                  LinkifiedTextOptions options = {}, QWidget *parent = nullptr);

} // namespace dv
