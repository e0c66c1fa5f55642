/*
 * Runs the form in which a file is created or edited: each event has a handler that changes the
 * file or the form's choices and publishes a new FileFormState. States are cheap copies that share
 * the file, the chosen lists and the media through pointers, so many handlers change these in
 * place and publish only to make the views look again. Loading fills the state first; on edit
 * pages it then sets off the choice of trade, which in turn sets off the choice of property.
 * Saving a draft and registering both call fillFile() to bring the form's choices into the file,
 * and reset() then starts an empty form, except where an edited file goes back to the page that
 * opened it.
 */
#include "files/form/FileFormBloc.h"

#include "common/media/MediaSaver.h"
#include "common/messages/AppToast.h"
#include "common/routing/PendingRouteResult.h"
#include "repositories/ContactRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/FormCardRepository.h"
#include "repositories/ServiceLocator.h"
#include "services/files/FileFormTexts.h"
#include "services/files/FileJson.h"
#include "services/files/FileLabels.h"
#include "store/entities/Location.h"
#include "store/entities/TradeTypes.h"
#include "store/entities/Visit.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>

#include <boost/json/serialize.hpp>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

namespace {

// The property types whose area is the building's ("home"); the others use the land's.
bool usesHomeArea(qint64 propertyType)
{
    return propertyType == 50 || propertyType == 54 || propertyType == 55 || propertyType == 56
        || propertyType == 68;
}

// Halves away from zero, as a decimal text; nothing when the price does not fit a stored
// integer (llround would give the smallest one, which registration would send).
std::optional<QString> roundedText(double value)
{
    constexpr double kFirstTooLarge = 0x1p63;   // 2^63, exact as a double
    if (!std::isfinite(value) || value < 0 || value >= kFirstTooLarge)
        return std::nullopt;
    return QString::number(std::llround(value));
}

// Builds the address, group and key, by which a field's text is looked up in the file.
FormInput namedInput(const char16_t *group, const QString &key)
{
    FormInput input;
    input.parentKey = QString::fromUtf16(group);
    input.key = key;
    return input;
}

template <class Record>
bool sameRecord(const Record &a, const Record &b)
{
    // Server ids decide when both records have one: local rows 4 and 9 with the same server id are
    // the same record. If either lacks it, the local ids are compared.
    if (a.serverId && b.serverId)
        return *a.serverId == *b.serverId;
    return a.id == b.id;
}

// The account's rows of an entity, in store order.
template <class Record, class Owner>
std::vector<Record> accountRows(LocalStore &hub, const Owner &owner)
{
    const auto files = ServiceLocator::get<FileRepository>(hub);
    const auto account = files->currentAccount();
    // Without an account the query asks for owner 0 and does not fail.
    const ObjectId accountId = account ? ObjectId(account->id) : ObjectId(0);
    return files->box<Record>().query(owner.equals(accountId)).build().find();
}

} // namespace

// Builds the channel post: trade and property on the first line, the code on the second and the
// hashtags on a third, which is left out when there are none.
QString fileChannelText(const FileViewModel &file, const AccessRights &owner)
{
    Q_UNUSED(owner);
    QStringList lines;
    lines << QString(tradeTypeLabel(file.file().tradeType) + u' ' + propertyTypeName(file)).trimmed();
    lines << u"کد : "_s + file.autoCode();
    QString tags;
    // The names are stored in one text with "#,#,#,#" between them. A tag may not contain spaces,
    // so "sea view#,#,#,#new" becomes "#sea_view #new".
    for (const QString &name : file.file().hashtagNames.value_or(QString()).split(u"#,#,#,#"_s, Qt::SkipEmptyParts))
        tags += u'#' + QString(name).replace(u' ', u'_') + u' ';
    if (!tags.isEmpty())
        lines << tags.trimmed();
    return lines.join(u'\n');
}

