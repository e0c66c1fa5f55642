/*
 * Draws the filter page from the state of its FilterBloc, sends the user's choices back as events
 * and carries out the save. Each published state reaches draw, whose status decides whether the
 * rows are rebuilt, a list of options opens or the fields are left alone. A rebuild makes the rows
 * anew, so a row pointer holds only until the next one. Saving either hands the criteria to the
 * opener and closes the page, or counts the matching files and opens the file list, which can send
 * changed criteria back. The save suspends several times and the page may be gone after a wait, so
 * it checks a guarded pointer before touching members again.
 */
#include "filter/FilterPage.h"

#include "common/clock/KitSleep.h"
#include "common/controls/Buttons.h"
#include "common/controls/Indicators.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/ListDialogs.h"
#include "common/messages/AppToast.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/RouteArguments.h"
#include "common/routing/TabActions.h"
#include "common/text/AppText.h"
#include "widgets/form/DistrictPicker.h"
#include "widgets/form/FilterLabelSelector.h"
#include "services/files/FileListArgs.h"
#include "filter/FilterRows.h"
#include "objectdb/StoreError.h"
#include "repositories/AccessRights.h"
#include "server/JsonFields.h"
#include "shell/RoutePages.h"
#include "shell/RouteTable.h"
#include "shell/SessionManager.h"

#include <QtWidgets/QHBoxLayout>

#include <boost/json/parse.hpp>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

constexpr QStringView kDistrictSeparator = u"#,#,#,#";
constexpr QStringView kFailedText = u"خطایی رخ داده است (کد 102)";
constexpr double kPillRadius = 25;

bool hasKey(const std::vector<FilterCriterion> &criteria, QStringView key)
{
    return std::any_of(criteria.begin(), criteria.end(), [&](const FilterCriterion &c) { return c.key == key; });
}

// What the save hands the file list: the criteria with the label and the districts of
// their rows, unless a criterion of that key is there already.
std::vector<FilterCriterion> savedCriteria(const FilterState &state)
{
    // Works on a copy, so the added label and district criteria do not enter the page's own state
    // and a second save does not find them there.
    std::vector<FilterCriterion> criteria = state.criteria;
    // Unset and -1 both fail the test and add nothing; label 3 adds the value "3".
    if (state.label.value_or(0) > 0 && !hasKey(criteria, u"label"))
        criteria.push_back(FilterCriterion::make(u"label"_s, QString::number(*state.label)));
    if (!state.selectedDistricts.empty() && !hasKey(criteria, u"district_array")) {
        QStringList ids;
        QStringList titles;
        // Both lists grow together, so ids and titles stay in the same order and number even when
        // a district lacks one of them.
        for (const District &district : state.selectedDistricts) {
            ids << district.serverId.value_or(QString());
            titles << district.title.value_or(QString());
        }
        // Ids "12" and "15" become the single value "12#,#,#,#15".
        FilterCriterion districts = FilterCriterion::make(u"district_array"_s, ids.join(kDistrictSeparator));
        districts.title = titles.join(u" , "_s);
        criteria.push_back(std::move(districts));
    }
    return criteria;
}

// An unset code becomes empty text, so it stays distinct from the code 0.
QString textOf(std::optional<qint64> code) { return code ? QString::number(*code) : QString(); }

// The list a file list hands back ("تغییر فیلترها") as the holder's new criteria.
PendingRouteResult criteriaReceiver(QPointer<FilterBloc> holder)
{
    // The receiver can outlive the page, hence the guarded holder. A value that is not exactly a
    // QString is ignored.
    return [holder](const QVariant &value) {
        if (!holder || value.metaType() != QMetaType::fromType<QString>())
            return;
        boost::system::error_code error;
        // The parser reads through a view that owns nothing, so the bytes need a named variable
        // that lives until parsing ends.
        const QByteArray utf8 = value.toString().toUtf8();
        const boost::json::value json =
            boost::json::parse(boost::json::string_view(utf8.constData(), std::size_t(utf8.size())), error);
        if (error || !json.is_array())
            return;
        // The whole list is read before the event is added, so one unreadable criterion leaves the
        // working criteria untouched.
        try {
            holder->add(CriteriaReplaced{FilterCriterion::listFromJson(json.get_array())});
        } catch (const JsonTypeError &) {
        }
    };
}

