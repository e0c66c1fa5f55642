/*
 * Draws the bottom bar and places its parts by hand: the strip of tab buttons from the left edge,
 * then the kind chip, then the search box at the right. A changed() from the controller rebuilds
 * the buttons and places everything again, while a resize only places. The chosen kind is kept in
 * the bar alone; the chip reads it while painting, and Enter in the box sends it out with the
 * text.
 */
#include "common/desktop/DesktopTopBar.h"

#include "common/controls/TapArea.h"
#include "common/desktop/DesktopTabButton.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLineEdit>

#include <algorithm>

namespace dv {

namespace {

constexpr int kSearchWidth = 220;
constexpr int kKindWidth = 64;

// The chip before the search box that shows the search kind; a tap moves to the next.
class KindChip : public TapArea {
public:
    KindChip(const DesktopTopBar *bar, QWidget *parent) : TapArea(parent), m_bar(bar) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // In the chip's 64 by 45 area this leaves a box of 60 by 31, and a radius of half the
        // height gives it fully round ends.
        const QRectF box = QRectF(rect()).adjusted(2, 7, -2, -7);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 0x40));
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.setPen(AppPalette::topBarIcon());
        painter.setFont(appFont(14));
        painter.drawText(box, Qt::AlignCenter, m_bar->searchKind());
    }

private:
    // The bar is also passed as the parent, so the chip does not outlive it.
    const DesktopTopBar *m_bar;
};

} // namespace

DesktopTopBar::DesktopTopBar(DesktopTabsController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_searchKind(searchKinds().first())
{
    // Qt does not mirror setGeometry() for right-to-left widgets, so place() still counts from the
    // left edge.
    setLayoutDirection(Qt::RightToLeft);
    setFixedHeight(kHeight + 3);
    // The tab buttons live in a strip of their own that ends before the search box,
    // so that many tabs never run under it.
    m_strip = new QWidget(this);
    m_strip->setLayoutDirection(Qt::LeftToRight);
    m_search = new QLineEdit(this);
    m_search->setFrame(false);
    m_search->setAlignment(Qt::AlignCenter);
    m_search->setFont(appFont(14));
    m_search->setPlaceholderText(QStringLiteral("جستجو ..."));
    // The kind is read at the moment of submitting, and an empty box is submitted too.
    connect(m_search, &QLineEdit::returnPressed, this, [this] { Q_EMIT searched(m_searchKind, m_search->text()); });
    m_kindButton = new KindChip(this, this);
    connect(m_kindButton, &TapArea::tapped, this, [this] {
        const QStringList kinds = searchKinds();
        // Wraps around: from the last of the three kinds, index 2, (2 + 1) % 3 leads back to index
        // 0.
        setSearchKind(kinds.at((kinds.indexOf(m_searchKind) + 1) % kinds.size()));
    });
    if (m_controller)
        connect(m_controller, &DesktopTabsController::changed, this, &DesktopTopBar::rebuildButtons);
    // Fixed tones on the header colour: the same in both appearances.
    QPalette p = m_search->palette();
    p.setColor(QPalette::Text, QColor(0xFF, 0xFF, 0xFF));
    p.setColor(QPalette::PlaceholderText, QColor(0xFF, 0xFF, 0xFF, 0xB3));
    p.setColor(QPalette::Base, QColor(0, 0, 0, 0x40));
    m_search->setPalette(p);
    // Shows the tabs that were opened before this bar existed, as changed() reports only later
    // ones. It must stay last, because place() uses the strip, the search box and the chip.
    rebuildButtons();
}

QStringList DesktopTopBar::searchKinds()
{
    return {QStringLiteral("همه"), QStringLiteral("کد"), QStringLiteral("شناسه")};
}

void DesktopTopBar::setSearchKind(const QString &kind)
{
    // Keeps m_searchKind one of searchKinds(), so the tap handler finds its index.
    if (!searchKinds().contains(kind) || kind == m_searchKind)
        return;
    m_searchKind = kind;
    // The chip holds no copy of the text, so it shows the new kind only after a repaint.
    m_kindButton->update();
}

QList<DesktopTabButton *> DesktopTopBar::tabButtons() const
{
    QList<DesktopTabButton *> shown;
    // The list holds QPointers, which turn null when a button is deleted elsewhere; those entries
    // are skipped.
    for (const auto &button : m_buttons) {
        if (button)
            shown.append(button);
    }
    return shown;
}

void DesktopTopBar::rebuildButtons()
{
    DesktopTabButton::rebuildStrip(m_buttons, m_controller, m_strip);
    // No layout manages the buttons, so new ones get their position only here.
    place();
}

void DesktopTopBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void DesktopTopBar::place()
{
    // The search box and its kind at the right; the tab buttons from the left edge,
    // where the tabs shrink to.
    m_search->setGeometry(width() - kSearchWidth - 6, 6, kSearchWidth, kHeight - 12);
    // In a bar 1000 wide the search box starts at 774, the chip at 710, and the strip ends at 704.
    const int kindLeft = width() - kSearchWidth - 6 - kKindWidth;
    m_kindButton->setGeometry(kindLeft, 0, kKindWidth, kHeight);
    // Below a width of 296 the strip's width would be negative, so it stops at 0.
    m_strip->setGeometry(0, 0, std::max(0, kindLeft - 6), height());
    int x = 0;
    for (const auto &button : m_buttons) {
        if (!button)
            continue;
        const QSize size = button->sizeHint();
        // Aligned to the bottom of the strip, so buttons of different heights share one lower
        // edge.
        button->setGeometry(x, m_strip->height() - size.height(), size.width(), size.height());
        x += size.width();
    }
}

void DesktopTopBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppPalette::header());
}

} // namespace dv