// The initialisers build on each other: the tokens come from m_services and the file service gets
// m_tokens, so the members must be declared in this order. A service the caller left empty gets
// its default below, and the handlers can then call nowMillis, showMessage and shareText without
// testing them.
FileFormBloc::FileFormBloc(FileFormServices services, QObject *parent)
    : Bloc(FileFormState{}, u"file_form"_s, parent)
    , m_services(std::move(services))
    , m_tokens(m_services.tokens ? m_services.tokens : FileService::signedInUserTokens(m_services.hub))
    , m_files(m_services.api, m_services.hub, m_tokens)
    , m_opener(takePendingRouteResult())
{
    if (!m_services.nowMillis)
        m_services.nowMillis = [] { return QDateTime::currentMSecsSinceEpoch(); };
    if (!m_services.showMessage)
        m_services.showMessage = [](const QString &text) { showToast(text); };
    if (!m_services.shareText)
        m_services.shareText = fileChannelText;
    on(&FileFormBloc::onLoad);
    on(&FileFormBloc::onTradeSelected);
    on(&FileFormBloc::onPropertySelected);
    on(&FileFormBloc::onToggleChanged);
    on(&FileFormBloc::onInputChanged);
    on(&FileFormBloc::onContactPicked);
    on(&FileFormBloc::onGenderChanged);
    on(&FileFormBloc::onCitySelected);
    on(&FileFormBloc::onDistrictsAdded);
    on(&FileFormBloc::onDistrictRemoved);
    on(&FileFormBloc::onHashtagsChosen);
    on(&FileFormBloc::onHashtagRemoved);
    on(&FileFormBloc::onLabelChosen);
    on(&FileFormBloc::onCoverChosen);
    on(&FileFormBloc::onAgentAssigned);
    on(&FileFormBloc::onRegisterDateChanged);
    on(&FileFormBloc::onVisitHoursChanged);
    on(&FileFormBloc::onLocationChosen);
    on(&FileFormBloc::onOptionsChanged);
    on(&FileFormBloc::onMediaAdded);
    on(&FileFormBloc::onBusyChanged);
    on(&FileFormBloc::onRefresh);
    on(&FileFormBloc::onSaveDraft);
    on(&FileFormBloc::onSubmit);
    on(&FileFormBloc::onResultSeen);
}

FileFormBloc::~FileFormBloc() = default;

// Unpacks the variant and adds the event under its concrete type, which is what the handlers are
// registered for. The base class is named outright because a plain add() would be looked up in
// this class first.
void FileFormBloc::add(FileFormCardEvent event)
{
    std::visit([this](auto &&e) { Bloc<FileFormState>::add(std::move(e)); }, std::move(event));
}

// Publishes a copy of the state with another status. The copy points to the same file and lists,
// so changes made in place beforehand travel with it.
void FileFormBloc::publishWith(FileStatus status)
{
    FileFormState next = state();
    next.status = status;
    publish(std::move(next));
}

std::vector<FormCard> FileFormBloc::cardsFor(qint64 tradeType, qint64 propertyType) const
{
    return ServiceLocator::get<FormCardRepository>(m_services.hub)->cardsForTrade(tradeType, propertyType);
}

// A prepared file carries the current time and, for a signed-in user who is not the main account,
// that user as its agent. An unprepared one is left bare, as reset() wants it after a draft.
std::shared_ptr<FileViewModel> FileFormBloc::newFile(bool prepared) const
{
    auto view = std::make_shared<FileViewModel>();
    if (!prepared)
        return view;
    view->file().date = m_services.nowMillis();
    const AccessRights rights = AccessRights::ofCurrentUser(m_services.hub);
    if (!rights.isMainAccount() && rights.user() && rights.user()->id != 0)
        view->file().agent.setTarget(*rights.user());
    return view;
}

// ---- loading and the choice of trade and property

