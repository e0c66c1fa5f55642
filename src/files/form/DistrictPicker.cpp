/*
 * Lets the user choose districts from a list, search it and add a new district on the server.
 * DistrictPickerView works on copies of the picker's lists: typing narrows m_shown, taps change
 * m_selection, and render() rebuilds the rows from both. Results leave through the picker's
 * onSubmit and onAdded callbacks, which are called after the dialog has been told to close.
 * RequestedDistrictsPanel opens this picker from the file form, shows the chosen districts as
 * chips and passes changes on to FileFormBloc as events. It keeps its own list in m_districts, and
 * redraw() has to follow each change to it.
 */
#include "files/form/DistrictPicker.h"

#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/controls/CheckControls.h"
#include "common/controls/Indicators.h"
#include "common/controls/ListDialogRow.h"
#include "common/controls/ScrollStyle.h"
#include "common/controls/TextController.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/ModalRoute.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "files/form/FileFormBloc.h"
#include "repositories/DistrictRepository.h"
#include "repositories/ServiceLocator.h"
#include "server/ApiClient.h"
#include "server/ApiSession.h"
#include "server/JsonFields.h"
#include "server/TokenPair.h"
#include "services/files/PublicAd.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

namespace {
constexpr int kButtonSide = 40;
constexpr int kGap = 10;
const QColor kBlue(0x0D, 0x47, 0xA1);
const QColor kRed(0xE5, 0x39, 0x35);

AppIconButton *squareButton(const QString &icon, const QColor &background, QWidget *parent)
{
    return new AppIconButton({.background = background, .icon = AppIcon::mdi(icon), .iconSize = 22,
                              .iconColor = QColor(0xFF, 0xFF, 0xFF), .width = kButtonSide, .height = kButtonSide},
                             parent);
}

// One row of the picker: a tick box in multi-select mode, then the title.
class DistrictRow : public TapArea {
public:
    // An empty ticked means single choice: no box is made and the title is centred. Otherwise the
    // box starts in the given state and the title is aligned to the leading edge.
    DistrictRow(const QString &title, std::optional<bool> ticked, QWidget *parent) : TapArea(parent)
    {
        setFixedHeight(48);
        setCursor(Qt::PointingHandCursor);
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(8, 0, 8, 0);
        if (ticked) {
            m_box = new AppCheckBox(*ticked, this);
            line->addWidget(m_box);
        }
        line->addWidget(new AppText(title, {.size = 17, .align = ticked ? Qt::AlignLeading | Qt::AlignVCenter
                                                                         : Qt::AlignCenter,
                                            .maxLines = 1},
                                    this),
                        1);
    }
    // Null in single-choice mode, so callers test it first.
    AppCheckBox *box() const { return m_box; }

private:
    AppCheckBox *m_box = nullptr;
};
} // namespace

// Asks the server to create the district and saves the returned record in the local store. No
// answer gives nothing, and reading and saving run inside readAnswerOrReport(). The coroutine
// holds api and hub by reference across the wait, so both must outlive it; the title is taken by
// value and lives in the coroutine itself.
QCoro::Task<std::optional<District>> createDistrict(ApiSession &api, LocalStore &hub,
                                                    std::function<TokenPair()> tokens, QString title)
{
    json::object body;
    body["title"] = toJsonString(title);
    ApiClient &client = api.client();
    const auto answer =
        co_await client.request(ApiRequest(u"district"_s, tokens()).withMethod(u"POST"_s).withData(std::move(body)));
    if (!answer)
        co_return std::nullopt;
    co_return readAnswerOrReport(client, [&] {
        return ServiceLocator::get<DistrictRepository>(hub)->saveDistrictFromJson(jsonMap(*answer, "data"));
    });
}

std::function<QCoro::Task<std::optional<District>>(QString)> districtCreator(FileFormBloc &bloc)
{
    // The returned function may be kept longer than the form, so it holds the bloc weakly and
    // yields nothing once the bloc is gone. The capture belongs to the function object and not to
    // the coroutine, which is why form is read only before the wait.
    QPointer<FileFormBloc> form(&bloc);
    return [form](QString title) -> QCoro::Task<std::optional<District>> {
        if (!form)
            co_return std::nullopt;
        co_return co_await createDistrict(form->api(), form->hub(), form->tokens(), std::move(title));
    };
}

AppDialog *showDistrictMultiPicker(const std::shared_ptr<DistrictMultiPicker> &picker, QWidget *context)
{
    AppDialogOptions options;
    options.width = 550;
    options.title = u"انتخاب محله"_s;
    options.icon = HeaderIcon{AppIcon::mdi(u"mapMarker"_s), 22};
    // The view brings its own search field, which doubles as the input for a new name, so the
    // dialog shows none.
    options.showSearch = false;
    options.showClose = true;
    options.body = BodyBuilder([picker](QWidget *parent, const Redraw &) -> QWidget * {
        return new DistrictPickerView(picker, parent);
    });
    return AppDialog::present(options, context);
}

