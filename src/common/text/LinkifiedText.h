#pragma once

#include "common/theme/ThemeColor.h"

#include <QtCore/QMargins>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QTextDocument;

namespace dv {

struct LinkifiedTextOptions {
    std::optional<double> lineHeight; // a factor of the font size
    std::optional<QMargins> inset;
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeading;
};

// One paragraph of someone's text in which web addresses are links. The text is
// never read as markup: every character outside a link is shown as typed. Only
// http and https addresses become links; a tap hands the address, as written, to
// the URL opener. Persian and Arabic digits are shown as ASCII digits. At most the
// given number of lines, the last one cut with an ellipsis.
class LinkifiedText : public QWidget {
    Q_OBJECT
public:
    LinkifiedText(ThemeColor color, int maxLines, const QString &text, double size, LinkifiedTextOptions options = {},
                  QWidget *parent = nullptr);
    ~LinkifiedText() override;

    // What is shown, digits normalised, before any cut.
    QString text() const { return m_text; }
    // The addresses that became links, in order.
    QStringList links() const { return m_links; }
    // The link under a point of the widget, or "".
    QString linkAt(const QPoint &point) const;
    // Lines shown at the current width, and whether the text was cut.
    int lineCount() const;
    bool isElided() const { return m_elided; }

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
    // Lays the paragraph out at the width (without the inset) and cuts it to the lines.
    void layOut(int width) const;
    QMargins inset() const { return m_options.inset.value_or(QMargins()); }

    ThemeColor m_color;
    int m_maxLines;
    QString m_text;
    double m_size;
    LinkifiedTextOptions m_options;
    QStringList m_links;
    std::unique_ptr<QTextDocument> m_document;
    mutable int m_laidWidth = -1;
    mutable bool m_elided = false;
    QString m_pressed;
};

// The web addresses in a text, left to right, as LinkifiedText finds them.
QStringList findWebLinks(const QString &text);

LinkifiedText *buildLinkifiedText(ThemeColor color, int maxLines, const QString &text, double size,
                                  LinkifiedTextOptions options = {}, QWidget *parent = nullptr);

} // namespace dv
