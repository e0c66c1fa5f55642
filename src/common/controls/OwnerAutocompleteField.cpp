/*
 * Shows a one-line text box and hangs a list of matching options under it while the box has the
 * focus. A text change, a focus gain or a new set of options runs updateSuggestions(), which
 * throws the old list away and builds another from matches(). The list is a child of the window,
 * not of the field, so it can lie over whatever is below the box; in return the field has to place
 * it, move it along with the box and delete it. A tap on a row only emits selected(): writing the
 * chosen title into the line is left to the owner.
 */
#include "OwnerAutocompleteField.h"

#include "common/clock/KitTimer.h"
#include "common/controls/ScrollStyle.h"
#include "common/controls/Surface.h"
#include "common/controls/TapArea.h"
#include "common/text/AppText.h"
#include "common/theme/MaterialSwatch.h"
#include "common/theme/ThemeChange.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace dv {

namespace {

class SuggestionRow : public TapArea {
public:
    SuggestionRow(const OwnerOption &option, QWidget *parent) : TapArea(parent)
    {
        // With the line of 1 between rows this makes the 85 per row that updateSuggestions()
        // counts on for the list's height; change both together.
        setFixedHeight(84);
        setAccessibleName(option.title);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(12, 10, 12, 10);
        column->setSpacing(5);
        AppTextOptions title;
        title.color = PaletteSlot::text;
        title.maxLines = 1;
        title.overflow = TextOverflow::ellipsis;
        AppTextOptions subtitle;
        subtitle.size = 16;
        subtitle.color = PaletteSlot::textSecondary;
        subtitle.maxLines = 1;
        subtitle.overflow = TextOverflow::ellipsis;
        for (auto *text : {new AppText(option.title, title, this), new AppText(option.subtitle, subtitle, this)}) {
            // The labels let the mouse through, so a press on the text lands on the row itself.
            text->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(text);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintInk(painter, roundedPath(QRectF(rect()), CornerRadii::all(5)), AppPalette::text());
    }
};

class SuggestionCard : public QWidget {
public:
    explicit SuggestionCard(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintSurface(painter, QRectF(rect()), CornerRadii::all(10), AppPalette::card(), 0);
    }
};
} // namespace

OwnerInputBox::OwnerInputBox(const QString &caption, std::optional<int> maxLength, QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    // 8 of space above the box, the caption floating inside its top.
    column->setContentsMargins(14, 8 + 6, 14, 8);
    column->setSpacing(5);
    AppTextOptions captionStyle;
    captionStyle.size = 16;
    m_caption = centeredAppText(PaletteSlot::accentText, caption, captionStyle, this);
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_caption);
    m_line = new QLineEdit(this);
    m_line->setFrame(false);
    m_line->setAlignment(Qt::AlignCenter);
    m_line->setFont(appFont(18));
    if (maxLength)
        m_line->setMaxLength(*maxLength);
    QPalette p = m_line->palette();
    p.setColor(QPalette::Text, AppPalette::text());
    // The line's own background stays clear so that the rounded fill drawn by paintEvent() shows
    // behind the text.
    p.setColor(QPalette::Base, Qt::transparent);
    m_line->setPalette(p);
    m_line->installEventFilter(this);
    connect(m_line, &QLineEdit::textChanged, this, &OwnerInputBox::changed);
    column->addWidget(m_line);
    // A click anywhere on the drawn box, the caption and the margins round the line
    // included, types into the line rather than handing the focus to the page behind.
    // Set before the proxy, which would otherwise take this policy as its own.
    setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(m_line);
}

bool OwnerInputBox::event(QEvent *event)
{
    // The palette holds a copy of the text colour, which does not follow the theme by itself.
    // Starting from the line's present palette keeps the transparent base.
    if (isThemeChange(event)) {
        QPalette palette = m_line->palette();
        palette.setColor(QPalette::Text, AppPalette::text());
        m_line->setPalette(palette);
    }
    return QWidget::event(event);
}

QColor OwnerInputBox::outlineColor() const
{
    return m_line->hasFocus() ? MaterialSwatch::blue.primary() : AppPalette::tint();
}