// The selection and the shown list are read from m_picker, because the picker parameter has
// already been moved from. m_picker must therefore be declared before both in the class. Both are
// copies, so closing without submitting leaves the caller's lists alone.
DistrictPickerView::DistrictPickerView(std::shared_ptr<DistrictMultiPicker> picker, QWidget *parent)
    : QWidget(parent), m_picker(std::move(picker)), m_selection(m_picker->preselected), m_shown(m_picker->all)
{
    setFixedHeight(kHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(15, 10, 15, 10);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->setSpacing(0);
    m_search = new AppSearchField({.hint = u"جستجو"_s, .fontSize = 18}, this);
    header->addWidget(m_search, 1);
    // Both the permission and a create function are needed; without them the two buttons are not
    // made, and render() tests m_add for that.
    if (m_picker->canAdd && m_picker->create) {
        m_cancel = squareButton(u"close"_s, kRed, this);
        m_add = squareButton(u"plus"_s, kBlue, this);
        header->addSpacing(kGap);
        header->addWidget(m_cancel);
        header->addSpacing(4);
        header->addWidget(m_add);
        m_cancel->setFixedWidth(0);
        // The cancel button grows in while a new name is typed.
        m_grow.setDuration(kGrowMs);
        // The animation runs from 0 to 1 as a share of the full width: 0.5 makes the button 20
        // pixels wide. render() sets the start and end values.
        connect(&m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_cancel->setFixedWidth(qRound(kButtonSide * value.toDouble()));
        });
        connect(m_add, &TapArea::tapped, this, &DistrictPickerView::pressAdd);
        connect(m_cancel, &TapArea::tapped, this, &DistrictPickerView::pressCancel);
    }
    column->addLayout(header);

    m_spinner = new AppSpinner(SpinnerSize::large, kBlue, 4, this);
    column->addWidget(m_spinner, 1, Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    styleKitScrollBars(m_scroll);
    m_list = new QWidget(m_scroll);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // The stretch stays the last item and pushes a short list to the top; render() inserts the
    // rows in front of it.
    m_rows->addStretch();
    m_scroll->setWidget(m_list);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
    if (m_picker->multiSelect) {
        m_submit = new AppButton({.height = 50, .label = u"ثبت"_s, .labelSize = 18}, this);
        column->addWidget(m_submit);
        connect(m_submit, &TapArea::tapped, this, &DistrictPickerView::submit);
    }
    // This also runs while a new name is typed, so existing districts with a matching title stay
    // in view.
    connect(m_search, &AppSearchField::changed, this, &DistrictPickerView::filter);
    render();
}

// The stretch has no widget and is skipped. The result is a list of its own, so render() can take
// rows out of the layout while walking through it.
QList<QWidget *> DistrictPickerView::rows() const
{
    QList<QWidget *> out;
    for (int i = 0; i < m_rows->count(); ++i) {
        if (QWidget *row = m_rows->itemAt(i)->widget())
            out.append(row);
    }
    return out;
}

// Compares local ids, so a copy of the same stored row counts as selected.
bool DistrictPickerView::isSelected(const District &district) const
{
    return std::any_of(m_selection.begin(), m_selection.end(), [&](const District &d) { return d.id == district.id; });
}

// Only the shown rows change: a district that was ticked and is then filtered out stays in
// m_selection and is still submitted. An empty text matches every title, while a district without
// a title is left out.
void DistrictPickerView::filter(const QString &text)
{
    const QString wanted = normaliseDigits(text).toLower();
    m_shown.clear();
    for (const District &district : m_picker->all) {
        if (district.title && district.title->toLower().contains(wanted))
            m_shown.push_back(district);
    }
    render();
}

// Adding does not look for a duplicate, so selected may be true only for a district that is not in
// the selection yet. Removing goes by local id.
void DistrictPickerView::toggleSelection(const District &district, bool selected)
{
    if (selected) {
        m_selection.push_back(district);
        return;
    }
    std::erase_if(m_selection, [&](const District &d) { return d.id == district.id; });
}

// The index refers to m_shown, not to the full list. With multiple choice a tap flips the district
// and the dialog stays open; with single choice it closes and reports that one district.
void DistrictPickerView::tapRow(int shown)
{
    if (shown < 0 || shown >= int(m_shown.size()))
        return;
    const District district = m_shown[std::size_t(shown)];
    if (m_picker->multiSelect) {
        toggleSelection(district, !isSelected(district));
        render();
        return;
    }
    // Closing may destroy this view, so the callback and the district are copies taken beforehand.
    const auto onSubmit = m_picker->onSubmit;
    close();
    if (onSubmit)
        onSubmit({district});
}

void DistrictPickerView::submit()
{
    // Copied before closing for the same reason as in tapRow().
    const auto onSubmit = m_picker->onSubmit;
    const auto chosen = m_selection;
    close();
    if (onSubmit)
        onSubmit(chosen);
}

// The button has two roles: the first press turns the search field into the name field, the second
// sends the name. While a save runs, presses are ignored, so one name is not created twice.
void DistrictPickerView::pressAdd()
{
    if (m_saving)
        return;
    if (!m_addMode) {
        m_addMode = true;
        render();
        return;
    }
    // The returned task is not awaited; a QCoro task starts at once and runs on without an owner.
    addDistrict();
}

void DistrictPickerView::pressCancel()
{
    // The typed text is not cleared, so the list stays filtered by it.
    m_addMode = false;
    render();
}

QCoro::Task<> DistrictPickerView::addDistrict()
{
    QPointer self(this);
    // A pointer of its own keeps the picker and its callbacks alive when the view goes away during
    // the wait.
    const auto picker = m_picker;
    m_saving = true;
    render();
    const auto added = co_await picker->create(m_search->controller()->text());
    // The dialog was closed while the request ran. The district exists all the same, so the caller
    // is still told, but no member may be touched.
    if (!self) {
        if (added && picker->onAdded)
            picker->onAdded(*added);
        co_return;
    }
    m_saving = false;
    // After a failure the dialog stays open and returns to search mode, with the list visible
    // again.
    if (!added) {
        m_addMode = false;
        render();
        co_return;
    }
    close();
    if (picker->onAdded)
        picker->onAdded(*added);
}

void DistrictPickerView::close()
{
    if (auto *route = ModalRoute::of(this))
        route->close();
}

// Brings every control in line with m_addMode, m_saving, m_selection and m_shown; call it after
// changing any of them from outside a row's own box.
void DistrictPickerView::render()
{
    if (m_add) {
        m_add->setIcon(AppIcon::mdi(m_addMode ? u"check"_s : u"plus"_s));
        const double target = m_addMode ? 1 : 0;
        // Starting from the current width lets the button turn back halfway: at 10 of 40 pixels it
        // shrinks from 0.25 to 0. At its target already, it is left alone.
        const double now = m_cancel->width() / double(kButtonSide);
        if (now != target) {
            m_grow.stop();
            m_grow.setStartValue(now);
            m_grow.setEndValue(target);
            m_grow.start();
        }
    }
    // The controller holds the typed text, so the same one is handed back when the hint changes.
    m_search->setConfiguration({.hint = m_addMode ? u"نام محله"_s : u"جستجو"_s, .fontSize = 18,
                                .controller = m_search->controller()});
    m_spinner->setVisible(m_saving);
    m_scroll->setVisible(!m_saving);
    if (m_submit)
        m_submit->setVisible(!m_saving);
    // Made again from the shown list; a row may be the one whose tap runs this.
    for (QWidget *row : rows()) {
        m_rows->removeWidget(row);
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }
    for (std::size_t i = 0; i < m_shown.size(); ++i) {
        const District &district = m_shown[i];
        std::optional<bool> ticked;
        if (m_picker->multiSelect)
            ticked = isSelected(district);
        auto *row = new DistrictRow(district.title.value_or(QString()), ticked, m_list);
        m_rows->insertWidget(int(i), row);
        // The index stays valid because filter(), which changes m_shown, rebuilds the rows in the
        // same call.
        connect(row, &TapArea::tapped, this, [this, i] { tapRow(int(i)); });
        if (row->box()) {
            // The box has already changed its own look, so the selection is updated without a new
            // render(). The district is captured by value and does not depend on m_shown.
            connect(row->box(), &AppCheckBox::changed, this, [this, district](bool value) {
                toggleSelection(district, value);
            });
        }
    }
}

// ---- RequestedDistrictsPanel

namespace {
// A chosen district: a remove button and the title on a raised chip.
class DistrictChip : public QWidget {
public:
    DistrictChip(const QString &title, QWidget *parent) : QWidget(parent)
    {
        setFixedHeight(40);
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(6, 0, 12, 0);
        line->setSpacing(4);
        m_remove = new AppIconButton({.radius = 13, .background = kRed, .icon = AppIcon::mdi(u"close"_s),
                                      .iconSize = 16, .iconColor = QColor(0xFF, 0xFF, 0xFF)},
                                     this);
        line->addWidget(m_remove);
        line->addWidget(new AppText(title, {.size = 16, .maxLines = 1}, this));
    }
    AppIconButton *removeButton() const { return m_remove; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath pill;
        // The inset leaves 38 of the 40 pixels in height, so a radius of 20 covers more than half
        // and Qt draws both ends fully round.
        pill.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 20, 20);
        painter.fillPath(pill, AppPalette::fieldBackground());
    }

private:
    AppIconButton *m_remove;
};
} // namespace

