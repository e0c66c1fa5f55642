/*
 * Reads the stored form structure and assembles the cards a user sees. Two views are built from
 * the same cards: one for filling in a form, where hidden toggles are removed, and one for
 * choosing what to hide, where they stay and are flagged. Both compare the toggles of the cards
 * with the invisible toggles of the current user, and both return newly built cards instead of the
 * stored ones.
 */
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
    // With nobody signed in this stays empty, so every toggle is visible.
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
        // Inputs take no part in this test: a titled card goes when it has neither a visible
        // toggle nor a stepper. An untitled card is kept in any case.
        if (visible.empty() && !untitled && !stepper)
            continue;
        FormCard copy;
        copy.id = card.id;
        copy.title = card.title;
        copy.tradeType = card.tradeType;
        copy.propertyType = card.propertyType;
        copy.singleSelect = card.singleSelect;
        // The copy gets a stepper object of its own, so changing it does not reach the one held by
        // the card that was read.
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

std::vector<FormToggle> FormCardRepository::togglesByKey(const QString &group) const
{
    return box<FormToggle>().query(FormToggle_::parentKey.equals(group)).build().find();
}

std::vector<FormCard> FormCardRepository::customizableCards() const
{
    const auto user = currentUser();
    if (!user)
        return {};
    std::vector<FormToggle> hidden;
    for (const FormToggle &toggle : user->invisibleToggles)
        hidden.push_back(toggle);
    // Takes the toggle by value, so the flag is set on a copy and not on the card's toggle.
    const auto flagged = [&hidden](FormToggle toggle) {
        toggle.hidden = std::find(hidden.begin(), hidden.end(), toggle) != hidden.end();
        return toggle;
    };
    std::vector<FormCard> out;
    FormCard types;
    types.title = QStringLiteral("نوع ملک");
    for (const FormToggle &toggle : togglesByKey(QStringLiteral("property")))
        types.toggles.add(flagged(toggle));
    out.push_back(std::move(types));

    // Cards with a trade type or property type of 0 or below are not detail cards and stay out.
    const auto cards = box<FormCard>()
                           .query(FormCard_::tradeType.greaterThan(qint64(0)) & FormCard_::propertyType.greaterThan(qint64(0)))
                           .build()
                           .find();
    for (const FormCard &card : cards) {
        if (!card.title || card.title->isEmpty())
            continue;
        // The search starts after the property type card, so a stored card of the same title is
        // never merged into it. That card was pushed above, which makes begin() + 1 valid.
        auto same = std::find_if(out.begin() + 1, out.end(), [&](const FormCard &c) { return c.title == card.title; });
        if (same == out.end()) {
            FormCard copy;
            // The first card of a title supplies the id, types and selection mode; later ones only
            // add toggles.
            copy.id = card.id;
            copy.title = card.title;
            copy.tradeType = card.tradeType;
            copy.propertyType = card.propertyType;
            copy.singleSelect = card.singleSelect;
            out.push_back(std::move(copy));
            // push_back may move the vector's storage and invalidate iterators, so the position is
            // taken again.
            same = out.end() - 1;
        }
        for (const auto &toggle : card.toggles.items()) {
            const auto &present = same->toggles.items();
            const bool known = std::any_of(present.begin(), present.end(),
                                           [&](const auto &held) { return *held == *toggle; });
            if (!known)
                same->toggles.add(flagged(*toggle));
        }
    }
    return out;
}

} // namespace dv
