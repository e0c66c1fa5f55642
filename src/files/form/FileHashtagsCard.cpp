/*
 * Draws the chosen hashtags as removable chips in rows that scroll sideways, with a button that
 * opens the picker. The card works on its own copy of the chosen list: refresh() takes it from the
 * form, while a removal or the picker changes it directly. After such a change redraw() makes new
 * chips and hands them to the wall, which settles their rows once and afterwards only repositions
 * them. Edits reach the form as events through the sink, so the card does not wait for a new form
 * state to show them.
 */
#include "files/form/FileHashtagsCard.h"

#include "common/controls/Buttons.h"
#include "common/geometry/Placement.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "files/form/FileFormCards.h"
#include "files/form/HashtagMultiPicker.h"
#include "services/hashtags/HashtagService.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

constexpr int kButtonSide = 30;
constexpr int kChipPadding = 5;
constexpr int kTitleGap = 10;

// Measuring and painting share this font; a different one in either place would make the chip's
// width wrong for its title.
QFont chipFont()
{
    QFont font(u"IranBakhFarsi"_s);
    font.setPixelSize(20);
    return font;
}

} // namespace

// HashtagChip

HashtagChip::HashtagChip(const Hashtag &hashtag, QWidget *parent)
    : QWidget(parent), m_hashtag(hashtag),
      m_remove(new AppIconButton({.radius = kButtonSide / 2.0, .background = QColor(Qt::transparent),
                                  .icon = AppIcon::mdi(u"close"_s), .iconSize = 20, .iconColor = PaletteSlot::text},
                                 this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The size is fixed from the title here, and the wall relies on it: it adds up chip widths
    // both when choosing rows and when placing.
    setFixedSize(sizeHint());
    const Placement placement(this);
    m_remove->setGeometry(placement.place(QRect(kChipPadding, (kHeight - kButtonSide) / 2, kButtonSide, kButtonSide)));
}

QSize HashtagChip::sizeHint() const
{
    // Rounded up so that a fractional advance does not cut the last letter. A title 60.2 wide
    // counts as 61, giving a chip of 5 + 30 + 10 + 61 + 10 = 116 pixels.
    const int title = static_cast<int>(std::ceil(QFontMetricsF(chipFont()).horizontalAdvance(m_hashtag.title.value_or(QString()))));
    return QSize(kChipPadding + kButtonSide + kTitleGap + title + 2 * kChipPadding, kHeight);
}

void HashtagChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSurface(painter, QRectF(rect()).adjusted(1, 1, -1, -1), CornerRadii::all(15), AppPalette::chipBackground(), 1);
    const Placement placement(this);
    const int start = kChipPadding + kButtonSide + kTitleGap;
    painter.setFont(chipFont());
    painter.setPen(AppPalette::text());
    painter.drawText(placement.place(QRectF(start, 0, width() - start, height())),
                     placement.textAlignment(Qt::AlignLeading | Qt::AlignVCenter), m_hashtag.title.value_or(QString()));
}

// HashtagChipWall

HashtagChipWall::HashtagChipWall(QWidget *parent) : QWidget(parent) {}

// Takes ownership of the new chips and deletes the previous ones, so the list must not contain a
// chip the wall already holds.
void HashtagChipWall::setChips(const QList<HashtagChip *> &chips)
{
    // Deleted at once, not later: chips() lists the wall's children, and leftovers would shift the
    // positions that removal depends on.
    qDeleteAll(m_chips);
    m_chips = chips;
    for (HashtagChip *chip : chips) {
        chip->setParent(this);
        chip->show();
    }
    m_rowOf.clear();
    std::array<int, kRows> ends{};
    for (HashtagChip *chip : std::as_const(m_chips)) {
        // Each chip goes to the row that is shortest so far, the upper one on a tie. With two rows
        // and no spacing, widths 100, 60 and 80 would land in rows 0, 1 and 1.
        const int row = static_cast<int>(std::min_element(ends.begin(), ends.end()) - ends.begin());
        m_rowOf.append(row);
        ends[row] += chip->width() + kSpacing;
    }
    // Takes off the spacing counted after the last chip; with no chips the result would be
    // negative, hence the lower bound of 0.
    m_contentWidth = std::max(0, *std::max_element(ends.begin(), ends.end()) - kSpacing);
    updateGeometry();
    place();
}

QSize HashtagChipWall::sizeHint() const
{
    return QSize(m_contentWidth, kRows * HashtagChip::kHeight + (kRows - 1) * kSpacing);
}

void HashtagChipWall::resizeEvent(QResizeEvent *) { place(); }

void HashtagChipWall::place()
{
    const Placement placement(this);
    // Adds up the row ends again from the stored rows, in the same chip order as setChips(), so a
    // resize moves chips without changing their rows.
    std::array<int, kRows> ends{};
    for (int i = 0; i < m_chips.size(); ++i) {
        HashtagChip *chip = m_chips.at(i);
        const int row = m_rowOf.at(i);
        chip->setGeometry(placement.place(QRect(ends[row], row * (HashtagChip::kHeight + kSpacing), chip->width(),
                                                HashtagChip::kHeight)));
        ends[row] += chip->width() + kSpacing;
    }
}

// FileHashtagsCard

