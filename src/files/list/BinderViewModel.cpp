/*
 * Wraps an otherwise default record that carries just a colour, and turns a binder's stored trade
 * and property codes into label text.
 */
#include "files/list/BinderViewModel.h"

#include "files/list/FileLabels.h"

namespace dv {

BinderViewModel BinderViewModel::pseudoEntry(qint64 color)
{
    Dravonel binder;
    binder.color = color;
    return BinderViewModel(std::move(binder));
}

QString BinderViewModel::tradeTypeText() const { return tradeTypeLabel(m_binder.tradeType); }

QString BinderViewModel::propertyTypeText() const { return propertyTypeNameOfCode(m_binder.propertyType); }

} // namespace dv
