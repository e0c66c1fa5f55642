#include "repositories/FormCardRepository.h"

#include "store/entities/TradeTypes.h"

#include <algorithm>

namespace dv {

std::optional<FormInput> FormCardRepository::findInput(const QString &key, const QString &parentKey) const
{
    return box<FormInput>()
        .query(FormInput_::key.equals(key) & FormInput_::parentKey.equals(parentKey))
        .build()
        .findFirst();
}

std::optional<FormToggle> FormCardRepository::findToggle(qint64 key, const QString &parentKey) const
{
    return box<FormToggle>()
        .query(FormToggle_::key.equals(key) & FormToggle_::parentKey.equals(parentKey))
        .build()
        .findFirst();
}

std::vector<FormCard> FormCardRepository::cardsFor(qint64 tradeType, qint64 propertyType) const
{
    std::vector<FormToggle> hidden;
    if (const auto user = currentUser()) {
        for (const FormToggle &toggle : user->invisibleToggles)
            hidden.push_back(toggle);
    }
    const auto cards = box<FormCard>()
                           .query(FormCard_::tradeType.equals(tradeType) & FormCard_::propertyType.equals(propertyType))
                           .build()
                           .find();
    std::vector<FormCard> out;
    for (const FormCard &card : cards) {
        std::vector<std::shared_ptr<FormToggle>> visible;
        for (const auto &toggle : card.toggles.items()) {
            if (std::find(hidden.begin(), hidden.end(), *toggle) == hidden.end())
                visible.push_back(toggle);
        }
        const bool untitled = !card.title || card.title->isEmpty();
        const auto stepper = card.stepper.target();
        if (visible.empty() && !untitled && !stepper)
            continue;
        FormCard copy;
        copy.id = card.id;
        copy.title = card.title;
        copy.tradeType = card.tradeType;
        copy.propertyType = card.propertyType;
        copy.singleSelect = card.singleSelect;
        if (stepper)
            copy.stepper.setTarget(std::make_shared<FormInput>(*stepper));
        for (const auto &input : card.inputs.items())
            copy.inputs.add(*input);
        for (const auto &toggle : visible)
            copy.toggles.add(*toggle);
        out.push_back(std::move(copy));
    }
    return out;
}

std::vector<FormCard> FormCardRepository::cardsForTrade(qint64 tradeType, qint64 propertyType) const
{
    return cardsFor(liveTradeType(tradeType), propertyType);
}

} // namespace dv
