/*
 * Builds a section's heading as a single AppText, with the margin passed as its padding.
 */
#include "SectionHeading.h"

#include "common/text/AppText.h"

namespace dv {

AppText *sectionHeading(const QString &text, QMargins margin, QWidget *parent)
{
    return new AppText(text, {.bold = true, .align = Qt::AlignCenter, .padding = margin}, parent);
}

} // namespace dv
