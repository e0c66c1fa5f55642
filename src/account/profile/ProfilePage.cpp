/*
 * Shows the user's own profile as an editable form and turns its taps into ProfileBloc events.
 * ProfilePage starts the bloc and hands it ProfileStarted; each state the bloc publishes comes
 * back through render, which either leaves the screen or passes the state to ProfileForm. The form
 * builds its rows once, from the first state that is past opening and has a user. Field edits go
 * straight into the user object shared with the bloc, while saving, confirming the e-mail and
 * picking a city or a place are sent as events. The header's back control leaves only when a name
 * and a city are present.
 */
#include "ProfilePage.h"

#include "account/profile/ProfileAvatarPicker.h"
#include "common/controls/Buttons.h"
#include "common/controls/MapPreviewBox.h"
#include "common/controls/ScrollStyle.h"
#include "common/controls/TextFields.h"
#include "common/desktop/DesktopTab.h"
#include "common/dialogs/ListDialogs.h"
#include "common/frames/PageFrame.h"
#include "common/frames/PageScaffold.h"
#include "common/icons/IconView.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/DesktopTabScope.h"
#include "common/routing/PendingRouteResult.h"
#include "common/routing/RouteArguments.h"
#include "common/routing/RouteHelpers.h"
#include "common/routing/TabActions.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "repositories/AccountRepository.h"
#include "shell/RoutePages.h"
#include "shell/SessionManager.h"
#include "store/entities/Location.h"
#include "store/entities/PersonalInfo.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <boost/json/object.hpp>

namespace dv {

namespace {

constexpr double kFormButtonLabelSize = 22.5;
// Shared by the text fields and the city box, so that both kinds of row have the same height.
constexpr int kFormFieldHeight = 55;
// ProfilePage::render compares the current tab's id with this one before it closes a tab.
constexpr const char16_t *kHomeTabId = u"desktop";

// The rounded box that shows the chosen city and opens the picker.
class CityBox : public TapArea {
public:
    explicit CityBox(QWidget *parent) : TapArea(parent)
    {
        setFixedHeight(kFormFieldHeight);
        setCursor(Qt::PointingHandCursor);
        m_title = new AppText(QString(), {.size = 20, .align = Qt::AlignCenter, .maxLines = 1}, this);
        // The title and the chevron let mouse events through, so a press anywhere on the box
        // reaches the TapArea itself.
        m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_chevron = new IconView(AppIcon::mdi(QStringLiteral("chevronDown")), 22, PaletteSlot::hint, this);
        m_chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    AppText *title() const { return m_title; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // The chevron covers x from 14 to 36; the inset of 40 on both sides keeps a long title
        // clear of it and still centred in the box.
        m_title->setGeometry(40, 0, width() - 80, height());
        // Near the left end: the end edge of a right-to-left row.
        m_chevron->setGeometry(14, (height() - 22) / 2, 22, 22);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(box, AppPalette::fieldBackground());
        // Drawn after the fill, with the same rounded path, so the background does not cover it.
        paintInk(painter, box);
    }

private:
    AppText *m_title;
    IconView *m_chevron;
};

// Gives the user's PersonalInfo for writing and attaches an empty one first when the user has
// none, so the first text typed into a contact row has a record to go to. Code that only reads
// uses target() directly and handles a missing record itself.
PersonalInfo &infoOf(User &user)
{
    if (!user.info.target())
        user.info.setTarget(PersonalInfo{});
    return *user.info.target();
}

} // namespace

ProfileFieldRow::ProfileFieldRow(const QString &key, const QString &label, const QString &text, KeyboardType keyboard,
                                 bool enabled, int topMargin, QWidget *parent)
    : QWidget(parent), m_key(key)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, topMargin, 0, 0);
    column->setSpacing(4);
    column->addWidget(new AppText(label, {.color = PaletteSlot::textSecondary, .size = 15}, this));
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    m_field = new AppTextField({.keyboard = keyboard, .enabled = enabled, .textAlign = Qt::AlignLeft | Qt::AlignVCenter,
                                .text = text},
                               this);
    // The key is also the object name of the field, so the widget can be looked up by it.
    m_field->setObjectName(key);
    m_field->setFixedHeight(kFormFieldHeight);
    // Numbers, addresses and handles read left to right inside the right-to-left form.
    m_field->editor()->setLayoutDirection(Qt::LeftToRight);
    m_field->setEnabled(enabled);
    line->addWidget(m_field, 1);
    // The end slot stays hidden while it has no element; a hidden widget takes no room in the
    // layout, so the field then fills the whole line.
    m_end = new QWidget(this);
    auto *endLine = new QHBoxLayout(m_end);
    endLine->setContentsMargins(0, 0, 0, 0);
    m_end->hide();
    line->addWidget(m_end);
    column->addLayout(line);
}

