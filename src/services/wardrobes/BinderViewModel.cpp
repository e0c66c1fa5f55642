/*
 * Builds the wall's pseudo entries from a default binder that differs only in colour, and derives
 * both label texts from the held binder at each call.
 */
#include "services/wardrobes/BinderViewModel.h"

#include "services/files/FileLabels.h"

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
