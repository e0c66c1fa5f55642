/*
 * Escapes tooltip text into one HTML paragraph that keeps its line breaks.
 */
#include "PlainText.h"

namespace dv {

QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    return u"<p style=\"white-space:pre-wrap\">" + text.toHtmlEscaped() + u"</p>";
}

} // namespace dv
