#pragma once

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPixmap>

#include <vector>

class QPainter;
class QWidget;

namespace dv {

class BinderViewModel;

// The texts a binder's label shows: its own name, or its trade, type and criteria.
struct BinderLabelTexts {
    bool hasName = false;
    QString name;
    QString trade;
    QString type;
    bool hasFilters = false;
    QString summary;
    QString count; // "" when the binder shows no count

    bool operator==(const BinderLabelTexts &) const = default;
};
// summary: the strict summary of its criteria ("" when it has none). withCount: the file
// count of a real binder (code 1 or more) as decimal text.
BinderLabelTexts binderLabelTexts(const BinderViewModel &binder, const QString &summary, bool withCount);

// Where the label column stands in its slot (fractions of the slot's width and height) and
// how its texts look.
struct BinderLabelStyle {
    double size = 12;
    double inset = 0;          // left and right, in pixels
    double topGap = 0;         // in pixels
    double noFiltersGap = 10;  // in pixels
    double bottomGap = 0;      // in pixels
    QColor text;
    QColor count;
};

// The lines of the text in the font at that width, at most maxLines, the last one ending in
// an ellipsis when the text goes on.
QStringList elidedLines(const QString &text, const QFont &font, double width, int maxLines);

// One line of the label column where it is drawn; count marks the file count's line.
struct BinderLabelLine {
    QString text;
    QRectF rect;
    QColor color;
    bool count = false;
};
// The lines of the label column in the slot, top to bottom, each inside the column. When the
// slot is too low for every line, the texts give up lines before the count does.
std::vector<BinderLabelLine> binderLabelLayout(const QRectF &slot, const BinderLabelTexts &texts,
                                               const BinderLabelStyle &style);

// Draws the label column over the slot: the gap at the top, then the name (a flexible gap
// above and below it) or the trade, type and summary, a flexible gap, the count and the gap
// at the bottom. Texts are centred.
void paintBinderLabel(QPainter &painter, const QRectF &slot, const BinderLabelTexts &texts, const BinderLabelStyle &style);

// The look of binders now: the drawn look when the setting largeFileItems is on.
bool binderDrawnLook();

// A stand-in for a binder picture the asset folder does not hold: the drawn binder of the
// code's colour, a plus for the add slot, a book for the phone book, a cracked grey one for
// a broken binder.
QPixmap binderStandInPicture(qint64 code, bool broken, QSize size, qreal pixelRatio);

} // namespace dv