FileHashtagsCard::FileHashtagsCard(FileFormView &form, FileFormSink &sink, HashtagService &hashtags, QWidget *parent)
    : FormCardFrame(parent), m_form(form), m_sink(sink), m_hashtags(hashtags)
{
    column()->addWidget(new AppText(u"برچسب"_s, {.size = 20, .bold = true}, this));
    m_gap = new QWidget(this);
    m_gap->setFixedHeight(10);
    column()->addWidget(m_gap);
    m_scroll = cardScrollArea(this);
    m_scroll->setWidgetResizable(false);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setFixedHeight(HashtagChipWall::kRows * HashtagChip::kHeight + 2 * HashtagChipWall::kSpacing + 10);
    m_wall = new HashtagChipWall(m_scroll);
    m_scroll->setWidget(m_wall);
    column()->addWidget(m_scroll);
    column()->addStretch();
    column()->addSpacing(10);
    m_pick = new AppButton({.height = 45, .label = u"انتخاب برچسب"_s, .radii = CornerRadii::all(22.5)}, this);
    connect(m_pick, &TapArea::tapped, this, [this] { openPicker(); });
    column()->addWidget(m_pick);
    // Comes last because redraw() uses the gap, the scroll area and the wall made above.
    refresh();
}

void FileHashtagsCard::refresh()
{
    // Replaces the card's own list, so whatever it held that the form does not have is dropped.
    m_chosen = m_form.selectedHashtags();
    redraw();
}

QList<HashtagChip *> FileHashtagsCard::chips() const { return m_wall->findChildren<HashtagChip *>(); }

void FileHashtagsCard::redraw()
{
    const bool any = !m_chosen.empty();
    setFixedHeight(any ? kFullHeight : kEmptyHeight);
    m_gap->setVisible(any);
    m_scroll->setVisible(any);
    QList<HashtagChip *> made;
    for (int i = 0; i < int(m_chosen.size()); ++i) {
        auto *chip = new HashtagChip(m_chosen.at(i), m_wall);
        QPointer<HashtagChip> guard(chip);
        connect(chip->removeButton(), &TapArea::tapped, this, [this, guard] {
            if (!guard)
                return;
            const QList<HashtagChip *> shown = chips();
            // The chip's place in the chosen list is its place among the chips.
            const int position = static_cast<int>(std::find(shown.begin(), shown.end(), guard.data()) - shown.begin());
            // Queued because remove() ends in deleting the chips, including the one whose button
            // is still emitting this tap. Only the position travels, so nothing refers to the
            // deleted chip afterwards.
            QMetaObject::invokeMethod(this, [this, position] { remove(position); }, Qt::QueuedConnection);
        });
        made.append(chip);
    }
    m_wall->setChips(made);
    // The scroll area does not resize its widget, so the wall has to be given its new content size
    // here.
    m_wall->resize(m_wall->sizeHint());
}

void FileHashtagsCard::remove(int position)
{
    // Also covers a chip that was not found, whose position equals the number of chips, and a list
    // that became shorter before the queued call ran.
    if (position < 0 || position >= int(m_chosen.size()))
        return;
    // The event reads the element, so it must be sent before the erase.
    m_sink.add(FileFormHashtagRemoved{m_chosen.at(position)});
    m_chosen.erase(m_chosen.begin() + position);
    redraw();
}

void FileHashtagsCard::openPicker()
{
    auto picker = std::make_shared<HashtagMultiPicker>();
    picker->all = m_form.allHashtags();
    picker->selected = m_chosen;
    // While the access rights are not known, adding is off.
    picker->canAdd = m_form.access() && m_form.access()->isManager();
    // The callbacks may run after the card is gone, so they check this pointer before touching it.
    QPointer<FileHashtagsCard> self(this);
    picker->onSubmit = [self](const std::vector<Hashtag> &list) {
        if (!self)
            return;
        self->m_chosen = list;
        self->redraw();
        // An empty choice leaves the form's hashtags as they are.
        if (!list.empty())
            self->m_sink.add(FileFormHashtagsChosen{list});
    };
    // Puts the new hashtag into the form's shared list in place, then sends the form's chosen list
    // with the new one appended, not the card's own list.
    picker->onAdded = [self](const Hashtag &added) {
        if (!self)
            return;
        self->m_form.allHashtags().push_back(added);
        std::vector<Hashtag> chosen = self->m_form.selectedHashtags();
        chosen.push_back(added);
        self->m_sink.add(FileFormHashtagsChosen{chosen});
        // A form that drew its state again meanwhile has handed the card the new one already.
        const auto &shown = self->m_chosen;
        // Compared by id, so the chip is not doubled. If the card held 3 and hashtag 7 was added,
        // a refresh during the event already gives 3 and 7, and nothing is appended.
        if (std::none_of(shown.begin(), shown.end(), [&](const Hashtag &h) { return h.id == added.id; }))
            self->m_chosen.push_back(added);
        self->redraw();
    };
    // Captures the service itself rather than the card, so creating a hashtag does not need the
    // card alive; the service must outlive the picker's use of it.
    HashtagService &service = m_hashtags;
    picker->create = [&service](QString title) { return service.save(std::move(title)); };
    HashtagMultiPicker::show(picker, this);
}

} // namespace dv
