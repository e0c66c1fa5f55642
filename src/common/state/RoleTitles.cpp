/*
 * Maps an agent's kind and the agent's single rights to fixed Persian titles through one switch
 * for each, so no table or state is involved.
 */
#include "common/state/RoleTitles.h"

namespace dv {

QString agentTypeTitle(AgentType type)
{
    switch (type) {
    case AgentType::agent: return QStringLiteral("مشاور");
    case AgentType::secretary: return QStringLiteral("منشی");
    case AgentType::viceManager: return QStringLiteral("معاون");
    // The unknown case leaves the switch and shares the text after it with a value that matches no
    // enumerator, so the function returns a title for whatever it is given. Without a default
    // label, a compiler can warn when a new enumerator has no title here.
    case AgentType::unknown: break;
    }
    return QStringLiteral("نامشخص");
}

QString agentAccessTitle(AgentAccess access)
{
    switch (access) {
    case AgentAccess::add: return QStringLiteral("ثبت فایل");
    case AgentAccess::edit: return QStringLiteral("ویرایش فایل دیگران");
    case AgentAccess::remove: return QStringLiteral("حذف فایل دیگران");
    case AgentAccess::advancedSearch: return QStringLiteral("جستجوی پیشرفته");
    case AgentAccess::sensitiveInfo: return QStringLiteral("مشخصات تماس فایل");
    case AgentAccess::phoneBook: return QStringLiteral("دفترچه تلفن");
    case AgentAccess::loginWithDesktop: return QStringLiteral("ورود با Desktop");
    case AgentAccess::loginWithAndroid: return QStringLiteral("ورود با Android");
    case AgentAccess::loginWithIOS: return QStringLiteral("ورود با iOS");
    case AgentAccess::lockDevice: return QStringLiteral("ورود با یک دستگاه");
    case AgentAccess::unknown: break;
    }
    return QStringLiteral("نا مشخص");
}

} // namespace dv