// The bloc is held by reference and must outlive the panel. Its selectedDistricts must already
// exist, as onLoad() provides it, because it is copied here.
RequestedDistrictsPanel::RequestedDistrictsPanel(FileFormBloc &bloc, QWidget *parent)
    : FormCardFrame(parent), m_bloc(bloc), m_districts(*bloc.state().selectedDistricts)
{
    column()->setSpacing(10);
    column()->addWidget(new AppText(u"محلات درخواستی"_s, {.size = 20, .bold = true}, this));
    m_scroll = cardScrollArea(this);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    // Made without a parent, since setWidget() below hands it to the scroll area.
    m_chips = new QWidget;
    m_chips->setAutoFillBackground(false);
    m_grid = new QGridLayout(m_chips);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(4);
    m_scroll->setWidget(m_chips);
    column()->addWidget(m_scroll);
    m_pick = new AppButton({.height = 50, .label = u"انتخاب محله"_s, .labelSize = 18}, this);
    column()->addWidget(m_pick);
    connect(m_pick, &TapArea::tapped, this, &RequestedDistrictsPanel::openPicker);
    redraw();
}

// The picker gets copies of both lists, so its ticks reach the form only through onSubmit. The
// callbacks hold the panel weakly, because a request for a new district can end after the panel is
// gone.
void RequestedDistrictsPanel::openPicker()
{
    QPointer self(this);
    auto picker = std::make_shared<DistrictMultiPicker>();
    picker->all = *m_bloc.state().districts;
    picker->multiSelect = true;
    picker->canAdd = true;
    picker->preselected = m_districts;
    picker->onSubmit = [self](const std::vector<District> &chosen) {
        if (self)
            self->submitted(chosen);
    };
    picker->onAdded = [self](const District &district) {
        if (self)
            self->added(district);
    };
    picker->create = districtCreator(m_bloc);
    showDistrictMultiPicker(picker, this);
}

