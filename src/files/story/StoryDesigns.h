#pragma once

#include "common/controls/TapArea.h"
#include "common/controls/TextController.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTextEdit>

#include <array>
#include <functional>

namespace dv {


// The twenty-four texts of a story image, in the editor's order.
enum class StoryText {
    city, district, trade, propertyType, area, rooms, floor, age, firstAmount, secondAmount, code, agency, agent,
    mobile, phone, extra1, extra2, extra3, extra4, extra5, extra6, extra7, extra8, custom
};
inline constexpr int kStoryTextCount = 24;
using StoryTextControllers = std::array<TextController *, kStoryTextCount>;

// A colour palette of the story: its shades 50 (plain background), 100 (the swatch),
// 500 and 800 (the contact block).
struct StoryPalette {
    QColor shade50, shade100, shade500, shade800;
};
// Pink, purple, blue, teal, green, deep orange and blue grey, in this order.
const std::array<StoryPalette, 7> &storyPalettes();
inline constexpr int kInitialStoryPalette = 2; // blue

struct StoryFlags {
    bool thirdRow = false;
    bool fourthRow = false;
    bool customText = false;
    bool darkLayer = false;
    bool fileImages = false;
    bool price = false;
    bool fileCode = false;
    // The side column of the tall designs shows while both extra rows are on.
    bool extraField() const { return thirdRow && fourthRow; }
    bool operator==(const StoryFlags &) const = default;
};

// What one drawing of a design reads.
struct StoryDesignInput {
    int design = -1;
    int width = 0;
    StoryFlags flags;
    int palette = kInitialStoryPalette;
    QString backgroundPath;
    QString logoPath;
    // The file's pictures, in stored order, and the signed-in user's picture.
    QStringList media;
    QString avatarUrl;
};

// The box of a design: width × width for design 1, width × 1.25 width for 2 to 4, and
// nothing for any other number.
QSize storyDesignSize(int design, int width);

// The corner a slanted cell cuts along a line at 20 degrees from the vertical.
enum class SlantedCorner { topRight, bottomRight, topLeft, bottomLeft };
// The shape that stays of a w × h cell, origin at its top-left corner.
struct SlantedCellClipper {
    SlantedCorner corner;
    QPainterPath clip(const QSizeF &size) const;
    // The width the cut takes at the cut edge: h × tan 20°.
    static double cut(double height);
};

// One text of a design: borderless and centred, one line; a tap selects all of it so
// typing replaces it. It shows and writes its controller's text.
class StoryTextField : public QLineEdit {
    Q_OBJECT
public:
    StoryTextField(TextController *controller, const QColor &color, double size, QWidget *parent = nullptr);
    TextController *controller() const { return m_controller; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    QPointer<TextController> m_controller;
};

// The custom text: at most two lines, centred, in blue 900.
class StoryCustomTextField : public QTextEdit {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 2;
    explicit StoryCustomTextField(TextController *controller, QWidget *parent = nullptr);
    // The height of the text as laid out, at most two lines.
    int textHeight() const;

Q_SIGNALS:
    void heightChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPointer<TextController> m_controller;
};

// A box of a design: its fill at an opacity inside its shape, and its text field.
class StoryCell : public QWidget {
    Q_OBJECT
public:
    StoryCell(const QRect &geometry, const QColor &fill, double opacity, QPainterPath shape, QWidget *parent);
    QColor fill() const { return m_fill; }
    const QPainterPath &shape() const { return m_shape; }
    StoryTextField *field() const { return m_field; }
    void setField(StoryTextField *field);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    QPainterPath m_shape;
    StoryTextField *m_field = nullptr;
};

// The design on screen at its real size, which is also the saved picture. It is made
// again for every change of the editor's settings; the texts live in the controllers.
class StoryDesignArea : public QWidget {
    Q_OBJECT
public:
    StoryDesignArea(StoryTextControllers texts, QWidget *parent = nullptr);

    void build(const StoryDesignInput &input);
    const StoryDesignInput &input() const { return m_input; }
    QList<StoryTextField *> fields() const;
    QList<StoryCell *> cells() const;
    // The file picture shown by the pager (what gets saved); -1 without pictures.
    int imagePage() const { return m_input.flags.fileImages && !m_input.media.isEmpty() ? m_page : -1; }
    void setImagePage(int page);
    QWidget *customBox() const { return m_customBox; }

Q_SIGNALS:
    // A tap on the background (false) or on the logo circle (true).
    void pickImageRequested(bool logo);

private:
    class Background;
    class Pager;
    class LogoCircle;
    class CustomBox;

    void clear();
    StoryCell *cell(const QRectF &box, const QColor &fill, double opacity, const QPainterPath &shape, StoryText text,
                    const QColor &textColor, double size = 18);
    StoryCell *roundedCell(const QRectF &box, const QColor &fill, double opacity, double tl, double tr, double br,
                           double bl, StoryText text, const QColor &textColor);
    StoryCell *slantedCell(const QRectF &box, const QColor &fill, SlantedCorner corner, StoryText text,
                           const QColor &textColor);
    void addLayers(bool darkLayer);
    void addDesign1();
    void addTallDesign(double radius, bool bothCorners);
    void addDesign4();
    void addLogo(double bottom);
    void addPriceRow(bool square);
    void addCustomText(bool centred);

    StoryTextControllers m_texts;
    StoryDesignInput m_input;
    int m_page = 0;
    QWidget *m_customBox = nullptr;
    bool m_customCentred = false;
};

} // namespace dv
