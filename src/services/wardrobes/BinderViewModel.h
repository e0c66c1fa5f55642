#pragma once

#include "store/entities/Dravonel.h"

#include <QtCore/QString>

namespace dv {

// One binder as the screens show it. The wall also shows two entries that are no
// binder, told apart by their colour: the phone book and the slot that adds a binder.
class BinderViewModel {
public:
    static constexpr qint64 kPhoneBookColor = -2000;
    static constexpr qint64 kAddBinderColor = -3000;

    explicit BinderViewModel(Dravonel binder) : m_binder(std::move(binder)) {}
    // An unsaved binder (local id 0, no user, no filters) with the colour as its mark.
    static BinderViewModel pseudoEntry(qint64 color);

    const Dravonel &binder() const { return m_binder; }
    bool isPhoneBookEntry() const { return m_binder.color == kPhoneBookColor; }
    bool isAddBinderEntry() const { return m_binder.color == kAddBinderColor; }
    bool isPseudoEntry() const { return isPhoneBookEntry() || isAddBinderEntry(); }

    QString tradeTypeText() const;
    QString propertyTypeText() const;

private:
    Dravonel m_binder;
};

} // namespace dv