// The searchable list of the options, titled; the chosen one goes to the holder.
AppDialog *showOptionPicker(QWidget *context, const QPointer<FilterBloc> &holder, const QString &title,
                            const QString &icon, const std::vector<FormToggle> &options,
                            std::function<void(FilterBloc &, const FormToggle &)> choose)
{
    auto dialog = std::make_shared<SearchableListDialog>();
    dialog->title = title;
    dialog->icon = HeaderIcon{AppIcon::mdi(icon), 22};
    // The chosen position is used as an index into options, so each option needs its entry in the
    // same order, even one without a title.
    for (const FormToggle &option : options)
        dialog->entries.append(ListDialogItem{.title = option.title.value_or(QString())});
    // Options are captured by copy because the caller's vector is gone by the time the user
    // chooses. The holder is checked since it may be gone too.
    dialog->onSelect = [holder, options, choose = std::move(choose)](int position) {
        if (holder && position >= 0 && position < int(options.size()))
            choose(*holder, options[std::size_t(position)]);
    };
    return SearchableListDialog::show(dialog, context);
}

AppDialog *showBusyDialog(QWidget *context)
{
    AppDialogOptions options;
    options.width = 340;
    options.showHeader = false;
    options.showClose = false;
    options.showDivider = false;
    // With neither a close button nor dismissal by the barrier, the dialog has to be closed by
    // code; save does so before it returns.
    options.barrierDismissible = false;
    options.body = [](QWidget *parent, const Redraw &) -> QWidget * {
        auto *box = new QWidget(parent);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(20, 20, 20, 20);
        row->setSpacing(15);
        row->addWidget(new AppSpinner(SpinnerSize::small, QColor(0x0D, 0x47, 0xA1), 2, box));
        row->addWidget(new AppText(FilterPage::kBusyText.toString(), {.size = 18}, box), 1);
        return box;
    };
    return AppDialog::present(options, context);
}

} // namespace

// The opener's receiver is taken while the page is built and kept in m_opener until a save calls
// it.
FilterPage::FilterPage(ApiSession &api, LocalStore &hub, const QString &query, QWidget *parent)
    : FilterPageFrame(
          // One pill: the reset button at the start (the right), rounded on its outer side.
          {.title = kTitle.toString(),
           .rowMargins = QMargins(10, 10, 10, 10),
           .rowSpacing = 10,
           .barMargins = QMargins(10, 7, 10, 8),
           .barHeight = kBarHeight,
           .firstButton = {.height = 50, .background = QColor(0xD3, 0x2F, 0x2F), .label = u"لغو فیلترها"_s,
                           .labelSize = 20, .radii = CornerRadii{0, kPillRadius, kPillRadius, 0}},
           .secondButton = {.height = 50, .background = QColor(0x0D, 0x47, 0xA1), .label = u"ذخیره فیلترها"_s,
                            .labelSize = 20, .radii = CornerRadii{kPillRadius, 0, 0, kPillRadius}}},
          parent)
    , m_api(api)
    , m_hub(hub)
    , m_opener(takePendingRouteResult())
{
    connect(resetButton(), &TapArea::tapped, this, [this] { m_bloc->add(FiltersReset{}); });
    connect(saveButton(), &TapArea::tapped, this, [this] { save(); });
    // The bar stays hidden until rebuild finds both a trade and a property type chosen.
    bar()->hide();

    m_bloc = new FilterBloc(api, hub, this);
    // Connected before the load event is added, so the first published state is drawn as well.
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    m_bloc->add(FilterLoadEvent{query});
}

FilterPickerRow *FilterPage::tradeRow() const { return m_tradeRow; }

FilterPickerRow *FilterPage::propertyRow() const { return m_propertyRow; }

FilterDistrictField *FilterPage::districtField() const { return m_districts; }

FilterLabelSelector *FilterPage::labelRow() const { return m_label; }

AppDialog *FilterPage::busyDialog() const { return m_busy; }

void FilterPage::draw(const FilterState &state)
{
    switch (state.status) {
    case FilterStatus::open:
    case FilterStatus::normal: rebuild(state); break;
    case FilterStatus::selectTrade: pickTrade(); break;
    case FilterStatus::selectProperty: pickProperty(); break;
    // The fields hold what was typed.
    case FilterStatus::valueChanged: break;
    }
}

void FilterPage::clearRows()
{
    // The pointers are reset together with the rows, so accessors such as tradeRow return null
    // instead of a removed widget until rebuild sets them.
    FilterPageFrame::clearRows();
    m_tradeRow = nullptr;
    m_propertyRow = nullptr;
    m_ranges.clear();
    m_districts = nullptr;
    m_cards.clear();
    m_label = nullptr;
}

