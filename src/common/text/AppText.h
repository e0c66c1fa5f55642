#pragma once

#include "common/text/AppFont.h"
#include "common/theme/ThemeColor.h"

#include <QtCore/QMargins>
#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

namespace dv {

enum class TextOverflow { clip, ellipsis, visible };

struct AppTextOptions {
    std::optional<ThemeColor> color;      // palette text when unset
    double size = kAppTextSize;
    bool bold = false;
    QString fontFamily;                   // "IranBakhFarsi" when empty
    std::optional<Qt::Alignment> align;   // the start edge when unset
    std::optional<TextOverflow> overflow;
    std::optional<int> maxLines;          // unlimited when unset
    std::optional<double> letterSpacing;
    std::optional<double> lineHeight;     // a factor of the font size
    std::optional<QMargins> padding;
    QString key;                          // becomes the object name
};

// The text element of the whole interface. Always plain text: texts from the
// server or from people are never read as markup. The direction comes from the
// widget's layout direction, which the application sets to right to left.
class AppText : public QWidget {
    Q_OBJECT
public:
    explicit AppText(const QString &text = {}, AppTextOptions options = {}, QWidget *parent = nullptr);
    ~AppText() override;

    QString text() const { return m_text; }
    void setText(const QString &text);
    const AppTextOptions &options() const { return m_options; }
    void setColor(const ThemeColor &color);
    void setSize(double size);
    QColor color() const;
    QFont textFont() const { return fontAt(m_options.size); }

    // Shrinking mode: the font steps down by 1 from the size to 5 until the text fits.
    void setShrinkToFit(bool on);
    bool shrinksToFit() const { return m_fit; }
    // The size the text is drawn at for the current box.
    double shownSize() const;
    // How many lines the text takes at the widget's width, within the maximum.
    int lineCount() const;
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Laid;
    QFont fontAt(double size) const;
    Laid layoutAt(double size, double width) const;
    Laid layOut(const QFont &font, double size, double width) const;
    double fittingSize(const QSizeF &box) const;
    QRectF contentRect() const;
    QMargins padding() const { return m_options.padding.value_or(QMargins()); }

    QString m_text;
    AppTextOptions m_options;
    bool m_fit = false;
    struct Cached;
    mutable std::vector<Cached> m_cache;
};

AppText *centeredAppText(std::optional<ThemeColor> color, const QString &text, AppTextOptions options = {},
                         QWidget *parent = nullptr);
// One line ending in an ellipsis: titles of dialogs and sheets.
AppText *ellipsisText(const ThemeColor &color, const QString &text, double size, QWidget *parent = nullptr);
// A text that shrinks until it fits its box.
AppText *fitText(const ThemeColor &color, std::optional<int> maxLines, const QString &text,
                 double size = kAppTextSize, QWidget *parent = nullptr);
AppText *centeredFitText(const ThemeColor &color, const QString &text, double size = kAppTextSize,
                         std::optional<int> maxLines = std::nullopt, QWidget *parent = nullptr);

} // namespace dv