// The row takes ownership of the element. Each call needs a fresh widget, because the one shown
// before is scheduled for deletion first.
void ProfileFieldRow::setEndElement(QWidget *element)
{
    if (m_element) {
        // Hidden at once so the old and the new element never show side by side. deleteLater keeps
        // the old one alive until the event loop runs again, which matters when a tap on that very
        // element led to the swap.
        m_element->hide();
        m_element->deleteLater();
    }
    m_element = element;
    if (element) {
        element->setParent(m_end);
        m_end->layout()->addWidget(element);
        // Qt hides a widget when it gets a new parent, so it has to be shown explicitly.
        element->show();
    }
    m_end->setVisible(element != nullptr);
}

// Sets up only the scrolling frame and an empty column. The rows depend on the account, so they
// wait for the first usable state in render.
ProfileForm::ProfileForm(ProfileBloc &bloc, QWidget *parent) : QWidget(parent), m_bloc(bloc)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    styleKitScrollBars(m_scroll);
    m_content = new QWidget;
    m_column = new QVBoxLayout(m_content);
    m_column->setSpacing(0);
    // The column layout is installed on m_content before this call, as QScrollArea expects; with a
    // resizable widget, the rows added later by build stretch the content by themselves.
    m_scroll->setWidget(m_content);
    outer->addWidget(m_scroll);
    m_scroll->viewport()->installEventFilter(this);
    // The scroll area paints its widget itself: both follow the page's background.
    fillBackground(m_scroll->viewport(), PaletteSlot::card);
    fillBackground(m_content, PaletteSlot::card);
    placeMargins();
}

// Above kContentWidth the rows keep 700 pixels and the rest is split: a width of 1000 gives (1000
// - 700) / 2 = 150 on each side. At 700 or less the margin is 20, so a width of 600 leaves 560 for
// the rows.
int ProfileForm::sideMargin(int width)
{
    return width > kContentWidth ? (width - kContentWidth) / 2 : 20;
}

void ProfileForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeMargins();
}

bool ProfileForm::eventFilter(QObject *watched, QEvent *event)
{
    // A scroll bar that appears or goes changes the viewport's width without resizing the form, so
    // resizeEvent alone would leave the margins stale. The event is only observed here and still
    // reaches the viewport.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        placeMargins();
    return QWidget::eventFilter(watched, event);
}

void ProfileForm::placeMargins()
{
    // The width the rows share is what the scroll bar leaves of the screen.
    const int side = sideMargin(m_scroll->viewport()->width());
    m_column->setContentsMargins(side, 0, side, 0);
}

// Walks the layout rather than m_rows, because a QHash has no useful order. Spacers have no
// widget, and the avatar, city box and buttons fail the cast, so only field rows are listed, from
// top to bottom.
QStringList ProfileForm::rowKeys() const
{
    QStringList keys;
    for (int i = 0; i < m_column->count(); ++i) {
        if (auto *row = qobject_cast<ProfileFieldRow *>(m_column->itemAt(i)->widget()))
            keys << row->key();
    }
    return keys;
}

// Empty before the form is built, and for an account that is not the main one, since neither has a
// city box.
QString ProfileForm::cityTitle() const
{
    return m_cityText ? m_cityText->text() : QString();
}

ProfileFieldRow *ProfileForm::addRow(const QString &key, const QString &label, const std::optional<QString> &text,
                                     KeyboardType keyboard, bool enabled, int topMargin)
{
    // The text is set during construction, before changed is connected below, so filling in the
    // stored values does not run write or emailChanged. An absent value shows as an empty field.
    auto *row = new ProfileFieldRow(key, label, text.value_or(QString()), keyboard, enabled, topMargin, m_content);
    m_column->addWidget(row);
    m_rows.insert(key, row);
    // The e-mail needs its own handler because its confirmation status has to follow the text; the
    // other rows only store what was typed under their key.
    if (key == u"email")
        connect(row->field(), &AppTextField::changed, this, &ProfileForm::emailChanged);
    else
        connect(row->field(), &AppTextField::changed, this, [this, key](const QString &value) { write(key, value); });
    return row;
}

