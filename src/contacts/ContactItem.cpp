/*
 * Shows one contact as a row and turns mouse gestures into signals, leaving the opening, editing
 * and deleting to whoever is connected. The role code decides what a gesture means: tap() and
 * secondaryAction() branch on it, and so does the address line. Pressing the left button starts a
 * timer; whether it fires before the release separates a long press from a tap. refresh() brings
 * the child widgets in line with the contact, the role and the hover state, so a change to any of
 * these has to be followed by it.
 */
#include "contacts/ContactItem.h"

#include "common/clock/KitTimer.h"
#include "common/controls/Buttons.h"
#include "common/controls/ListDialogRow.h"
#include "common/controls/Surface.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ListDialogs.h"
#include "common/dialogs/Sheets.h"
#include "common/messages/AppToast.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "services/contacts/ContactApi.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

constexpr qint64 kGuardRole = 17;

// The other roles get no address line, even when the contact has an address.
bool showsAddress(qint64 roleCode) { return roleCode == kGuardRole || roleCode == ContactApi::kCreatedRole; }

} // namespace

FileListArgs contactFileListArgs(const Contact &contact, qint64 roleCode)
{
    FileListArgs args;
    // Guards are matched by guard_id and every other role by customer_id, with the contact's id as
    // decimal text.
    args.filters = {
        FilterCriterion::make(roleCode == kGuardRole ? u"guard_id"_s : u"customer_id"_s, QString::number(contact.id)),
        FilterCriterion::make(u"trade_ref"_s, u"1"_s, u"16"_s),
        FilterCriterion::make(u"ignore_delete"_s, u"true"_s),
    };
    args.channelPage = false;
    args.pageTitle = u"فایل های "_s + contact.fullName.value_or(QString());
    args.removeWhenDelete = false;
    args.isSearch = false;
    args.isFiltered = true;
    args.lottieAnimation = QString();
    args.canSetArchiveDate = false;
    return args;
}

ContactItem::ContactItem(Contact contact, int row, qint64 roleCode, QWidget *parent)
    : QWidget(parent), m_contact(std::move(contact)), m_row(row), m_roleCode(roleCode)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(10, 8, 10, 8);
    line->setSpacing(4);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The texts start empty; refresh() at the end of the constructor fills them.
    m_name = new AppText(QString(), {.size = 16, .bold = true, .overflow = TextOverflow::ellipsis, .maxLines = 1}, this);
    m_mobile = new AppText(QString(), {.color = PaletteSlot::textSecondary, .size = 15, .maxLines = 1}, this);
    m_address = new AppText(QString(), {.color = PaletteSlot::textSecondary, .size = 13,
                                        .overflow = TextOverflow::ellipsis, .maxLines = 2}, this);
    for (AppText *text : {m_name, m_mobile, m_address}) {
        // Lets presses on the text fall through to the item, whose own handlers recognise the
        // gestures.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The text's width is ignored by the layout, so a long name is cut to the row instead of
        // widening it.
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(text);
    }
    line->addLayout(texts, 1);
    m_copy = new AppIconButton({.radius = 16, .background = PaletteSlot::card, .icon = AppIcon::mdi(u"contentCopy"_s),
                                .iconSize = 18, .iconColor = PaletteSlot::actionIcon},
                               this);
    line->addWidget(m_copy, 0, Qt::AlignVCenter);
    m_pressTimer = new KitTimer(this);
    m_pressTimer->setSingleShot(true);
    m_pressTimer->setInterval(kLongPressMs);
    connect(m_pressTimer, &KitTimer::timeout, this, [this] {
        // Set before the action, so that the release that follows is not taken for a tap as well.
        m_longPressed = true;
        secondaryAction();
    });
    connect(m_copy, &TapArea::tapped, this, &ContactItem::copyMobile);
    refresh();
}

// Reuses the widget for another contact. The hover state is kept, because the pointer may still be
// over the row.
void ContactItem::setEntry(Contact contact, int row, qint64 roleCode)
{
    m_contact = std::move(contact);
    m_row = row;
    m_roleCode = roleCode;
    refresh();
}

