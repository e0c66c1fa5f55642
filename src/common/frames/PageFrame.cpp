#include "common/frames/PageFrame.h"

#include <QtWidgets/QVBoxLayout>

namespace dv {

PageFrame::PageFrame(Options options, QWidget *parent) : QWidget(parent), m_body(options.body)
{
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new PageHeaderBar(std::move(options.header), this);
    column->addWidget(m_header);
    if (m_body)
        column->addWidget(m_body, 1);
    for (QWidget *element : options.bottom) {
        const bool full = element->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
        column->addWidget(element, 0, full ? Qt::Alignment() : Qt::AlignHCenter);
    }
    if (!m_body)
        column->addStretch(1);
}

} // namespace dv
