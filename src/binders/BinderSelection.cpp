/*
 * Works out what the select screen can offer, which part of it a tab and a search text show, and
 * how the saved choice reaches the server and the store. selectableBinders() builds the full list
 * in one read, with the plain binders of the form's options first. selectableBinderIndexes() holds
 * the rules of the tabs, and filterSelectableBinders() turns its places into binders.
 * updateShelfBinders() sends the changes and writes to the store only after the whole answer has
 * the expected shape.
 */
#include "binders/BinderService.h"

#include "services/wardrobes/BinderTexts.h"
#include "repositories/BinderPositionRepository.h"
#include "repositories/BinderRepository.h"
#include "repositories/ServiceLocator.h"
#include "server/ApiSession.h"
#include "server/JsonFields.h"
#include "store/entities/DravonelFilter.h"
#include "store/entities/FormCard.h"
#include "store/entities/FormToggle.h"

#include <boost/json/value.hpp>

#include <algorithm>
#include <set>

namespace dv {

// Trades four apart share a colour: 2 and 6 both give 16. Trades 4 and 8, like 0 and below, take
// the default 13, and everything from 9 up takes 20.
qint64 plainBinderDefaultColor(qint64 tradeType)
{
    if (tradeType >= 9)
        return 20;
    switch (tradeType) {
    case 1:
    case 5:
        return 4;
    case 2:
    case 6:
        return 16;
    case 3:
    case 7:
        return 9;
    default:
        return 13;
    }
}

std::vector<BinderViewModel> BinderService::selectableBinders(const std::optional<Shelves> &shelf) const
{
    std::vector<BinderViewModel> out;
    if (!shelf)
        return out;
    BinderRepository &repository = binders();
    auto positions = ServiceLocator::get<BinderPositionRepository>(m_hub);
    // Binders, places and form cards are read in one transaction, so they belong to the same state
    // of the store.
    m_hub.store().read([&] {
        const auto account = repository.currentAccount();
        std::vector<Dravonel> all = repository.box<Dravonel>()
                                        .query(Dravonel_::userId.equals(ObjectId(account ? account->id : 0)))
                                        .build()
                                        .find();
        std::set<qint64> onShelf;
        for (const DravonelPosition &row : positions->findOrdered(ObjectId(shelf->id)))
            onShelf.insert(qint64(row.dravonel.targetId()));
        for (Dravonel &binder : all) {
            if (onShelf.count(binder.id)) {
                // Both flags start out equal; selectedForShelf is the one the tick is drawn from.
                binder.selectedForShelf = true;
                binder.wasOnShelf = true;
            }
        }
        for (qint64 trade = 1; trade <= 16; ++trade) {
            // Trades 9 to 16 borrow the form cards of 1 to 8. Trade 14 looks up form trade 6,
            // which is above 4 and so asks for the card with property type -2.
            const qint64 formTrade = trade > 8 ? trade - 8 : trade;
            const std::optional<FormCard> card =
                repository.box<FormCard>()
                    .query(FormCard_::tradeType.equals(formTrade) & FormCard_::propertyType.equals(formTrade <= 4 ? -1 : -2))
                    .build()
                    .findFirst();
            // Without a card the trade gets no plain binders here, but its stored binders still
            // join the list in the last loop.
            if (!card)
                continue;
            for (const auto &option : card->toggles.items()) {
                const qint64 propertyType = option->key.value_or(0);
                const auto found = std::find_if(all.begin(), all.end(), [&](const Dravonel &binder) {
                    return binder.tradeType == trade && binder.propertyType == propertyType && binder.id != 0 &&
                           binder.filters.isEmpty();
                });
                if (found != all.end()) {
                    // The binder is moved out and then erased, so the last loop cannot offer it a
                    // second time.
                    out.emplace_back(std::move(*found));
                    all.erase(found);
                    continue;
                }
                // No stored plain binder matches this option, so a new one is offered; it is not
                // written to the store here.
                Dravonel plain;
                plain.tradeType = trade;
                plain.propertyType = propertyType;
                plain.color = plainBinderDefaultColor(trade);
                out.emplace_back(std::move(plain));
            }
        }
        // What is left follows in query order: binders with criteria, further plain ones of the
        // same trade and property type, and those whose property type is no option of the form.
        for (Dravonel &binder : all)
            out.emplace_back(std::move(binder));
    });
    return out;
}

std::vector<int> selectableBinderIndexes(LocalStore &hub, const std::vector<BinderViewModel> &binders, int tab,
                                         const QString &search)
{
    std::vector<int> out;
    for (std::size_t i = 0; i < binders.size(); ++i) {
        const Dravonel &binder = binders[i].binder();
        // Criteria outrank the trade: a binder that has them appears in tab 3 only, even with
        // trade 2.
        const bool filtered = binderHasFilters(binder);
        bool kept = false;
        switch (tab) {
        case 0:
            kept = !filtered && binder.tradeType <= 4;
            break;
        case 1:
            kept = !filtered && binder.tradeType >= 5 && binder.tradeType <= 8;
            break;
        case 2:
            kept = !filtered && binder.tradeType >= 9;
            break;
        case 3:
            kept = filtered;
            break;
        // An unknown tab keeps nothing, so the result is empty.
        default:
            break;
        }
        // Titles are worked out only for binders that passed the tab. The match is case sensitive
        // and finds the text anywhere in the title.
        if (kept && !search.isEmpty())
            kept = binderTitle(hub, binder).contains(search);
        if (kept)
            out.push_back(int(i));
    }
    return out;
}

std::vector<BinderViewModel> filterSelectableBinders(LocalStore &hub, const std::vector<BinderViewModel> &binders,
                                                     int tab, const QString &search)
{
    std::vector<BinderViewModel> out;
    // The chosen binders are copied in their original order, so entry k here belongs to entry k of
    // the index list.
    for (const int i : selectableBinderIndexes(hub, binders, tab, search))
        out.push_back(binders[std::size_t(i)]);
    return out;
}

// The arguments are taken by value because they must outlive the wait for the server.
QCoro::Task<bool> BinderService::updateShelfBinders(boost::json::array added, QStringList removed,
                                                    QString shelfServerId, std::function<void()> refresh)
{
    LocalStore &hub = m_hub;
    // The ids are collected before added is moved into the request. Entries without "dravonel_id"
    // add nothing here.
    QStringList addedIds;
    for (const boost::json::value &entry : added) {
        if (const auto *object = entry.if_object(); object && object->contains("dravonel_id"))
            addedIds.push_back(jsonStringOrNull(*object, "dravonel_id").value_or(QString()));
    }
    const auto answer =
        co_await BinderApi(m_session.client()).updateShelfBinders(tokens(), shelfServerId, std::move(added), removed);
    if (!answer)
        co_return false;
    const boost::json::object *data = answer->if_contains("data") ? answer->at("data").if_object() : nullptr;
    const boost::json::array *records =
        data && data->if_contains("dravonels") ? data->at("dravonels").if_array() : nullptr;
    // A missing or mistyped list ends the call, but an empty one goes on: a save that only removes
    // binders still has to reach the store.
    if (!records)
        co_return false;
    std::vector<boost::json::object> list;
    // One entry that is not an object rejects the whole answer, before anything is written.
    for (const boost::json::value &record : *records) {
        if (!record.is_object())
            co_return false;
        list.push_back(record.get_object());
    }
    bool stored = false;
    try {
        // From here on false speaks of the store only, since the server has already answered.
        stored = ServiceLocator::get<BinderRepository>(hub)->applyShelfChanges(addedIds, list, removed, shelfServerId);
    } catch (const JsonTypeError &) {
        // A record the store cannot take: nothing of the answer is kept.
        stored = false;
    }
    // The screens read the store again when told: only once it holds the change.
    if (stored && refresh)
        refresh();
    co_return stored;
}

} // namespace dv