void ContactItem::refresh()
{
    m_name->setText(m_contact.fullName.value_or(QString()));
    m_mobile->setText(m_contact.mobile.value_or(QString()));
    // A missing address and an empty one are treated alike: the line is hidden and takes no space
    // in the layout.
    const bool address = showsAddress(m_roleCode) && !m_contact.address.value_or(QString()).isEmpty();
    m_address->setText(m_contact.address.value_or(QString()));
    m_address->setVisible(address);
    // A hidden button leaves its width to the texts, so they are laid out anew when the pointer
    // enters or leaves.
    m_copy->setVisible(m_hovered);
}

void ContactItem::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    refresh();
    // refresh() only sets up the children; the background colour is chosen in paintEvent() and
    // needs a repaint.
    update();
}

void ContactItem::tap()
{
    if (m_roleCode == ContactApi::kCreatedRole)
        Q_EMIT editRequested(m_contact, m_row, m_roleCode);
    else
        Q_EMIT openFilesRequested(m_contact, m_roleCode);
}

// In the created role a tap already opens the form, so only the delete question is left for this
// gesture. Other roles get a menu with both actions.
void ContactItem::secondaryAction()
{
    if (m_roleCode == ContactApi::kCreatedRole)
        askDelete();
    else
        showActions();
}

void ContactItem::copyMobile() { copyToClipboard(m_contact.mobile.value_or(QString()), this); }

void ContactItem::askDelete()
{
    MessageSheet sheet = MessageSheet::confirmation(kDeleteMessage.toString(), {},
                                                    AppGlobals::assetsDirectory() + kDeleteAnimation.toString());
    QPointer self(this);
    // Contact, row and role are copied when the question is asked. setEntry() may give this widget
    // another contact while the sheet is open, and the answer must still name the one it was asked
    // about.
    const Contact contact = m_contact;
    const int row = m_row;
    const qint64 roleCode = m_roleCode;
    // If the row has been deleted by the time of the answer, no signal is sent.
    sheet.firstAction = [self, contact, row, roleCode] {
        if (self)
            Q_EMIT self->deleteConfirmed(contact, row, roleCode);
    };
    MessageSheetRoute::present(std::move(sheet), this);
}

void ContactItem::showActions()
{
    auto dialog = std::make_shared<SearchableListDialog>();
    dialog->title = QString();
    dialog->entries = {
        ListDialogItem{.title = kEditLabel.toString(), .icon = AppIcon::mdi(u"pencil"_s)},
        ListDialogItem{.title = kDeleteLabel.toString(), .icon = AppIcon::mdi(u"delete"_s)},
    };
    QPointer self(this);
    // `chosen` is the position in the entries above, so their order and these numbers must change
    // together. A value other than 0 or 1 does nothing.
    dialog->onSelect = [self](int chosen) {
        if (!self)
            return;
        if (chosen == 0)
            Q_EMIT self->editRequested(self->m_contact, self->m_row, self->m_roleCode);
        else if (chosen == 1)
            self->askDelete();
    };
    SearchableListDialog::show(dialog, this);
}

void ContactItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by 3 at the sides and 2 above and below: an item of 300 by 60 paints a box of 294 by
    // 56.
    const QRectF box = QRectF(rect()).adjusted(3, 2, -3, -2);
    QColor fill = AppPalette::card();
    if (m_hovered)
        fill = AppPalette::highlight();
    paintSurface(painter, box, CornerRadii::all(10), fill, 1);
}

void ContactItem::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHovered(true);
}

void ContactItem::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovered(false);
}

void ContactItem::mousePressEvent(QMouseEvent *event)
{
    // The right button acts on the press and returns, so it starts no timer. The base handler is
    // not called, as it would ignore the event and pass it to the parent.
    if (event->button() == Qt::RightButton) {
        secondaryAction();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // Cleared on each press too, since the release of a long press may go to the window it
        // opened and not come here.
        m_longPressed = false;
        m_pressTimer->start();
    }
}

void ContactItem::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Stopped first, so a release after 200 ms leaves no timeout to fire at 500 ms, on top of the
    // tap.
    m_pressTimer->stop();
    // Qt sends the release to the widget that was pressed, even from outside it, so dragging off
    // the row before letting go cancels the tap.
    if (!m_longPressed && rect().contains(event->position().toPoint()))
        tap();
    m_longPressed = false;
}

} // namespace dv
