#pragma once

#include "store/LocalStore.h"
#include "store/entities/FormCard.h"
#include "store/entities/FormInput.h"
#include "store/entities/FormToggle.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <memory>

namespace dv {

class AppPreferences;
class FormCardRepository;

// What one structure text has read so far: inputs by their id, toggles by their
// group and key, so that an input or chip listed in several cards is stored once.
struct FormStructureCaches {
    QHash<qint64, std::shared_ptr<FormInput>> inputs;
    QHash<QString, std::shared_ptr<FormToggle>> toggles;
};

// Readers of one object of the structure text. Each stores what it creates at once and
// raises JsonTypeError on a required key that is missing or of another type.
std::shared_ptr<FormInput> formInputFromJson(FormCardRepository &cards, const boost::json::object &object,
                                             FormStructureCaches &caches);
std::shared_ptr<FormToggle> formToggleFromJson(FormCardRepository &cards, const boost::json::object &object,
                                               FormStructureCaches &caches);
// Append the inputs, or the toggles with their attachments, of a card's list to the card.
void readCardInputs(FormCardRepository &cards, const boost::json::array &list, FormCard &card,
                    FormStructureCaches &caches);
void readCardToggles(FormCardRepository &cards, const boost::json::array &list, FormCard &card,
                     FormStructureCaches &caches);
// The card of one card object, its inputs, toggles and stepper stored; the card itself
// is not.
FormCard formCardFromJson(FormCardRepository &cards, const boost::json::object &object, FormStructureCaches &caches);

// The stored structure version ("form_version"), -1 when none is stored.
qint64 readFormVersion(const AppPreferences &preferences);

// The form structure in the store: its cards, inputs and toggles, read from the
// structure text the start-up downloads.
class FormStructureStore {
public:
    explicit FormStructureStore(LocalStore &hub) : m_hub(hub) {}

    quint64 countFormCards() const;
    // Replaces the stored structure by the text's, in one write: a text that cannot be
    // read (not JSON, not an array of cards, a required key missing) raises and leaves
    // the stored structure as it was.
    void loadStructure(const QString &text);
    void clearStructure();
    // The structure version the stored cards were loaded at (-1 when unknown).
    qint64 loadedFormVersion() const;
    void restoreDefaultSettings();

private:
    FormCardRepository &cards() const;

    LocalStore &m_hub;
};

} // namespace dv
