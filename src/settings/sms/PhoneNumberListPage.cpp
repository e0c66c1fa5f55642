/*
 * Shows the recipients of a bulk message as a searchable full-window list in which a click on a
 * row's icon removes that number. The model stores positions into the screen's recipients rather
 * than copies of the numbers, and the delegate draws each row and turns a click into a row index.
 * The page ties them together: typing rebuilds the positions, and a deletion changes the
 * recipients, rebuilds the positions with the same search, then notifies the opener. Positions go
 * stale when the recipients change, so each change needs that rebuild.
 */
#include "settings/sms/PhoneNumberListPage.h"

#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/controls/ScrollStyle.h"
#include "common/frames/PageFrame.h"
#include "common/icons/AppIcon.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "settings/sms/SmsPanelScreen.h"
#include "shell/DesktopTaskbar.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

constexpr int kRowHeight = 52;
constexpr int kDeleteSize = 36;

// A route that lays its page over the whole window.
class FullPageRoute : public ModalRoute {
public:
    FullPageRoute(QWidget *context, QWidget *page) : ModalRoute(context, true, QColor(0, 0, 0, 0x61), 200, 150)
    {
        setContent(page);
    }

protected:
    void placeContent() override
    {
        if (!content())
            return;
        // The desktop's taskbar stays in sight below the page.
        QRect area = rect();
        // The bar's position is mapped to window coordinates and compared with the route's own
        // rectangle, which relies on the route starting at the window's origin. For a window 800
        // high with the bar's top at 760, the area's bottom goes from 799 to 759 and the page is
        // 760 high. A bar at the very top or outside the area changes nothing.
        if (auto *taskbar = window()->findChild<DesktopTaskbar *>(); taskbar && taskbar->isVisible()) {
            const QRect bar(taskbar->mapTo(window(), QPoint(0, 0)), taskbar->size());
            if (bar.top() > area.top() && bar.top() < area.bottom())
                area.setBottom(bar.top() - 1);
        }
        content()->setGeometry(area);
        content()->show();
    }
};

// The number at the start, a red delete icon at the end; a click on the icon deletes.
class NumberRowDelegate : public QStyledItemDelegate {
public:
    NumberRowDelegate(std::function<void(int row)> onDelete, QObject *parent)
        : QStyledItemDelegate(parent), m_onDelete(std::move(onDelete))
    {
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return QSize(200, kRowHeight); }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The inset leaves a gap between neighbouring cards: a 52 pixel row holds a card 46 high.
        const QRect row = option.rect.adjusted(4, 3, -4, -3);
        painter->setPen(QPen(AppPalette::cardOutline(), 1));
        painter->setBrush(AppPalette::card());
        // Half a pixel inwards puts the one pixel outline on pixel centres, so antialiasing does
        // not smear it over two.
        painter->drawRoundedRect(QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const bool rtl = option.direction == Qt::RightToLeft;
        const QRect remove = deleteRect(option);
        painter->setPen(AppPalette::color(PaletteSlot::text));
        QFont font = option.font;
        font.setPixelSize(17);
        painter->setFont(font);
        // The text keeps 14 pixels from the card's edges and 8 from the icon. In a row 300 wide
        // starting at 0, the right-to-left icon covers 12 to 47 and the text runs from 55 to 281;
        // left to right, the icon starts at 251 and the text runs from 18 to 243.
        QRect text = row.adjusted(14, 0, -14, 0);
        if (rtl)
            text.setLeft(remove.right() + 8);
        else
            text.setRight(remove.left() - 8);
        // Numbers read left to right inside the right-to-left row.
        painter->drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute,
                          index.data().toString());
        // The icon is a glyph of an icon font, so it is drawn as text with its own font and pen;
        // the restore below undoes both for the next row.
        const AppIcon icon = AppIcon::mdi(u"delete"_s);
        painter->setFont(icon.qfont(22));
        painter->setPen(QColor(0xE5, 0x39, 0x35));
        painter->drawText(remove, Qt::AlignCenter, icon.glyph());
        painter->restore();
    }
    bool editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        // Only the release acts. Other events, and releases beside the icon, return false and stay
        // with the view's normal handling.
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!deleteRect(option).contains(mouse->position().toPoint()))
            return false;
        // The callback resets the model, which invalidates the index, so nothing may read the
        // index after this call.
        m_onDelete(index.row());
        return true;
    }

