#pragma once

#include <QtCore/QMargins>
#include <QtCore/QString>

class QWidget;

namespace dv {

class AppText;

// A bold heading line with a margin around it, centred.
AppText *sectionHeading(const QString &text, QMargins margin, QWidget *parent = nullptr);

} // namespace dv