// Runs once, guarded by m_built, so the kind of account in that first state decides which rows
// exist. Members that belong to the main account only, such as m_cityText and m_map, stay null
// otherwise and must be checked before use.
void ProfileForm::build(const ProfileState &state)
{
    User &user = *state.user;
    const bool holder = state.isMainAccount();
    const auto info = user.info.target();
    // Reads one optional field of the personal info through a member pointer; a user without that
    // record gives no value, hence an empty row.
    const auto infoText = [&info](std::optional<QString> PersonalInfo::*field) {
        return info ? (*info).*field : std::nullopt;
    };
    m_column->addSpacing(30);
    m_avatar = new ProfileAvatarPicker(m_bloc, m_content);
    m_column->addWidget(m_avatar, 0, Qt::AlignHCenter);
    addRow(QStringLiteral("name_family"), QStringLiteral("نام و نام خانوادگی"), user.fullName, KeyboardType::text, true, 20);
    if (holder) {
        addRow(QStringLiteral("business_name"), QStringLiteral("نام بنگاه"), user.businessName, KeyboardType::text);
        addRow(QStringLiteral("union_code"), QStringLiteral("کد عضویت"), user.unionCode, KeyboardType::text);
    }
    // The main mobile number is shown but cannot be edited: this is the only row created disabled.
    addRow(QStringLiteral("mobile"), QStringLiteral("تلفن همراه"), user.mobile, KeyboardType::phone, false);
    addRow(QStringLiteral("mobile_1"), QStringLiteral("شماره همراه 1"), infoText(&PersonalInfo::mobile1), KeyboardType::phone);
    addRow(QStringLiteral("mobile_2"), QStringLiteral("شماره همراه 2"), infoText(&PersonalInfo::mobile2), KeyboardType::phone);
    addRow(QStringLiteral("phone_1"), QStringLiteral("شماره ثابت 1"), infoText(&PersonalInfo::phone1), KeyboardType::phone);
    addRow(QStringLiteral("phone_2"), QStringLiteral("شماره ثابت 2"), infoText(&PersonalInfo::phone2), KeyboardType::phone);
    addRow(QStringLiteral("email"), QStringLiteral("ایمیل"), infoText(&PersonalInfo::email), KeyboardType::email);
    if (holder) {
        addRow(QStringLiteral("site"), QStringLiteral("سایت"), infoText(&PersonalInfo::site), KeyboardType::url);
        addRow(QStringLiteral("telegram"), QStringLiteral("کانال تلگرام"), infoText(&PersonalInfo::telegram), KeyboardType::text);
        addRow(QStringLiteral("instagram"), QStringLiteral("صفحه اینستاگرام"), infoText(&PersonalInfo::instagram),
               KeyboardType::text);
        m_column->addSpacing(10);
        auto *city = new CityBox(m_content);
        m_cityBox = city;
        m_cityText = city->title();
        m_column->addWidget(city);
        connect(city, &TapArea::tapped, this, [this] { pickCity(); });
        addRow(QStringLiteral("address"), QStringLiteral("آدرس"), infoText(&PersonalInfo::address), KeyboardType::text);
        addRow(QStringLiteral("details"), QStringLiteral("توضیحات"), user.description, KeyboardType::text);
        m_column->addSpacing(15);
        m_mapButton = new AppButton({.height = 75, .label = QStringLiteral("تعیین محل فعالیت روی نقشه"),
                                     .labelSize = kFormButtonLabelSize},
                                    m_content);
        m_column->addWidget(m_mapButton);
        connect(m_mapButton, &TapArea::tapped, this, [this] { pickLocation(); });
        m_column->addSpacing(15 + 10);
        const auto location = user.location.target();
        // Latitude and longitude fall back to their defaults separately, so a location with one
        // coordinate missing still gives the map a full pair. The map controller stays owned by
        // the state; the preview gets a plain pointer.
        m_map = new MapPreviewBox(location ? location->lat.value_or(kDefaultLat) : kDefaultLat,
                                  location ? location->lng.value_or(kDefaultLng) : kDefaultLng,
                                  MapPreviewBox::MapType::normal, state.mapController.get(), m_content);
        m_map->setFixedHeight(300);
        m_column->addWidget(m_map);
        m_column->addSpacing(10);
    }
    m_column->addSpacing(15);
    m_save = new AppButton({.height = 62, .label = QStringLiteral("ثبت"), .labelSize = kFormButtonLabelSize}, m_content);
    m_column->addWidget(m_save);
    connect(m_save, &TapArea::tapped, this, &ProfileForm::save);
    m_column->addSpacing(50);
    // Takes up the spare height of a tall window, so the rows stay together at the top.
    m_column->addStretch(1);
    m_built = true;
}