void RequestedDistrictsPanel::submitted(const std::vector<District> &chosen)
{
    m_districts = chosen;
    // An empty choice leaves the form's districts as they were; the chips' remove
    // buttons keep the two in step one by one.
    if (!chosen.empty())
        m_bloc.add(FileFormDistrictsAdded{chosen});
    redraw();
}

void RequestedDistrictsPanel::added(const District &district)
{
    // The bloc adds an unknown district to its list only when the event carries exactly one. With
    // two chosen before, this event carries three, so the new one is put in the list here. When it
    // does come alone, the bloc finds it there and adds no second copy.
    m_bloc.state().districts->push_back(district);
    // The event replaces the whole choice, so it must carry the earlier districts as well as the
    // new one.
    std::vector<District> chosen = *m_bloc.state().selectedDistricts;
    chosen.push_back(district);
    m_bloc.add(FileFormDistrictsAdded{chosen});
    m_districts.push_back(district);
    redraw();
}

void RequestedDistrictsPanel::remove(int position)
{
    if (position < 0 || position >= int(m_districts.size()))
        return;
    // Copied before the erase, because the event still needs it.
    const District district = m_districts[std::size_t(position)];
    m_districts.erase(m_districts.begin() + position);
    m_bloc.add(FileFormDistrictRemoved{district});
    redraw();
}

void RequestedDistrictsPanel::redraw()
{
    // A chip may be the one whose remove button runs this.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        if (QWidget *chip = item->widget()) {
            chip->hide();
            chip->setParent(nullptr);
            chip->deleteLater();
        }
        // Deleting the layout item does not delete its widget, which is why the chip is dealt with
        // separately above.
        delete item;
    }
    m_removes.clear();
    for (std::size_t i = 0; i < m_districts.size(); ++i) {
        // With three rows, the chip at index 7 goes to row 1 of column 2.
        auto *chip = new DistrictChip(m_districts[i].title.value_or(QString()), m_chips);
        // Filled column by column, three to a column, so the wall grows sideways.
        m_grid->addWidget(chip, int(i) % kRows, int(i) / kRows);
        m_removes.append(chip->removeButton());
        // The index holds until m_districts changes, and redraw() then makes new chips with new
        // indexes.
        connect(chip->removeButton(), &TapArea::tapped, this, [this, i] { remove(int(i)); });
    }
    const int rows = std::min<int>(kRows, int(m_districts.size()));
    m_scroll->setVisible(!m_districts.empty());
    // Each row takes 44 pixels, the chip's 40 and a gap of 4. One district gives 60, three or more
    // give 148.
    m_scroll->setFixedHeight(rows * 44 + 16);
}

} // namespace dv