bool OwnerInputBox::eventFilter(QObject *watched, QEvent *event)
{
    // The outline belongs to this widget but depends on the line's focus, so a focus change in the
    // line has to repaint the box as well.
    if (watched == m_line && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void OwnerInputBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The top 8 pixels stay empty, as in the layout's margins. The half pixel on each side centres
    // a pen of width 1 on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 8.5, -0.5, -0.5);
    painter.setBrush(AppPalette::tint());
    painter.setPen(QPen(outlineColor(), m_line->hasFocus() ? 1.5 : 1));
    // Half the height gives round ends, up to 27.5: a widget 49 high has a box of 40 and a radius
    // of 20, while from 64 high (a box of 55) the radius stays at 27.5.
    const double radius = std::min(27.5, box.height() / 2);
    painter.drawRoundedRect(box, radius, radius);
}

OwnerAutocompleteField::OwnerAutocompleteField(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_box = new OwnerInputBox(m_options.caption, m_options.maxLength, this);
    connect(m_box, &OwnerInputBox::changed, this, [this](const QString &text) {
        Q_EMIT changed(text);
        updateSuggestions();
    });
    // This already runs the handler above, but no owner can be connected to changed() yet, and
    // without the focus no list is built.
    m_box->lineEdit()->setText(m_options.text);
    column->addWidget(m_box);
    // The line is watched for its focus, the box for its moves and size, which the list has to
    // follow.
    m_box->lineEdit()->installEventFilter(this);
    m_box->installEventFilter(this);
    setFocusProxy(m_box);
}

OwnerAutocompleteField::~OwnerAutocompleteField()
{
    // The window owns the list and would keep it after the field is gone. If the window deleted it
    // first, the pointer is already null and this does nothing.
    delete m_list;
}

void OwnerAutocompleteField::setOptions(QList<OwnerOption> options)
{
    m_options.options = std::move(options);
    updateSuggestions();
}

// Keeps the options' order and compares case. An empty line matches every option, so focusing an
// empty box offers the whole list.
QList<OwnerOption> OwnerAutocompleteField::matches() const
{
    QList<OwnerOption> found;
    const QString typed = m_box->lineEdit()->text();
    for (const auto &option : m_options.options) {
        if (option.title.contains(typed))
            found.append(option);
    }
    return found;
}

QWidget *OwnerAutocompleteField::suggestions() const
{
    return m_list && m_list->isVisible() ? m_list.data() : nullptr;
}

void OwnerAutocompleteField::dropSuggestions()
{
    // Deleted later: a row of the list may still be running its tap.
    if (m_list) {
        // Hidden at once, since the deletion waits for the event loop. Clearing the pointer lets
        // updateSuggestions() build a new list while the old one is still waiting.
        m_list->hide();
        m_list->deleteLater();
        m_list = nullptr;
    }
}

void OwnerAutocompleteField::updateSuggestions()
{
    // Dropped before the checks, so a list that no longer matches goes even when no new one
    // follows.
    dropSuggestions();
    const auto found = matches();
    if (!m_box->lineEdit()->hasFocus() || found.isEmpty() || !window())
        return;
    auto *card = new SuggestionCard(window());
    card->setLayoutDirection(Qt::RightToLeft);
    auto *outer = new QVBoxLayout(card);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(card);
    // The list only answers taps: the keyboard stays in the box it hangs from.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fillBackground(scroll->viewport(), PaletteSlot::card);
    styleKitScrollBars(scroll);
    auto *rows = new QWidget;
    auto *list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    for (int i = 0; i < found.size(); ++i) {
        if (i > 0) {
            auto *line = new QWidget(rows);
            line->setFixedHeight(1);
            fillBackground(line, PaletteSlot::fieldBackground);
            list->addWidget(line);
        }
        auto *row = new SuggestionRow(found.at(i), rows);
        row->setFocusPolicy(Qt::NoFocus);
        // The handler keeps its own copy, so the option stays valid if the owner calls
        // setOptions() while handling selected().
        const OwnerOption chosen = found.at(i);
        connect(row, &TapArea::tapped, this, [this, chosen] {
            Q_EMIT selected(chosen);
            // Runs after the tap is over and drops whichever list is current then, including one
            // rebuilt because the owner set the line's text in its selected() handler.
            QTimer::singleShot(0, this, [this] { dropSuggestions(); });
        });
        list->addWidget(row);
    }
    list->addStretch(1);
    scroll->setWidget(rows);
    outer->addWidget(scroll);
    // Three matches give 255; five would need 425 and are held to 350, with the rest reached by
    // scrolling. The rows take one pixel less than 85 each in sum, as no line follows the last,
    // and the stretch fills it.
    card->setFixedHeight(std::min(85 * static_cast<int>(found.size()), 350));
    m_list = card;
    // Needs m_list and the fixed height to be set already, because it keeps the list's height and
    // changes only its position and width.
    placeSuggestions();
    card->show();
    card->raise();
}

void OwnerAutocompleteField::placeSuggestions()
{
    if (!m_list)
        return;
    // Aligned to the box's top right corner, opening downward, as wide as the box.
    const QPoint topRight = m_box->mapTo(window(), QPoint(m_box->width(), m_box->height()));
    // Taking the width off again gives the box's left edge: a box 300 wide at 40 has its right
    // corner at 340, and the list starts at 40.
    m_list->setGeometry(topRight.x() - m_box->width(), topRight.y(), m_box->width(), m_list->height());
}

bool OwnerAutocompleteField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box->lineEdit()) {
        // The line already counts as focused when this event arrives, so the focus check in
        // updateSuggestions() passes.
        if (event->type() == QEvent::FocusIn)
            updateSuggestions();
        else if (event->type() == QEvent::FocusOut) {
            // Let a tap on a suggestion land before the list goes.
            KitTimer::singleShot(150, this, [this] {
                // The focus may have come back within the delay; the list then stays.
                if (!m_box->lineEdit()->hasFocus())
                    dropSuggestions();
            });
        }
    } else if (watched == m_box && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        placeSuggestions();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace dv