// Does nothing until the bloc has left the open status and has a user. Later calls refresh the
// city title, the avatar and the e-mail element, and leave the other fields as typed.
void ProfileForm::render(const ProfileState &state)
{
    if (!state.user || state.status == ProfileStatus::open)
        return;
    if (!m_built)
        build(state);
    if (!m_captured) {
        // The address the account had when the form opened, with its status, is what
        // typing back to it restores.
        const auto info = state.user->info.target();
        const QString stored = info ? info->email.value_or(QString()).trimmed() : QString();
        if (!stored.isEmpty()) {
            // The address and its status are recorded before setText. Should the field report that
            // text as a change, emailChanged then finds a match and keeps the status instead of
            // resetting it to 0.
            m_initialEmail = stored;
            m_initialEmailStatus = state.user->email_verified;
            m_rows.value(QStringLiteral("email"))->field()->setText(stored);
            m_captured = true;
        }
    }
    // The city comes from the state, not from typing, so its title is set again on each render. A
    // city without a title shows as empty, and no city shows the prompt to choose one.
    if (m_cityText) {
        const auto city = state.user->city.target();
        m_cityText->setText(city ? city->title.value_or(QString()) : kChooseCityText.toString());
    }
    m_avatar->render(state);
    renderEmail();
}

// Stores a row's text in the user under the row's key; the keys must match those passed to addRow
// in build, as an unknown key is dropped silently. A cleared field is stored as an empty string,
// not as an absent value. Nothing is published here, so typing does not trigger a render.
void ProfileForm::write(const QString &key, const QString &text)
{
    const auto &user = m_bloc.state().user;
    if (!user)
        return;
    if (key == u"name_family")
        user->fullName = text;
    else if (key == u"business_name")
        user->businessName = text;
    else if (key == u"union_code")
        user->unionCode = text;
    else if (key == u"mobile")
        user->mobile = text;
    else if (key == u"details")
        user->description = text;
    else if (key == u"mobile_1")
        infoOf(*user).mobile1 = text;
    else if (key == u"mobile_2")
        infoOf(*user).mobile2 = text;
    else if (key == u"phone_1")
        infoOf(*user).phone1 = text;
    else if (key == u"phone_2")
        infoOf(*user).phone2 = text;
    else if (key == u"site")
        infoOf(*user).site = text;
    else if (key == u"telegram")
        infoOf(*user).telegram = text;
    else if (key == u"instagram")
        infoOf(*user).instagram = text;
    else if (key == u"address")
        infoOf(*user).address = text;
}

void ProfileForm::emailChanged(const QString &text)
{
    const auto &user = m_bloc.state().user;
    if (!user)
        return;
    const QString address = text.trimmed();
    infoOf(*user).email = address;
    if (!m_initialEmail || *m_initialEmail != address)
        user->email_verified = 0;
    else
        user->email_verified = m_initialEmailStatus;
    renderEmail();
}

