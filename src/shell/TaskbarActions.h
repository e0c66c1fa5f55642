#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <boost/json/object.hpp>

class QWidget;

namespace dv {

class AccessRights;
class SessionManager;

inline constexpr QStringView kSearchModeAll = u"همه";
inline constexpr QStringView kSearchModeCode = u"کد";
inline constexpr QStringView kSearchModeId = u"شناسه";
inline constexpr QStringView kFileCodeNotFoundText = u"فایلی با این کد پیدا نشد!";

// The quick actions of the taskbar the rights allow, by icon name, in the bar's order:
// "notePlus", "accountPlus", "wardrobe" (managers), "filter" (advanced search), "map".
QStringList taskbarQuickActions(const AccessRights &rights);

// The arguments the taskbar and the launch actions open routes with.
// The file form for a new property file (page type 0) or applicant file (1).
boost::json::object fileFormArguments(int pageType);
// The filter page with no criteria, the trade changeable, no result wanted.
boost::json::object filterPageArguments();
// The file list of a quick search in mode "همه".
boost::json::object quickSearchListArguments(const QString &text);
// The file list of the files whose manual code is the text (mode "شناسه").
boost::json::object codeSearchFileListArguments(const QString &trimmedText);
// The details pager of one file by its local id.
boost::json::object fileDetailsArguments(qint64 fileId);

// The next taskbar colour code: 0 to 20, then 0 again.
constexpr int nextTaskbarColor(int code)
{
    return (code + 1) % 21;
}

// Runs a quick action from the taskbar: each opens a new tab, after the right to add
// files where the action needs it (else the refusal is shown as a toast).
void runTaskbarQuickAction(QWidget *context, SessionManager &session, const QString &name);

// The quick search on submitting the field; nothing for an empty text.
QCoro::Task<> runQuickSearch(QWidget *context, SessionManager &session, QString mode, QString text);

} // namespace dv