QCoro::Task<> FileFormBloc::onLoad(LoadFileForm event)
{
    // A query that cannot be read opens the form without a file and with -1 as its page type.
    const FileFormArgs args = FileFormArgs::fromText(event.query).value_or(FileFormArgs{std::nullopt, -1});
    const FilePageType pageType = filePageTypeOf(args.pageType);
    const qint64 base = baseCodeOf(pageType);
    LocalStore &hub = m_services.hub;
    AccessRights access = AccessRights::ofCurrentUser(hub);

    std::optional<FileViewModel> edited;
    // When no file is found under the id, edited stays empty and the form starts as for a new
    // file.
    if (args.fileId)
        edited = m_files.loadFileViewModel(ObjectId(*args.fileId));

    const auto baseCards = cardsFor(base, base);
    // The lists are shared and can be changed, because onDistrictsAdded() later appends new
    // districts to this one.
    auto districts = std::make_shared<std::vector<District>>(accountRows<District>(hub, District_::userId));
    auto hashtags = std::make_shared<std::vector<Hashtag>>(accountRows<Hashtag>(hub, Hashtag_::userId));
    auto contacts = std::make_shared<std::vector<Contact>>(accountRows<Contact>(hub, Contact_::userId));
    // A contact without a name sorts as an empty text and comes first; equal names keep their
    // store order.
    std::stable_sort(contacts->begin(), contacts->end(), [](const Contact &a, const Contact &b) {
        return a.fullName.value_or(QString()) < b.fullName.value_or(QString());
    });

    FileFormState next = state();
    next.media = std::make_shared<std::vector<MediaItemRef>>();
    next.selectedHashtags = std::make_shared<std::vector<Hashtag>>();
    next.selectedDistricts = std::make_shared<std::vector<District>>();
    if (!edited) {
        next.file = newFile(true);
    } else {
        next.file = std::make_shared<FileViewModel>(*edited);
        const File &file = next.file->file();
        for (const QString &address : file.documents.value_or(QStringList())) {
            auto item = std::make_shared<MediaItem>();
            item->url = address;
            item->isImage = isImagePath(address);
            // Stored addresses count as already sent. fillFile() writes the documents anew from
            // the media list and keeps only sent items, so without this state saving would drop
            // them.
            item->uploadState = MediaItem::kSent;
            next.media->push_back(std::move(item));
        }
        // An id without its local row (removed on another device) is left out: the form
        // shows what it can name, and saving writes the chosen lists.
        for (const QString &id : file.hashtags.value_or(QStringList())) {
            const auto found = std::find_if(hashtags->begin(), hashtags->end(),
                                            [&](const Hashtag &h) { return h.serverId == id; });
            if (found != hashtags->end())
                next.selectedHashtags->push_back(*found);
        }
        for (const QString &id : file.districts.value_or(QStringList())) {
            const auto found = std::find_if(districts->begin(), districts->end(),
                                            [&](const District &d) { return d.serverId == id; });
            if (found != districts->end())
                next.selectedDistricts->push_back(*found);
        }
    }
    File &file = next.file->file();
    // A city stored in the file wins; the user's own is only the fallback.
    if (!file.city.hasTarget() && access.user()) {
        if (const auto city = access.user()->city.target())
            file.city.setTarget(*city);
    }

    next.status = FileStatus::normal;
    next.pageType = pageType;
    next.access = std::move(access);
    next.tradeType = base;
    next.propertyType = base;
    next.cards = std::make_shared<const std::vector<FormCard>>(baseCards);
    next.districts = std::move(districts);
    next.hashtags = std::move(hashtags);
    next.contacts = std::move(contacts);
    next.mapController = std::make_shared<FormMapController>();
    next.description = std::make_shared<TextController>(file.description.value_or(QString()));
    // Read before publishing, so that the event below starts from the trade as it was stored.
    const qint64 storedTrade = file.tradeType;
    publish(std::move(next));

    // Archived files carry their trade code raised by 8, and the form works with the plain one: 9
    // becomes 1 and 12 becomes 4. The event is added after publishing because its handler reads
    // the loaded state.
    if (isEditPage(pageType))
        add(FileFormTradeSelected{storedTrade >= 9 ? storedTrade - 8 : storedTrade});
    co_return;
}

// Choosing a trade puts the form back to the step before the property: the first card stays, the
// trade's cards follow, and the property returns to the page's base code. Cards of an earlier
// trade or property disappear with this.
QCoro::Task<> FileFormBloc::onTradeSelected(FileFormTradeSelected event)
{
    const qint64 base = baseCodeOf(state().pageType);
    const auto loaded = cardsFor(event.tradeType, base);
    FileFormState next = state();
    std::vector<FormCard> cards;
    if (!next.cards->empty())
        cards.push_back(next.cards->front());
    cards.insert(cards.end(), loaded.begin(), loaded.end());
    next.cards = std::make_shared<const std::vector<FormCard>>(std::move(cards));
    next.status = FileStatus::select;
    next.tradeType = event.tradeType;
    next.propertyType = base;
    publish(std::move(next));
    // On edit pages the property is already known, so its choice follows at once with the stored
    // type.
    if (isEditPage(state().pageType) && state().file)
        add(FileFormPropertySelected{state().file->file().propertyType});
    co_return;
}

