/*
 * Stacks a command field over a row of action cells that share the width, and turns input into two
 * signals. Return in the field emits submitted() with the text as it stands, and a tap on a cell
 * emits actionTriggered() with the cell's position in the list given to the constructor. The panel
 * does not keep that list: each cell takes its own title and icon, so other actions need a new
 * panel.
 */
#include "QuickActionPanel.h"

#include "common/controls/TapArea.h"
#include "common/text/AppText.h"
#include "common/theme/ThemeChange.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace dv {

namespace {

class CommandField : public QLineEdit {
public:
    explicit CommandField(QWidget *parent) : QLineEdit(parent)
    {
        setFrame(false);
        // At the start side: a centred field hides its hint while it has the focus, and
        // the open bar gives it the focus at once.
        setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        setFont(appFont(18));
        setPlaceholderText(QuickActionPanel::hintText());
        // Keeps the text and the cursor clear of the rounded ends.
        setTextMargins(16, 0, 16, 0);
        setFixedHeight(50);
        restyle();
    }

protected:
    bool event(QEvent *event) override
    {
        if (isThemeChange(event))
            restyle();
        return QLineEdit::event(event);
    }

    void paintEvent(QPaintEvent *event) override
    {
        {
            // This painter lives in its own block because it must be finished before
            // QLineEdit::paintEvent() opens another on the same widget. The fill comes first so
            // that the text lies over it.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(AppPalette::card());
            // Without the focus the outline has the colour of the fill and so does not show.
            painter.setPen(QPen(hasFocus() ? AppPalette::chipBackground() : AppPalette::card(), 1.5));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 25, 25);
        }
        QLineEdit::paintEvent(event);
    }

private:
    // Runs at construction and on each theme change, as the palette holds copies of the colours.
    // The transparent base lets the fill from paintEvent() show through.
    void restyle()
    {
        QPalette p = palette();
        p.setColor(QPalette::Text, AppPalette::text());
        p.setColor(QPalette::PlaceholderText, AppPalette::textSecondary());
        p.setColor(QPalette::Base, Qt::transparent);
        setPalette(p);
    }
};

class ActionCell : public TapArea {
public:
    ActionCell(const QuickAction &action, QWidget *parent) : TapArea(parent), m_icon(action.icon)
    {
        setAccessibleName(action.title);
        setMinimumHeight(56);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 4, 0, 4);
        column->setSpacing(5);
        // Empty room for the icon, which paintEvent() draws 22 high just below the top margin of
        // 4. The margin, this space and the rectangle there have to change together.
        column->addSpacing(22);
        AppTextOptions text;
        text.size = 16;
        text.color = PaletteSlot::headerText;
        text.align = Qt::AlignHCenter;
        text.maxLines = 1;
        text.overflow = TextOverflow::ellipsis;
        auto *title = new AppText(action.title, text, this);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(title);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QPainterPath area;
        area.addRoundedRect(QRectF(rect()), 8, 8);
        paintInk(painter, area, Qt::white);
        m_icon.paint(painter, QRectF(0, 4, width(), 22), 22, AppPalette::headerIcon());
    }

private:
    AppIcon m_icon;
};

} // namespace

QuickActionPanel::QuickActionPanel(QList<QuickAction> actions, QWidget *parent) : QWidget(parent)
{
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_search = new CommandField(this);
    // The text is sent unchecked and stays in the field, so the receiver has to deal with an empty
    // command and clear the field if it wants to.
    connect(m_search, &QLineEdit::returnPressed, this, [this] { Q_EMIT submitted(m_search->text()); });
    column->addWidget(m_search);
    // A field of 50, this gap and cells of 56 make 116, which is what the bar leaves for the
    // panel: 130 less 7 above and 7 below.
    column->addSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    for (int index = 0; index < actions.size(); ++index) {
        auto *cell = new ActionCell(actions.at(index), this);
        connect(cell, &TapArea::tapped, this, [this, index] { Q_EMIT actionTriggered(index); });
        row->addWidget(cell, 1);
    }
    column->addLayout(row);
}

} // namespace dv