void FilterPage::rebuild(const FilterState &state)
{
    // Read before the rows are cleared, because finishRows needs the old position after the new
    // rows are in place.
    const int scrolledTo = scrolled();
    clearRows();
    const auto insert = [this](QWidget *row) { addRow(row); };
    // Placeholders are negative, so trade 3 with property type -1 does not count as chosen and
    // shows the picker rows without fields or bar.
    const bool chosen = state.tradeType.value_or(0) > 0 && state.propertyType.value_or(0) > 0;
    bar()->setVisible(state.status != FilterStatus::open && chosen);
    if (state.status == FilterStatus::open)
        return;
    const QPointer<FilterBloc> holder(m_bloc);

    if (state.canChangeTrade) {
        m_tradeRow = new FilterPickerRow(state.tradeTitle.value_or(FilterBloc::kChooseTradeText.toString()));
        connect(m_tradeRow, &TapArea::tapped, this, [this] { m_bloc->add(TradePickerRequested{}); });
        insert(m_tradeRow);
        // The offered property types depend on the trade, so this row waits for one.
        if (state.tradeType.value_or(0) > 0) {
            m_propertyRow = new FilterPickerRow(state.propertyTitle.value_or(u"نوع ملک رو انتخاب کنید"_s));
            connect(m_propertyRow, &TapArea::tapped, this, [this] { m_bloc->add(PropertyPickerRequested{}); });
            insert(m_propertyRow);
        }
    }
    if (chosen) {
        // The date range comes from no form card, so its input is built by hand; onRange stores it
        // under "date.register".
        FormInput date;
        date.parentKey = u"date"_s;
        date.key = u"register"_s;
        date.title = u"تاریخ"_s;
        const auto addRange = [&](const FormInput &input) {
            auto *field = new FilterRangeField(holder, input, state);
            m_ranges.append(field);
            insert(field);
        };
        addRange(date);
        if (!state.formCards.empty()) {
            for (const auto &input : state.formCards.front().inputs.items()) {
                // Districts have their own field below, so inputs under "district" are left out
                // here, as is "city". An input whose keys are unset passes both comparisons.
                if (input->filter && input->parentKey != u"district"_s && input->key != u"city"_s)
                    addRange(*input);
            }
        }
        // Stays empty for anyone but a manager, so the field then receives no way to create
        // districts.
        DistrictCreator create;
        if (AccessRights::ofCurrentUser(m_hub).isManager())
            create = districtCreator(m_api, m_hub);
        m_districts = new FilterDistrictField(holder, state, std::move(create));
        insert(m_districts);
        // Card 0 has already supplied the range fields, so the sections start at 1. With no card
        // or just one the loop does not run.
        for (std::size_t i = 1; i < state.formCards.size(); ++i) {
            auto *section = new FilterCardSection(holder, state.formCards[i], state);
            m_cards.append(section);
            insert(section);
        }
        if (!state.hashtags.empty()) {
            // The hashtags are wrapped as a form card so that they use the same section widget as
            // the other cards.
            auto *section = new FilterCardSection(holder, hashtagCard(state.hashtags), state);
            m_cards.append(section);
            insert(section);
        }
        // The holder is passed as the FilterLabelReceiver, whose call becomes a LabelSelected
        // event.
        m_label = new FilterLabelSelector(state.label.value_or(-1), m_bloc);
        insert(m_label);
    }
    finishRows(scrolledTo);
}

AppDialog *FilterPage::pickTrade()
{
    const std::vector<FormToggle> options = m_bloc->search().tradeOptions();
    // The request arrives through a published state, not directly from the tap, so the page may be
    // hidden by now; it then opens no list.
    if (!isVisible())
        return nullptr;
    return showOptionPicker(this, m_bloc, u"نوع معامله"_s, u"handshakeOutline"_s, options,
                            [](FilterBloc &holder, const FormToggle &option) {
                                holder.add(TradeSelected{option.key.value_or(0), option.title.value_or(QString())});
                            });
}

AppDialog *FilterPage::pickProperty()
{
    const qint64 trade = m_bloc->state().tradeType.value_or(0);
    // The property types are the toggles of the first card found under the placeholder type: trade
    // 3 asks with -1, trade 7 with -2. The check for an empty result must precede front().
    const std::vector<FormCard> cards = m_bloc->search().formCardsForTrade(trade, trade < 5 ? -1 : -2);
    if (cards.empty() || !isVisible())
        return nullptr;
    std::vector<FormToggle> options;
    for (const auto &toggle : cards.front().toggles.items())
        options.push_back(*toggle);
    return showOptionPicker(this, m_bloc, u"نوع ملک"_s, u"officeBuilding"_s, options,
                            [](FilterBloc &holder, const FormToggle &option) {
                                holder.add(PropertyTypeSelected{option.key.value_or(0), option.title.value_or(QString())});
                            });
}