QCoro::Task<> FileFormBloc::onPropertySelected(FileFormPropertySelected event)
{
    const auto loaded = cardsFor(state().tradeType, event.propertyType);
    if (isEditPage(state().pageType) && state().file) {
        if (const auto customer = state().file->file().customer.target()) {
            // The customer in the file is matched to the account's contacts by mobile number;
            // without a match, the flags about other files stay as they are.
            const auto contact = ServiceLocator::get<ContactRepository>(m_services.hub)->findByMobile(customer->mobile);
            if (contact) {
                // The edited file is one of the customer's files: the button needs another.
                const auto [hasFiles, id] = customerFiles(*contact, false, 1);
                FileFormState next = state();
                next.customerHasFiles = hasFiles;
                next.customerContactId = id;
                next.status = FileStatus::normal;
                publish(std::move(next));
            }
        }
    }
    // Read again after the publish above, so that the customer's flags are carried over.
    FileFormState next = state();
    // The first two cards stay and the rest, from an earlier property, is replaced. With five
    // cards, three go; the minimum keeps the range valid when there are fewer than two.
    std::vector<FormCard> cards(next.cards->begin(), next.cards->begin() + std::min<qsizetype>(2, next.cards->size()));
    cards.insert(cards.end(), loaded.begin(), loaded.end());
    next.cards = std::make_shared<const std::vector<FormCard>>(std::move(cards));
    next.status = FileStatus::select;
    next.propertyType = event.propertyType;
    publish(std::move(next));
    co_return;
}

// ---- the values of the file

QCoro::Task<> FileFormBloc::onToggleChanged(FileFormToggleChanged event)
{
    const QString group = event.toggle.parentKey.value_or(QString());
    if (group == u"trade")
        add(FileFormTradeSelected{event.toggle.key.value_or(0)});
    else if (group == u"property")
        add(FileFormPropertySelected{event.toggle.key.value_or(0)});
    else if (state().file)
        state().file->setToggle(event.toggle, event.selected);
    co_return;
}

// Tells whether the contact has more than moreThan files, together with the contact's id, or 0
// when not. A limit of 0 asks for any file, a limit of 1 for one besides the file being edited: if
// that is the customer's only file, 1 > 1 is false.
std::pair<bool, qint64> FileFormBloc::customerFiles(const Contact &contact, bool ignoreDeleted, quint64 moreThan) const
{
    // Whether a person has other files is sensitive information in itself.
    const AccessRights rights = state().access.value_or(AccessRights::ofCurrentUser(m_services.hub));
    // Without the right, the answer is the same as for a contact without files, and nothing is
    // counted.
    if (!rights.hasSensitiveInfoAccess())
        return {false, 0};
    std::vector<FilterCriterion> criteria{FilterCriterion::make(u"customer_id"_s, QString::number(contact.id))};
    if (ignoreDeleted)
        criteria.push_back(FilterCriterion::make(u"ignore_delete"_s, u"true"_s));
    const bool hasFiles = m_files.countFilesMatching(criteria, std::nullopt, std::nullopt) > moreThan;
    return {hasFiles, hasFiles ? qint64(contact.id) : 0};
}

// Derives the total from the price per metre and the area, or the price per metre from the total,
// depending on the field just changed. It reads the values back from the file, so the new input
// must be stored first. It returns true only when it wrote a field and the views need to hear of
// it.
bool FileFormBloc::recomputePrices(const FormInput &input)
{
    const QString group = input.parentKey.value_or(QString());
    const QString key = input.key.value_or(QString());
    const qint64 trade = state().tradeType;
    if ((group != u"price" && group != u"meter") || (trade != 1 && trade != 4) || !state().file)
        return false;
    FileViewModel &file = *state().file;
    // The area field depends on the property type, and both the lookup and the test for a changed
    // area use the same key.
    const QString areaKey = usesHomeArea(state().propertyType) ? u"home"_s : u"area"_s;
    const auto text = [&](const char16_t *inGroup, const QString &inKey) {
        return fileFormInputText(&file, *state().selectedDistricts, namedInput(inGroup, inKey)).trimmed();
    };
    bool ok = false;
    const qint64 perMetre = text(u"price", u"price_1"_s).toLongLong(&ok);
    // Text that is empty or not a number counts as 0, and nothing is derived from a 0. This also
    // keeps the division below away from a zero area.
    const qint64 m = ok ? perMetre : 0;
    const qint64 total = text(u"price", u"price_2"_s).toLongLong(&ok);
    const qint64 t = ok ? total : 0;
    const double area = text(u"meter", areaKey).toDouble(&ok);
    const double a = ok && std::isfinite(area) ? area : 0;

    // A result that does not fit leaves the other field as it was.
    const auto write = [&](const QString &target, double value) {
        const std::optional<QString> rounded = roundedText(value);
        if (!rounded) {
            m_services.showMessage(kPriceTooLargeText.toString());
            return false;
        }
        file.setField(target, u"price"_s, *rounded);
        return true;
    };
    // With an area of 120, a price per metre of 5000000 gives a total of 600000000.
    if (group == u"price" && key == u"price_1" && m > 0 && a > 0)
        return write(u"price_2"_s, double(m) * a);
    // The other way round, a total of 500000000 over 120 metres is rounded to 4166667 per metre.
    // The typed total is left as it is, although 4166667 × 120 is slightly more.
    if (group == u"price" && key == u"price_2" && t > 0 && a > 0)
        return write(u"price_1"_s, double(t) / a);
    // A new area keeps a typed total unless there is a price per metre to derive it from.
    if (group == u"meter" && key == areaKey && m > 0 && a > 0)
        return write(u"price_2"_s, double(m) * a);
    return false;
}

