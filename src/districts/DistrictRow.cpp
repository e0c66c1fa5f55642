#include "districts/DistrictRow.h"

#include "common/controls/ActionReveal.h"
#include "common/controls/Buttons.h"
#include "common/controls/CountBadge.h"
#include "common/controls/Surface.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ListDialogs.h"
#include "common/dialogs/Sheets.h"
#include "common/icons/IconView.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// The card behind a row: the whole card is one tap.
class RowCard : public TapArea {
public:
    using TapArea::TapArea;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        paintSurface(painter, box, CornerRadii::all(10), AppPalette::card(), 1);
        paintInk(painter, roundedPath(box, CornerRadii::all(10)));
    }
};

} // namespace

DistrictRow::DistrictRow(District district, int index, std::shared_ptr<const std::vector<District>> all,
                         QWidget *parent)
    : QWidget(parent)
    , m_district(std::move(district))
    , m_index(index)
    , m_all(std::move(all))
    , m_count(m_district.fileCount)
    , m_needsCount(m_district.fileCount == 0)
{
    setFixedHeight(kHeight);
    m_card = new RowCard(this);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_card);

    auto *row = new QHBoxLayout(m_card);
    row->setContentsMargins(5, 0, 5, 0);
    row->setSpacing(0);
    row->addSpacing(5);
    row->addWidget(new IconView(AppIcon::mdi(u"mapMarker"_s), 22, PaletteSlot::listIcon));
    row->addSpacing(5);
    m_title = new AppText(m_district.title.value_or(QString()),
                          {.size = 17, .overflow = TextOverflow::ellipsis, .maxLines = 1});
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(m_title, 1);
    m_badge = new CountBadge(0);
    row->addWidget(m_badge);
    m_countGap = new QWidget;
    m_countGap->setFixedWidth(10);
    row->addWidget(m_countGap);

    const auto button = [](const char *icon, ThemeColor color) {
        return new AppIconButton({.radius = 18, .background = PaletteSlot::background,
                                  .icon = AppIcon::mdi(QString::fromLatin1(icon)), .iconSize = 22, .iconColor = color});
    };
    const QColor green(0x2E, 0x7D, 0x32);
    m_edit = button("pencil", green);
    m_merge = button("merge", green);
    m_delete = button("deleteForever", QColor(0xE5, 0x39, 0x35));
    for (auto [width, content] : std::initializer_list<std::pair<int, QWidget *>>{
             {10, nullptr}, {36, m_edit}, {20, nullptr}, {36, m_merge}, {20, nullptr}, {36, m_delete}, {20, nullptr}}) {
        auto *reveal = new ActionReveal(width, content);
        reveal->setFixedHeight(40);
        m_reveals.append(reveal);
        row->addWidget(reveal);
    }
    m_menu = button("dotsVertical", PaletteSlot::actionIcon);
    row->addWidget(m_menu);

    connect(m_card, &TapArea::tapped, this, [this] { Q_EMIT opened(m_district); });
    connect(m_menu, &TapArea::tapped, this, [this] { toggleActions(); });
    connect(m_edit, &TapArea::tapped, this, [this] {
        toggleActions();
        Q_EMIT editRequested(m_index, m_district.id);
    });
    connect(m_merge, &TapArea::tapped, this, &DistrictRow::confirmMerge);
    connect(m_delete, &TapArea::tapped, this, &DistrictRow::confirmDelete);
    refresh();
}

std::vector<District> DistrictRow::mergeTargets() const
{
    std::vector<District> out;
    if (!m_all)
        return out;
    for (const District &district : *m_all) {
        if (district.id != m_district.id && district.serverId != m_district.serverId)
            out.push_back(district);
    }
    return out;
}

void DistrictRow::countFiles(const Counter &counter)
{
    if (!m_needsCount || m_counting)
        return;
    m_counting = true;
    refresh();
    m_count = counter ? counter(m_district) : 0;
    Q_EMIT counted(m_count);
    m_needsCount = false;
    m_counting = false;
    refresh();
}

void DistrictRow::toggleActions(std::optional<bool> show)
{
    m_actionsShown = show.value_or(!m_actionsShown);
    refresh();
    if (m_actionsShown)
        Q_EMIT actionsRevealed();
}

void DistrictRow::confirmDelete()
{
    toggleActions();
    QPointer self(this);
    const int index = m_index;
    const qint64 localId = m_district.id;
    MessageSheet sheet = MessageSheet::confirmation(
        kDeleteMessage.toString(),
        [self, index, localId] {
            if (self)
                Q_EMIT self->deleteConfirmed(index, localId);
        },
        AppGlobals::assetsDirectory() + kDeleteAnimation.toString());
    sheet.title = kConfirmTitle.toString();
    MessageSheetRoute::present(std::move(sheet), this);
}

void DistrictRow::confirmMerge()
{
    toggleActions();
    QPointer self(this);
    MessageSheet sheet = MessageSheet::confirmation(kMergeMessage.toString(), [self] {
        if (self)
            self->chooseMergeTarget();
    });
    sheet.title = kConfirmTitle.toString();
    MessageSheetRoute::present(std::move(sheet), this);
}

void DistrictRow::chooseMergeTarget()
{
    const std::vector<District> targets = mergeTargets();
    auto dialog = std::make_shared<SearchableListDialog>();
    dialog->title = kMergeListTitle.toString();
    dialog->icon = HeaderIcon{AppIcon::mdi(u"map"_s), 22};
    QStringList ids;
    for (const District &district : targets) {
        dialog->entries.append(ListDialogItem{.title = district.title.value_or(QString())});
        ids.append(district.serverId.value_or(QString()));
    }
    QPointer self(this);
    const QString sourceId = m_district.serverId.value_or(QString());
    // Entries carry no value of their own, so a choice comes as its position.
    dialog->onSelect = [self, sourceId, ids](int position) {
        if (self && position >= 0 && position < ids.size())
            Q_EMIT self->mergeChosen(sourceId, ids.at(position));
    };
    SearchableListDialog::show(dialog, this);
}

void DistrictRow::refresh()
{
    m_badge->setCount(m_count);
    m_badge->setVisible(m_count >= 1 && !m_counting);
    m_countGap->setVisible(m_count > 0 || m_counting);
    for (ActionReveal *reveal : m_reveals)
        reveal->setShown(m_actionsShown);
    m_menu->setIcon(AppIcon::mdi(m_actionsShown ? u"close"_s : u"dotsVertical"_s));
}

FileListArgs districtFilesArgs(const District &district)
{
    FileListArgs args;
    args.filters = {
        FilterCriterion::make(u"district_id"_s, QString::number(district.id)),
        FilterCriterion::make(u"trade_ref"_s, u"1"_s, u"16"_s),
        FilterCriterion::make(u"ignore_delete"_s, u"true"_s),
    };
    args.pageTitle = u"فایل های محله "_s + district.title.value_or(QString());
    args.isFiltered = true;
    args.channelPage = false;
    args.removeWhenDelete = false;
    args.isSearch = false;
    args.canSetArchiveDate = false;
    args.lottieAnimation = AppGlobals::assetsDirectory() + u"/image/placeholder/dravonel_empty.webp"_s;
    return args;
}

} // namespace dv