void ProfileForm::renderEmail()
{
    auto *row = m_rows.value(QStringLiteral("email"));
    const auto &user = m_bloc.state().user;
    if (!row || !user)
        return;
    const auto info = user->info.target();
    const EmailDecoration decoration = emailDecorationFor(user->email_verified, info ? info->email : std::nullopt);
    // The element is rebuilt only when its kind changes, so typing does not replace the button on
    // every key. m_decorationShown tells the first call apart from later ones, since m_decoration
    // already starts as none.
    if (m_decorationShown && decoration == m_decoration)
        return;
    m_decoration = decoration;
    m_decorationShown = true;
    // Cleared before the switch because setEndElement is about to dispose of the old control; only
    // the two cases that can be tapped set it again.
    m_emailAction = nullptr;
    switch (decoration) {
    case EmailDecoration::none:
        row->setEndElement(nullptr);
        break;
    case EmailDecoration::verified:
        row->setEndElement(new IconView(AppIcon::mdi(QStringLiteral("checkCircle")), 20, QColor(0x4C, 0xAF, 0x50)));
        break;
    case EmailDecoration::pending: {
        auto *box = new QWidget;
        auto *line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        line->addWidget(new AppText(QStringLiteral("در انتظار تأیید"), {.color = QColor(0x9E, 0x9E, 0x9E), .size = 12}, box));
        auto *refresh = new AppIconButton({.radius = 12, .background = QColor(Qt::transparent),
                                           .icon = AppIcon::mdi(QStringLiteral("refresh")), .iconSize = 20,
                                           .iconColor = QColor(0x21, 0x96, 0xF3)},
                                          box);
        connect(refresh, &TapArea::tapped, this, &ProfileForm::sendEmailConfirmation);
        line->addWidget(refresh);
        // The action is the refresh icon alone, not the box around it, so a tap on the text beside
        // it does nothing.
        m_emailAction = refresh;
        row->setEndElement(box);
        break;
    }
    case EmailDecoration::confirm: {
        auto *confirm = new AppButton({.width = 70, .height = 40, .background = QColor(Qt::transparent),
                                       .labelColor = PaletteSlot::accent, .label = QStringLiteral("تأیید"),
                                       .labelSize = 16, .elevation = 0});
        connect(confirm, &TapArea::tapped, this, &ProfileForm::sendEmailConfirmation);
        m_emailAction = confirm;
        row->setEndElement(confirm);
        break;
    }
    }
}

// Asks the bloc to send the confirmation for the address held in the user; an empty address is
// ignored.
void ProfileForm::sendEmailConfirmation()
{
    const auto &user = m_bloc.state().user;
    const auto info = user ? user->info.target() : nullptr;
    const QString address = info ? info->email.value_or(QString()) : QString();
    if (address.isEmpty())
        return;
    m_bloc.add(ProfileEmailVerify{address});
    // The address just sent becomes the one to return to, with status 1 (pending). Typing away and
    // back then restores the pending state, and save no longer treats the address as unsent.
    m_initialEmail = address;
    m_initialEmailStatus = 1;
    m_bloc.toast(kEmailSentText.toString());
}

void ProfileForm::save()
{
    const auto &user = m_bloc.state().user;
    if (user) {
        const auto info = user->info.target();
        const QString typed = info ? info->email.value_or(QString()).trimmed() : QString();
        // An address typed but never sent for confirmation is not kept.
        if (m_initialEmail && !typed.isEmpty() && typed != *m_initialEmail && user->email_verified.value_or(-1) != 2) {
            // The info pointer cannot be null here, since without that record the typed address
            // would be empty and the condition false.
            info->email = m_initialEmail;
            user->email_verified = m_initialEmailStatus;
            m_rows.value(QStringLiteral("email"))->field()->setText(*m_initialEmail);
            renderEmail();
        }
    }
    // Comes last so that the bloc sees the user with the address already settled.
    m_bloc.add(ProfileSaveRequested{});
}

QCoro::Task<> ProfileForm::pickCity()
{
    QPointer self(this);
    // The list is read before the dialog opens, and nothing in this coroutine suspends.
    const std::vector<City> cities = m_bloc.repository().loadCities();
    auto dialog = std::make_shared<SearchableListDialog>();
    dialog->title = kChooseCityText.toString();
    dialog->icon = HeaderIcon{AppIcon::mdi(QStringLiteral("cityVariant")), 22};
    // Every city gets an entry, even one without a title, so that an entry's position is also its
    // index in the list of cities.
    for (const City &city : cities)
        dialog->entries.append(ListDialogItem{.title = city.title.value_or(QString())});
    QPointer<ProfileBloc> bloc(&m_bloc);
    // The callback holds its own copy of the cities, so the position refers to the list that was
    // shown. The guarded pointer and the range check turn a late or invalid choice into no action.
    dialog->onSelect = [bloc, cities](int position) {
        if (bloc && position >= 0 && position < int(cities.size()))
            bloc->add(ProfileCitySelected{cities[std::size_t(position)]});
    };
    if (self)
        SearchableListDialog::show(dialog, this);
    co_return;
}