// Stores the text first, because recomputePrices() reads it from the file. Plain typing publishes
// nothing; a new state goes out only when a price was derived or the customer's flags changed.
QCoro::Task<> FileFormBloc::onInputChanged(FileFormInputChanged event)
{
    if (state().file)
        state().file->setInputValue(event.input, event.text);

    // Starting from the present values means that a field other than the mobile number leaves them
    // unchanged.
    bool hasFiles = state().customerHasFiles;
    qint64 contactId = state().customerContactId;
    if (event.input.parentKey == u"customer"_s && event.input.key == u"mobile_1"_s) {
        const auto contact = ServiceLocator::get<ContactRepository>(m_services.hub)->findByMobile(event.text);
        // A number without a contact clears both values, so the flags of the previous number do
        // not linger.
        std::tie(hasFiles, contactId) = contact ? customerFiles(*contact, true, 0) : std::pair<bool, qint64>{false, 0};
    }
    if (recomputePrices(event.input))
        publishWith(FileStatus::normal);
    if (hasFiles != state().customerHasFiles || contactId != state().customerContactId) {
        FileFormState next = state();
        next.customerHasFiles = hasFiles;
        next.customerContactId = contactId;
        next.status = FileStatus::normal;
        publish(std::move(next));
    }
    co_return;
}

QCoro::Task<> FileFormBloc::onContactPicked(ContactPicked event)
{
    // An unknown contact, or a form without a file, leaves everything as it was and publishes
    // nothing.
    const auto contact = ServiceLocator::get<ContactRepository>(m_services.hub)->findByServerId(event.serverId);
    if (!contact || !state().file)
        co_return;
    state().file->setCustomer(*contact);
    const auto [hasFiles, id] = customerFiles(*contact, false, 0);
    FileFormState next = state();
    next.customerHasFiles = hasFiles;
    next.customerContactId = id;
    next.status = FileStatus::normal;
    publish(std::move(next));
}

QCoro::Task<> FileFormBloc::onGenderChanged(GenderChanged event)
{
    if (state().file) {
        if (const auto customer = state().file->file().customer.target()) {
            customer->gender = event.gender;
            // The status stays as it was; the publish only announces the changed customer.
            publishWith(state().status);
        }
    }
    co_return;
}

QCoro::Task<> FileFormBloc::onCitySelected(CitySelected event)
{
    if (state().file) {
        // An event without a city removes the link, and the file then has none.
        if (event.city)
            state().file->file().city.setTarget(*event.city);
        else
            state().file->file().city.clear();
    }
    publishWith(FileStatus::normal);
    co_return;
}

// Despite its name, the event replaces the choice: its list must hold every district that is to
// stay chosen, and an event without a list clears it. The shared vector is changed in place, so
// its holders see the new contents.
QCoro::Task<> FileFormBloc::onDistrictsAdded(FileFormDistrictsAdded event)
{
    auto &chosen = *state().selectedDistricts;
    if (!event.districts) {
        chosen.clear();
    } else {
        auto &all = *state().districts;
        // A district made in the picker comes alone and is new to the list.
        if (event.districts->size() == 1) {
            const District &added = event.districts->front();
            if (std::none_of(all.begin(), all.end(), [&](const District &d) { return sameRecord(d, added); }))
                all.push_back(added);
        }
        chosen = *event.districts;
    }
    publishWith(FileStatus::normal);
    co_return;
}

QCoro::Task<> FileFormBloc::onDistrictRemoved(FileFormDistrictRemoved event)
{
    auto &chosen = *state().selectedDistricts;
    const auto found = std::find_if(chosen.begin(), chosen.end(),
                                    [&](const District &d) { return sameRecord(d, event.district); });
    // A district that is not among the chosen ones is no error; the state is published all the
    // same.
    if (found != chosen.end())
        chosen.erase(found);
    // The file's own ids are kept in step too, so they no longer name the district before
    // fillFile() writes them anew.
    if (state().file && state().file->file().districts && event.district.serverId)
        state().file->file().districts->removeAll(*event.district.serverId);
    publishWith(FileStatus::attrChanged);
    co_return;
}

