/*
 * Runs a dialog that picks one district of a city or adds one under the typed text. The
 * constructor draws the districts it was given and asks the server only when it was given none.
 * m_all holds the full list and m_shown the filtered copy; each change of m_shown is followed by
 * render(), which builds the rows from it. choose() and addTypedName() both close the dialog
 * before they call their handler.
 */
#include "files/publish/PublicDistrictPicker.h"

#include "common/controls/AppSearchField.h"
#include "common/controls/ListDialogRow.h"
#include "common/controls/TextController.h"
#include "common/dialogs/AppDialog.h"
#include "widgets/publish/PublishWidgets.h"
#include "services/districts/PublicDistrictService.h"
#include "services/files/FileService.h"
#include "services/lists/RecordLists.h"
#include "shell/SessionManager.h"

#include <QtCore/QPointer>

using namespace Qt::Literals::StringLiterals;

namespace dv {

AppDialog *PublicDistrictPicker::show(QWidget *context, QString cityId, std::vector<PublicDistrict> districts,
                                      Handler onAdded, Handler onSelected)
{
    auto *session = sessionAbove(context);
    if (!session)
        return nullptr;
    AppDialogOptions options;
    options.width = 550;
    options.title = u"انتخاب محله"_s;
    options.icon = HeaderIcon{AppIcon::mdi(u"mapMarker"_s), 22};
    QPointer<SessionManager> guard(session);
    // The builder keeps its own copies of the arguments. The session is held weakly: if it is gone
    // when the body is built, an empty widget takes the picker's place.
    options.body = BodyBuilder([=](QWidget *parent, const Redraw &) -> QWidget * {
        if (!guard)
            return new QWidget(parent);
        return new PublicDistrictPicker(*guard, cityId, districts, onAdded, onSelected, parent);
    });
    return AppDialog::present(options, context);
}

PublicDistrictPicker::PublicDistrictPicker(SessionManager &session, QString cityId,
                                           std::vector<PublicDistrict> districts, Handler onAdded,
                                           Handler onSelected, QWidget *parent)
    : AddablePickerView({.addGap = 10, .addGapGrows = true}, parent)
    , m_cityId(std::move(cityId))
    , m_all(std::move(districts))
    , m_shown(m_all)
    , m_onAdded(std::move(onAdded))
    , m_onSelected(std::move(onSelected))
    , m_service(std::make_unique<PublicDistrictService>(session.apiSession(),
                                                        FileService::signedInUserTokens(session.store())))
{
    connect(searchField(), &AppSearchField::changed, this, &PublicDistrictPicker::filter);
    render();
    if (!m_loadStarted && m_all.empty())
        firstLoad();
}

// Defined here because the unique_ptr needs the complete PublicDistrictService, which the header
// only declares.
PublicDistrictPicker::~PublicDistrictPicker() = default;

QList<ListDialogRow *> PublicDistrictPicker::rows() const { return rowParent()->findChildren<ListDialogRow *>(); }

QCoro::Task<> PublicDistrictPicker::firstLoad()
{
    QPointer self(this);
    setBusy(true);
    m_loadStarted = true;
    render();
    auto answer = co_await m_service->listByCity(m_cityId);
    // The picker can be destroyed while the request runs, so no member may be touched before this
    // check.
    if (!self)
        co_return;
    m_all.insert(m_all.end(), answer.begin(), answer.end());
    // What was typed meanwhile is applied with the next change of the text.
    m_shown.insert(m_shown.end(), m_all.begin(), m_all.end());
    setBusy(false);
    setAddMode(false);
    render();
}

void PublicDistrictPicker::filter(const QString &text)
{
    // Only the title is lowered below, so the needle has to arrive in lower case; an empty needle
    // matches every title.
    const QString wanted = recordSearchNeedle(text);
    m_shown.clear();
    for (const PublicDistrict &district : m_all) {
        if (district.title.toLower().contains(wanted))
            m_shown.push_back(district);
    }
    render();
}

void PublicDistrictPicker::choose(int shownIndex)
{
    if (shownIndex < 0 || shownIndex >= static_cast<int>(m_shown.size()))
        return;
    // The district and the handler are copied first, so that nothing after closeDialog() reads a
    // member of the picker.
    const PublicDistrict district = m_shown[static_cast<size_t>(shownIndex)];
    Handler handler = m_onSelected;
    closeDialog();
    if (handler)
        handler(district);
}

QCoro::Task<> PublicDistrictPicker::addTypedName()
{
    QPointer self(this);
    setBusy(true);
    render();
    const auto added = co_await m_service->add(m_cityId, searchField()->controller()->text());
    if (!self)
        co_return;
    setBusy(false);
    render();
    // Without a result the dialog stays open, no longer busy, and no handler runs.
    if (!added)
        co_return;
    Handler handler = m_onAdded;
    closeDialog();
    if (handler)
        handler(*added);
}

void PublicDistrictPicker::render()
{
    // The rows are few (one city's districts): they are made again from the shown list.
    renderFrame();
    for (size_t i = 0; i < m_shown.size(); ++i) {
        auto *row = new ListDialogRow(ListDialogItem{.title = m_shown[i].title}, rowParent());
        insertRow(static_cast<int>(i), row);
        // The index stays valid because the rows are rebuilt whenever m_shown changes.
        connect(row, &TapArea::tapped, this, [this, i] { choose(static_cast<int>(i)); });
    }
}

} // namespace dv
