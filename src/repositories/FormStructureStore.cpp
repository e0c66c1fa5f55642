/*
 * Replaces the stored form structure with one read from JSON text and records which version was
 * loaded. The text is parsed first; then, inside one write transaction, the old cards, inputs and
 * toggles are removed and the new ones are built. Inputs and toggles are stored as they are met
 * and shared between cards through caches that live for one run, while the cards are stored
 * together at the end. A part of the wrong shape raises JsonTypeError, which ends the load before
 * the version is recorded.
 */
#include "FormStructureStore.h"

#include "platform/AppPreferences.h"
#include "repositories/FormCardRepository.h"
#include "repositories/ServiceLocator.h"
#include "server/JsonFields.h"
#include "store/SettingsStore.h"

#include <boost/json/parse.hpp>

namespace dv {

namespace {

constexpr auto kFormVersion = u"form_version";
// The structure version of the stored cards, written after every successful load.
constexpr auto kLoadedFormVersion = u"form_loaded_version";

// The second argument names the element in the error message, such as "a card".
const boost::json::object &asObject(const boost::json::value &value, const char *what)
{
    if (!value.is_object())
        throw JsonTypeError(std::string(what) + " is not an object");
    return value.get_object();
}

// For lists a card must have, even if they are empty; optional ones are read with jsonListOrNull
// directly.
const boost::json::array &requiredList(const boost::json::object &object, std::string_view key)
{
    const auto *list = jsonListOrNull(object, key);
    if (!list)
        throw JsonTypeError(std::string(key) + " is missing");
    return *list;
}

bool isOne(const boost::json::object &object, std::string_view key)
{
    // An empty optional is not equal to 1, so a flag without a value reads as false.
    return jsonIntOrNull(object, key) == 1;
}

} // namespace

// An id met before returns the same shared object, and the rest of the new description is ignored:
// the first occurrence decides. A new input is stored before it enters the cache, so whatever the
// cache returns has already been put in this run.
std::shared_ptr<FormInput> formInputFromJson(FormCardRepository &cards, const boost::json::object &object,
                                             FormStructureCaches &caches)
{
    const qint64 id = jsonInt(object, "id");
    if (const auto known = caches.inputs.value(id))
        return known;
    auto input = std::make_shared<FormInput>();
    input->id = id;
    input->key = jsonStringOrNull(object, "key");
    input->parentKey = jsonStringOrNull(object, "parent_key");
    input->title = jsonStringOrNull(object, "title");
    input->requestTitle = jsonStringOrNull(object, "request_title");
    // Present means an integer: a null input type is a broken structure.
    if (object.contains("input_type"))
        input->inputType = jsonInt(object, "input_type");
    input->filterType = jsonIntOrNull(object, "filter_type");
    input->maxLength = jsonInt(object, "max_length");
    input->currency = isOne(object, "currency");
    input->singleLine = isOne(object, "single_line");
    input->filter = jsonInt(object, "filter") == 1;
    cards.put(*input);
    caches.inputs.insert(id, input);
    return input;
}

std::shared_ptr<FormToggle> formToggleFromJson(FormCardRepository &cards, const boost::json::object &object,
                                               FormStructureCaches &caches)
{
    const qint64 key = jsonInt(object, "key");
    const auto parentKey = jsonStringOrNull(object, "parent_key");
    // Toggles are recognised by group and key together, as the same number may occur in several
    // groups: group "condition" and key 701 give "condition.701". Without a group the text starts
    // with "null".
    const QString identity = parentKey.value_or(QStringLiteral("null")) + u'.' + QString::number(key);
    if (const auto known = caches.toggles.value(identity))
        return known;
    auto toggle = std::make_shared<FormToggle>();
    toggle->key = key;
    toggle->parentKey = parentKey;
    toggle->title = jsonStringOrNull(object, "title");
    toggle->requestTitle = jsonStringOrNull(object, "request_title");
    cards.put(*toggle);
    caches.toggles.insert(identity, toggle);
    return toggle;
}

void readCardInputs(FormCardRepository &cards, const boost::json::array &list, FormCard &card,
                    FormStructureCaches &caches)
{
    for (const auto &element : list)
        card.inputs.add(formInputFromJson(cards, asObject(element, "an input"), caches));
}

void readCardToggles(FormCardRepository &cards, const boost::json::array &list, FormCard &card,
                     FormStructureCaches &caches)
{
    for (const auto &element : list) {
        const auto &toggleObject = asObject(element, "a toggle");
        auto toggle = formToggleFromJson(cards, toggleObject, caches);
        // Attachments come from the first occurrence that carries them and are never
        // extended; the attached chips' own attachments are not read.
        bool attached = false;
        if (const auto *inputs = jsonListOrNull(toggleObject, "attachedInputs"); inputs && toggle->attachedInputs.isEmpty()) {
            for (const auto &input : *inputs)
                toggle->attachedInputs.add(formInputFromJson(cards, asObject(input, "an attached input"), caches));
            attached = true;
        }
        if (const auto *toggles = jsonListOrNull(toggleObject, "attachedToggles"); toggles && toggle->attachedToggles.isEmpty()) {
            for (const auto &attachedToggle : *toggles)
                toggle->attachedToggles.add(formToggleFromJson(cards, asObject(attachedToggle, "an attached toggle"), caches));
            attached = true;
        }
        // formToggleFromJson stored the toggle before its attachments were added, so it has to be
        // put once more to save them. Toggles without new attachments skip the second write.
        if (attached)
            cards.put(*toggle);
        card.toggles.add(toggle);
    }
}

// Stores the inputs and toggles of the card on the way, but not the card itself; loadStructure
// does that. It therefore belongs inside the write transaction, with the caches of that run.
FormCard formCardFromJson(FormCardRepository &cards, const boost::json::object &object, FormStructureCaches &caches)
{
    FormCard card;
    card.tradeType = jsonInt(object, "trade_type");
    card.propertyType = jsonInt(object, "property_type");
    card.title = jsonStringOrNull(object, "title");
    card.singleSelect = jsonInt(object, "single_select") == 1;
    readCardInputs(cards, requiredList(object, "inputs"), card, caches);
    readCardToggles(cards, requiredList(object, "toggles"), card, caches);
    // The stepper may be left out, but a key that is present must hold an object; null raises.
    if (object.contains("stepper")) {
        auto stepper = formInputFromJson(cards, asObject(object.at("stepper"), "the stepper"), caches);
        // The form reads the counter through the card's relation; the flag is not stored again.
        stepper->stepper = true;
        card.stepper.setTarget(stepper);
    }
    return card;
}

qint64 readFormVersion(const AppPreferences &preferences)
{
    return preferences.readInt(QString::fromUtf16(kFormVersion));
}

FormCardRepository &FormStructureStore::cards() const
{
    return *ServiceLocator::get<FormCardRepository>(m_hub);
}

quint64 FormStructureStore::countFormCards() const
{
    return cards().box<FormCard>().count();
}

// Syntax and the outer list are checked before the transaction begins, so text that fails there
// leaves the stored structure untouched.
void FormStructureStore::loadStructure(const QString &text)
{
    // The bytes need a name because the string_view passed to the parser only points into them.
    const QByteArray utf8 = text.toUtf8();
    boost::system::error_code error;
    // This overload reports a syntax error through the code instead of throwing, which lets it be
    // raised as JsonTypeError like the other structure errors.
    const boost::json::value root = boost::json::parse(std::string_view(utf8.constData(), size_t(utf8.size())), error);
    if (error)
        throw JsonTypeError("the form structure is not JSON: " + error.message());
    if (!root.is_array())
        throw JsonTypeError("the form structure is not a list of cards");
    auto &repository = cards();
    repository.inWriteTransaction([&] {
        // Made here: the work runs again when the store must grow.
        clearStructure();
        // The caches must start empty after the clearing: entries from an earlier run would be
        // returned as known without being put, leaving the new cards with inputs and toggles that
        // are no longer stored.
        FormStructureCaches caches;
        std::vector<FormCard> built;
        built.reserve(root.get_array().size());
        for (const auto &element : root.get_array())
            built.push_back(formCardFromJson(repository, asObject(element, "a card"), caches));
        // The cards come last, when every input and toggle they refer to has been put.
        repository.putMany(built);
    });
    // Runs only once the transaction has returned, so a load that raises keeps the previously
    // recorded version.
    AppPreferences().writeInt(QString::fromUtf16(kLoadedFormVersion), readFormVersion(AppPreferences()));
}

// Cards, inputs and toggles go together, since the cards refer to the other two. Called on its own
// it leaves the recorded version as it was.
void FormStructureStore::clearStructure()
{
    auto &repository = cards();
    repository.box<FormCard>().removeAll();
    repository.box<FormInput>().removeAll();
    repository.box<FormToggle>().removeAll();
}

qint64 FormStructureStore::loadedFormVersion() const
{
    return AppPreferences().readInt(QString::fromUtf16(kLoadedFormVersion));
}

void FormStructureStore::restoreDefaultSettings()
{
    ServiceLocator::get<SettingsStore>(m_hub)->writeDefaults();
}

} // namespace dv