// Opens the map at the stored place, or at the default coordinates where one is missing, and lets
// the user select a point. The choice does not come back from the awaited call but through the
// shared pendingRouteResult receiver.
QCoro::Task<> ProfileForm::pickLocation()
{
    const auto &user = m_bloc.state().user;
    const auto location = user ? user->location.target() : nullptr;
    boost::json::object place;
    place["lat"] = location ? location->lat.value_or(kDefaultLat) : kDefaultLat;
    place["lng"] = location ? location->lng.value_or(kDefaultLng) : kDefaultLng;
    boost::json::object args;
    args["selectable"] = true;
    args["place"] = std::move(place);
    QPointer<ProfileBloc> bloc(&m_bloc);
    // Installed before the route is pushed, so it is in place by the time the map page can answer.
    pendingRouteResult() = [bloc](const QVariant &value) {
        pendingRouteResult().reset();
        if (!bloc)
            return;
        // Two shapes of answer are accepted: a point, whose x stands for the latitude and y for
        // the longitude, or a map that has both "lat" and "lng". Any other value leaves the
        // location as it was.
        if (value.canConvert<QPointF>() && value.typeId() == QMetaType::QPointF) {
            const QPointF point = value.toPointF();
            bloc->add(ProfileLocationPicked{point.x(), point.y()});
        } else if (value.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = value.toMap();
            if (map.contains(QStringLiteral("lat")) && map.contains(QStringLiteral("lng")))
                bloc->add(ProfileLocationPicked{map.value(QStringLiteral("lat")).toDouble(),
                                                map.value(QStringLiteral("lng")).toDouble()});
        }
    };
    QPointer self(this);
    co_await pushRoute(this, QStringLiteral("map"), queryArguments(args));
    // The map page gave nothing back (or is not built yet): the receiver goes.
    pendingRouteResult().reset();
}

ProfilePage::ProfilePage(SessionManager &session, QWidget *parent) : QWidget(parent)
{
    m_bloc = new ProfileBloc(session, this);
    m_form = new ProfileForm(*m_bloc);
    PageHeaderBar::Options header;
    header.title = kTitle.toString();
    header.titleIcon = AppIcon::mdi(QStringLiteral("account"));
    // The header only reports the tap; backTapped runs the leaving check first and then closes the
    // screen itself.
    header.backClosesRoute = false;
    m_frame = new PageFrame({.header = header, .body = m_form});
    connect(m_frame->headerBar(), &PageHeaderBar::backTapped, this, &ProfilePage::backTapped);
    auto *scaffold = new PageScaffold({.key = QStringLiteral("profile"), .body = m_frame}, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
    // Connected before ProfileStarted is added, so that no state caused by that event is missed.
    connect(m_bloc, &BlocBase::changed, this, [this] { render(m_bloc->state()); });
    m_bloc->add(ProfileStarted{});
}

ProfilePage::~ProfilePage() = default;

void ProfilePage::render(const ProfileState &state)
{
    if (state.status == ProfileStatus::close) {
        // Further states with the close status can arrive while the page is going away; the flag
        // makes sure that closing is started once.
        if (m_closing)
            return;
        m_closing = true;
        // In a tab of its own the page closes the tab; the home tab is never closed.
        if (DesktopTab *tab = DesktopTabScope::tabOf(this)) {
            if (tab->id() != QStringView(kHomeTabId))
                closeCurrentTab(this);
            else
                m_closing = false;
        } else {
            // Outside a desktop tab the page is an ordinary route and leaves that way.
            leaveRoute(this);
        }
        return;
    }
    m_form->render(state);
}

// Checks the live user, so a name that is typed but not yet saved counts. The name comes first:
// with both missing only the name toast appears. A state without an account or user is reported as
// a missing name too.
bool ProfilePage::leavingAllowed()
{
    const auto &user = m_bloc->state().user;
    if (!m_bloc->state().account || !user || user->fullName.value_or(QString()).isEmpty()) {
        m_bloc->toast(ProfileBloc::kNameMissingText.toString());
        return false;
    }
    if (!user->city.target()) {
        m_bloc->toast(ProfileBloc::kCityMissingText.toString());
        return false;
    }
    return true;
}

QCoro::Task<bool> ProfilePage::willPop()
{
    // Called for its toasts alone; the result does not matter because the pop is refused either
    // way.
    leavingAllowed();
    co_return false;
}

void ProfilePage::backTapped()
{
    if (leavingAllowed())
        closeScreen(this);
}

// The page needs a session by reference, so without one in the dependency scope the route gets an
// empty widget instead.
QWidget *buildProfilePage(const RouteRequest &, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    if (!session)
        return new QWidget(parent);
    return new ProfilePage(*session, parent);
}

} // namespace dv