QCoro::Task<> FileFormBloc::onHashtagsChosen(FileFormHashtagsChosen event)
{
    *state().selectedHashtags = std::move(event.hashtags);
    publishWith(FileStatus::attrChanged);
    co_return;
}

QCoro::Task<> FileFormBloc::onHashtagRemoved(FileFormHashtagRemoved event)
{
    // Works as in onDistrictRemoved(): the tag leaves the chosen list and its server id leaves the
    // file.
    auto &chosen = *state().selectedHashtags;
    const auto found = std::find_if(chosen.begin(), chosen.end(),
                                    [&](const Hashtag &h) { return sameRecord(h, event.hashtag); });
    if (found != chosen.end())
        chosen.erase(found);
    if (state().file && state().file->file().hashtags && event.hashtag.serverId)
        state().file->file().hashtags->removeAll(*event.hashtag.serverId);
    publishWith(FileStatus::attrChanged);
    co_return;
}

QCoro::Task<> FileFormBloc::onLabelChosen(FileFormLabelChosen event)
{
    // The label row shows the change itself.
    if (state().file)
        state().file->file().label = event.label;
    co_return;
}

QCoro::Task<> FileFormBloc::onCoverChosen(FileFormCoverChosen event)
{
    if (state().file)
        state().file->file().cover = event.url;
    publishWith(state().status);
    co_return;
}

QCoro::Task<> FileFormBloc::onAgentAssigned(FileFormAgentAssigned event)
{
    if (state().file) {
        // An event without an agent takes the present one away.
        if (event.agent)
            state().file->file().agent.setTarget(*event.agent);
        else
            state().file->file().agent.clear();
    }
    publishWith(FileStatus::normal);
    co_return;
}

QCoro::Task<> FileFormBloc::onRegisterDateChanged(FileFormRegisterDateChanged event)
{
    if (state().file)
        state().file->file().date = event.millis;
    publishWith(FileStatus::normal);
    co_return;
}

QCoro::Task<> FileFormBloc::onVisitHoursChanged(FileFormVisitHoursChanged event)
{
    if (state().file)
        state().file->file().visit.setTarget(event.visit);
    publishWith(FileStatus::normal);
    co_return;
}

QCoro::Task<> FileFormBloc::onLocationChosen(FileFormLocationChosen event)
{
    if (state().file) {
        // A new Location replaces the linked one, so only the coordinates are set and nothing else
        // carries over from the old.
        Location location;
        location.lat = event.lat;
        location.lng = event.lng;
        state().file->file().location.setTarget(location);
    }
    // The controller exists once the form has loaded; the file gets its location with or without
    // it.
    if (state().mapController)
        state().mapController->moveTo(event.lat, event.lng, kMapZoom);
    publishWith(FileStatus::normal);
    co_return;
}

