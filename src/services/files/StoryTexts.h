#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

namespace dv {

class AccessRights;
class FileViewModel;

// The fifteen texts of a story image that come from the file and the signed-in user.
// Each is "---" until something fills it.
struct StoryTexts {
    QString city = placeholder();
    QString district = placeholder();
    QString trade = placeholder();
    QString propertyType = placeholder();
    QString area = placeholder();
    QString rooms = placeholder();
    QString floor = placeholder();
    QString age = placeholder();
    QString firstAmount = placeholder();
    QString secondAmount = placeholder();
    QString code = placeholder();
    QString agency = placeholder();
    QString agent = placeholder();
    QString mobile = placeholder();
    QString phone = placeholder();

    static QString placeholder() { return QStringLiteral("---"); }
    bool operator==(const StoryTexts &) const = default;
};

// The texts of the file for the user of the rights. Without a file, or with nobody
// signed in, what they would give stays "---" (the city falls back to the user's own).
// The age of the building is counted in the Jalali year of now.
StoryTexts composeStoryTexts(const FileViewModel *file, const AccessRights &rights,
                             qint64 nowMillis = QDateTime::currentMSecsSinceEpoch());

} // namespace dv