void FilterPage::closeBusy()
{
    if (m_busy)
        m_busy->close();
    // Cleared after closing, so a repeated call does nothing.
    m_busy = nullptr;
}

QCoro::Task<> FilterPage::save()
{
    // A second tap during a running save is ignored; otherwise two counts and two file lists could
    // result.
    if (m_saving)
        co_return;
    m_saving = true;
    const QPointer<FilterPage> self(this);
    const QPointer<AppDialog> busy = showBusyDialog(this);
    m_busy = busy;
    // Waits for the dialog's result so that what follows starts after it has closed. The lambda is
    // a coroutine reading its own capture, which is sound because the closure is a local of save
    // and is awaited here.
    const auto closeBusyAndWait = [busy]() -> QCoro::Task<> {
        if (!busy)
            co_return;
        busy->close();
        co_await busy->result();
    };
    // Gives the event loop time to show the dialog before the count, which for a manager runs
    // without yielding.
    co_await kitSleep(std::chrono::milliseconds(100));
    if (!self) {
        co_await closeBusyAndWait();
        co_return;
    }
    // A copy, so events handled during the count cannot mix newer values into this save.
    const FilterState state = m_bloc->state();

    if (state.returnResults) {
        if (m_opener && *m_opener) {
            // The receiver takes the two "trade" criteria by position: trade, then property type.
            std::vector<FilterCriterion> handed{FilterCriterion::make(u"trade"_s, textOf(state.tradeType)),
                                                FilterCriterion::make(u"trade"_s, textOf(state.propertyType))};
            handed.insert(handed.end(), state.criteria.begin(), state.criteria.end());
            // The exchange empties m_opener before the receiver runs, so it is called at most
            // once.
            std::exchange(m_opener, std::nullopt).value()(QVariant(jsonText(FilterCriterion::listToJson(handed))));
        }
        co_await closeBusyAndWait();
        // Reached without an opener as well: the page then closes and hands nothing back.
        if (self) {
            m_saving = false;
            closeScreen(this);
        }
        co_return;
    }

    std::vector<FilterCriterion> criteria = savedCriteria(state);
    std::optional<quint64> count;
    try {
        // The free function does not use the holder, so a count in progress survives the page's
        // end. The criteria are copied in because the file list needs them afterwards.
        count = co_await countMatchingFiles(m_api, m_hub, criteria, state.propertyType, state.tradeType);
    } catch (const StoreError &) {
        // A catch block may not contain co_await, so the failure is only marked here and handled
        // below. An empty count differs from 0, which still opens the list.
        count = std::nullopt;
    }
    if (!self) {
        co_await closeBusyAndWait();
        co_return;
    }
    m_saving = false;
    if (!count) {
        co_await closeBusyAndWait();
        showToast(kFailedText.toString(), true);
        co_return;
    }
    FileListArgs args;
    args.tradeType = state.tradeType;
    args.propertyType = state.propertyType;
    args.filters = std::move(criteria);
    args.channelPage = false;
    args.pageTitle = u"تعداد "_s + QString::number(*count) + u" فایل پیدا شد"_s;
    args.removeWhenDelete = true;
    args.isSearch = true;
    args.isFiltered = false;
    args.canSetArchiveDate = false;
    args.lottieAnimation = AppGlobals::assetsDirectory() + u"/image/placeholder/search_empty.webp"_s;
    // Read before the wait for the dialog: if the page was already hidden when the count ended, no
    // file list opens.
    const bool shown = isVisible();
    co_await closeBusyAndWait();
    if (!self || !shown)
        co_return;
    // The receiver turns criteria sent back by the list into a CriteriaReplaced event, which
    // redraws this page.
    co_await pushRouteForResult(this, u"file_list"_s, queryArguments(args.toJson()), criteriaReceiver(m_bloc));
}

QWidget *buildFilterPage(const RouteRequest &request, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    // Without a session in scope the route still gets a widget, an empty one.
    if (!session)
        return new QWidget(parent);
    return new FilterPage(session->apiSession(), session->store(), routeText(request.value), parent);
}

} // namespace dv