// The private flag belongs to the file and is stored there. The other three are wishes for the
// next save and stay in the state: fillFile() reads moveToArchive, and onSubmit() reads
// postToChannel and sendSms.
QCoro::Task<> FileFormBloc::onOptionsChanged(FileFormOptionsChanged event)
{
    if (state().file)
        state().file->file().isPrivate = event.isPrivate;
    FileFormState next = state();
    next.postToChannel = event.postToChannel;
    next.moveToArchive = event.moveToArchive;
    next.sendSms = event.sendSms;
    next.status = FileStatus::normal;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> FileFormBloc::onMediaAdded(FileFormMediaAdded event)
{
    // Pictures first, then videos, each in the order picked; the media list uploads them.
    QStringList ordered;
    // Two passes keep the picked order within each kind: a.mp4, b.jpg, c.jpg becomes b.jpg, c.jpg,
    // a.mp4.
    for (const QString &path : event.paths) {
        if (isImagePath(path))
            ordered << path;
    }
    for (const QString &path : event.paths) {
        if (!isImagePath(path))
            ordered << path;
    }
    for (const QString &path : ordered) {
        auto item = std::make_shared<MediaItem>();
        item->localUrl = path;
        item->isImage = isImagePath(path);
        item->uploadState = MediaItem::kSending;
        state().media->push_back(std::move(item));
    }
    FileFormState next = state();
    next.status = FileStatus::normal;
    // Blocks drafts and registration until a FileFormBusyChanged lifts it, since fillFile() would
    // leave out media that are still uploading.
    next.busy = true;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> FileFormBloc::onBusyChanged(FileFormBusyChanged event)
{
    // An unchanged value publishes nothing, which saves the views a needless update.
    if (event.busy == state().busy)
        co_return;
    FileFormState next = state();
    next.busy = event.busy;
    next.status = FileStatus::normal;
    publish(std::move(next));
}

// Publishes the state as it is, for changes made in place in the objects it shares.
QCoro::Task<> FileFormBloc::onRefresh(FileFormRefresh)
{
    publishWith(state().status);
    co_return;
}

// Clears the saved file's id and code once they have been shown; otherwise each later state would
// carry them on.
QCoro::Task<> FileFormBloc::onResultSeen(FileFormResultSeen)
{
    FileFormState next = state();
    next.savedFileId.reset();
    next.savedFileCode.reset();
    next.status = FileStatus::normal;
    publish(std::move(next));
    co_return;
}

// ---- drafts and registration

void FileFormBloc::fillFile()
{
    // Needs a loaded state: the file, the media and both chosen lists are used without a test. The
    // lists in the file are written whole, so what is no longer chosen disappears from it.
    const FileFormState &current = state();
    File &file = current.file->file();
    // Worked out before the trade is overwritten at the end, because the stored code is what tells
    // that the file was archived already.
    const bool archived = file.tradeType >= 9 || current.moveToArchive;
    file.propertyType = current.propertyType;
    QStringList documents;
    for (const MediaItemRef &item : *current.media) {
        // Media still uploading, or failed, have no address on the server yet.
        if (item->url && !item->url->isEmpty() && item->uploadState == MediaItem::kSent && !item->uploading)
            documents << *item->url;
    }
    file.documents = documents;
    QStringList hashtags;
    for (const Hashtag &hashtag : *current.selectedHashtags)
        hashtags << hashtag.serverId.value_or(QString());
    file.hashtags = hashtags;
    QStringList districts;
    for (const District &district : *current.selectedDistricts)
        districts << district.serverId.value_or(QString());
    file.districts = districts;
    file.description = current.description ? current.description->text() : QString();
    // Archiving raises a code from 1 to 8 by 8, so 3 becomes 11. The test for 8 keeps a code that
    // is already raised from being raised twice.
    file.tradeType = archived && current.tradeType <= 8 ? current.tradeType + 8 : current.tradeType;
}

// Starts the next file on the same page and reports the saved one through savedFileId and
// savedFileCode. The account's districts, hashtags and contacts stay loaded. After a registration
// the options are cleared too and the new file is prepared; after a draft the options stay.
void FileFormBloc::reset(qint64 savedId, qint64 savedCode, bool afterRegistration)
{
    const qint64 base = baseCodeOf(state().pageType);
    FileFormState next = state();
    next.status = FileStatus::inserted;
    next.tradeType = base;
    next.propertyType = base;
    next.cards = std::make_shared<const std::vector<FormCard>>(cardsFor(base, base));
    next.mapController = std::make_shared<FormMapController>();
    // New lists are made here and in the lines below, because states published earlier share the
    // old ones, and clearing those would empty them there as well.
    next.selectedHashtags = std::make_shared<std::vector<Hashtag>>();
    next.selectedDistricts = std::make_shared<std::vector<District>>();
    next.media = std::make_shared<std::vector<MediaItemRef>>();
    next.description = std::make_shared<TextController>();
    next.customerHasFiles = false;
    next.savedFileId = savedId;
    next.savedFileCode = savedCode;
    next.file = newFile(afterRegistration);
    if (afterRegistration) {
        next.busy = false;
        next.moveToArchive = false;
        next.postToChannel = false;
        next.sendSms = false;
    }
    publish(std::move(next));
}

QCoro::Task<> FileFormBloc::onSaveDraft(SaveFileDraft)
{
    // A second tap while a save or the registration runs would store the file twice.
    if (m_saving || state().busy || !state().file)
        co_return;
    if (m_files.countDrafts() >= kDraftLimit) {
        m_services.showMessage(kDraftLimitText.toString());
        co_return;
    }
    // Read before saving, since the question is whether the file had a local row when the user
    // pressed the button.
    const bool stored = state().file->file().id != 0;
    fillFile();
    const auto saved = m_files.saveDraft(*state().file);
    // Nothing is published when saving fails, and the form keeps its contents.
    if (!saved)
        co_return;
    if (stored && m_opener && *m_opener) {
        // A draft that was opened from elsewhere goes back to its opener, and the form is not
        // reset. The callback is copied because it may close the form and destroy this bloc while
        // it runs, so no member is used after it.
        const PendingRouteResult callback = *m_opener;
        callback(QVariant::fromValue(*saved));
        co_return;
    }
    reset(saved->file().id, -1, false);
}

// Checks the customer, locks the form, sends the file and then takes one of three ways: a failure
// unlocks the form with its contents kept, an edit reports to its opener and closes, and a new
// file is posted to the channel if wanted before the form is reset. The checks come before the
// lock, so a missing name or mobile number leaves nothing to undo.
QCoro::Task<> FileFormBloc::onSubmit(SubmitFileForm)
{
    if (m_saving || state().busy || !state().file)
        co_return;
    const auto customer = state().file->file().customer.target();
    if (!customer || customer->fullName.value_or(QString()).isEmpty()) {
        m_services.showMessage(kNameMissingText.toString());
        co_return;
    }
    if (customer->mobile.value_or(QString()).isEmpty()) {
        m_services.showMessage(kMobileMissingText.toString());
        co_return;
    }
    // Set before the busy state is published, so that a save set off by that publish is turned
    // away too.
    m_saving = true;
    // Declared outside the try block because the catch needs it as well.
    QPointer self(this);
    try {
        FileFormState busy = state();
        busy.busy = true;
        publish(std::move(busy));

        // Holding the file by shared pointer keeps the reference below valid across the wait, even
        // if the state moves on to another file.
        const std::shared_ptr<FileViewModel> form = state().file;
        File &file = form->file();
        // Decided before sending: a file with a server id is an edit, one without is new.
        const bool edit = file.serverId && !file.serverId->isEmpty();
        fillFile();
        // Built after fillFile(), because it reads the file and not the state.
        json::object body = ServiceLocator::get<FileRepository>(m_services.hub)->toServerJson(file);
        if (state().sendSms)
            body["send_sms"] = true;
        // Id 0 means that the file has no local row yet.
        const std::optional<ObjectId> localId = file.id != 0 ? std::optional<ObjectId>(ObjectId(file.id)) : std::nullopt;
        const auto registered = co_await m_files.submitFile(std::move(body), localId, file.serverId);
        // The form may have been closed during the wait; the bloc's members must not be touched
        // then.
        if (!self || isClosed())
            co_return;
        m_saving = false;
        if (!registered) {
            FileFormState next = state();
            next.busy = false;
            publish(std::move(next));
            co_return;
        }
        if (edit) {
            // The details page that opened the edit shows the registered file at once.
            if (m_opener && *m_opener) {
                const PendingRouteResult callback = *m_opener;
                callback(QVariant::fromValue(*registered));
                // The opener may have closed the form from within its callback, so the check is
                // repeated before publishing.
                if (!self || isClosed())
                    co_return;
            }
            FileFormState next = state();
            next.busy = false;
            next.status = FileStatus::close;
            publish(std::move(next));
            co_return;
        }
        // Must come before reset(), which clears this option.
        if (state().postToChannel) {
            const AccessRights rights = state().access.value_or(AccessRights::ofCurrentUser(m_services.hub));
            QString channel;
            if (const auto owner = rights.accountOwner()) {
                if (const auto info = owner->info.target())
                    channel = info->telegram.value_or(QString());
            }
            // A channel stored as "homes" is addressed as "@homes"; one that already starts with
            // the sign is left as it is.
            if (!channel.startsWith(u'@'))
                channel.prepend(u'@');
            QStringList pictures;
            // Only pictures go to the channel, taken from the registered file and not from the
            // form.
            for (const QString &document : registered->file().documents.value_or(QStringList())) {
                if (isImagePath(document))
                    pictures << document;
            }
            // Not awaited: the registration stands whatever the relay does.
            m_files.postToChannel(channel, pictures, m_services.shareText(*registered, rights));
        }
        reset(registered->file().id, registered->file().autoCode, true);
    } catch (const std::exception &error) {
        qWarning().noquote() << "registering a file failed:" << error.what();
        // An exception can arrive after the bloc is gone. If it is still there, both locks are
        // lifted so that the user can try again with the same contents.
        if (self) {
            m_saving = false;
            FileFormState next = state();
            next.busy = false;
            publish(std::move(next));
        }
    }
}

} // namespace dv