private:
    // Painting and hit testing share this rectangle, so the clickable area matches the drawn icon.
    // In a 52 pixel row the 36 pixel square starts 8 pixels down.
    static QRect deleteRect(const QStyleOptionViewItem &option)
    {
        const QRect row = option.rect;
        const int top = row.top() + (row.height() - kDeleteSize) / 2;
        return option.direction == Qt::RightToLeft ? QRect(row.left() + 12, top, kDeleteSize, kDeleteSize)
                                                   : QRect(row.right() - 12 - kDeleteSize, top, kDeleteSize, kDeleteSize);
    }
    std::function<void(int row)> m_onDelete;
};

} // namespace

// Keeps the pointer without owning it, so the recipients must outlive its use here. The reset
// makes attached views drop their old indexes; null recipients give an empty list.
void PhoneNumberListModel::show(const SmsRecipients *recipients, const QString &search)
{
    beginResetModel();
    m_recipients = recipients;
    m_places = recipients ? recipients->matching(search) : std::vector<qsizetype>();
    endResetModel();
}

int PhoneNumberListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_places.size());
}

QVariant PhoneNumberListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return numberAt(index.row());
}

QString PhoneNumberListModel::numberAt(int row) const
{
    // A row outside the shown range gives an empty string, which deleteShown takes as nothing to
    // delete.
    if (!m_recipients || row < 0 || std::size_t(row) >= m_places.size())
        return {};
    return m_recipients->numbers().value(m_places[std::size_t(row)]);
}

ModalRoute *PhoneNumberListPage::open(SmsPanelScreen *screen, std::function<void()> onChanged)
{
    auto *page = new PhoneNumberListPage(screen, std::move(onChanged));
    auto *route = new FullPageRoute(screen, page);
    route->open();
    return route;
}

PhoneNumberListPage::PhoneNumberListPage(SmsPanelScreen *screen, std::function<void()> onChanged, QWidget *parent)
    : QWidget(parent), m_screen(screen), m_onChanged(std::move(onChanged))
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);
    m_search = new AppSearchField({.hint = u"جستجوی شماره..."_s});
    column->addWidget(m_search);
    m_list = new QListView(body);
    m_list->setFrameShape(QFrame::NoFrame);
    // Lets the view measure one row instead of thousands; it holds because the delegate returns
    // the same height for every row.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(u"QListView { background: transparent; }"_s);
    styleKitScrollBars(m_list);
    m_model = new PhoneNumberListModel(this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new NumberRowDelegate([this](int row) { deleteShown(row); }, m_list));
    column->addWidget(m_list, 1);

    PageFrame::Options frame;
    frame.header.title = kTitle.toString();
    frame.header.titleIcon = AppIcon::mdi(u"formatListNumbered"_s);
    frame.header.backClosesRoute = false;
    // The page lies over the dialog, outside the navigator: its own close button pops it.
    frame.header.actionIcon = AppIcon::mdi(u"close"_s);
    frame.header.showAction = true;
    frame.body = body;
    auto *frameWidget = new PageFrame(std::move(frame));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frameWidget);
    fillBackground(this, PaletteSlot::background);
    // The tab's own buttons would close the tab under the page, not the page.
    for (QWidget *tabButton : {static_cast<QWidget *>(frameWidget->headerBar()->closeTabButton()),
                               static_cast<QWidget *>(frameWidget->headerBar()->minimizeTabButton())}) {
        if (tabButton)
            tabButton->setVisible(false);
    }
    // The route is looked up at the click, not here, because the page is constructed before the
    // route that will hold it.
    const auto pop = [this] {
        if (ModalRoute *route = ModalRoute::of(this))
            route->close();
    };
    connect(frameWidget->headerBar(), &PageHeaderBar::backTapped, this, pop);
    connect(frameWidget->headerBar(), &PageHeaderBar::actionTapped, this, pop);
    connect(m_search, &AppSearchField::changed, this, &PhoneNumberListPage::search);
    // Fills the list at once with an empty search, before anything is typed.
    search(QString());
}

void PhoneNumberListPage::search(const QString &text)
{
    // Remembered so that a deletion can run the same search again.
    m_text = text;
    m_model->show(m_screen ? &m_screen->recipients : nullptr, text);
}

QStringList PhoneNumberListPage::shownNumbers() const
{
    QStringList out;
    for (int row = 0; row < m_model->rowCount(); ++row)
        out.append(m_model->numberAt(row));
    return out;
}

void PhoneNumberListPage::deleteShown(int row)
{
    // The number is fetched before the removal, while the row still maps to it. With places 0, 3
    // and 7, row 1 means place 3; once that recipient is gone, the one from 7 sits at 6, so the
    // search must rebuild the places before anything reads them.
    const QString number = m_model->numberAt(row);
    if (!m_screen || number.isEmpty())
        return;
    m_screen->recipients.remove(number);
    search(m_text);
    // Runs last, so the opener sees the recipients already changed.
    if (m_onChanged)
        m_onChanged();
}

} // namespace dv
