#include "store/entities/Shelves.h"

#include "store/entities/User.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

namespace dv {

namespace {

boost::json::value textValue(const std::optional<QString> &text)
{
    if (!text)
        return nullptr;
    return boost::json::string(text->toStdString());
}

boost::json::value integerValue(std::optional<qint64> value)
{
    if (!value)
        return nullptr;
    return *value;
}

} // namespace

QString Shelves::toString() const
{
    boost::json::object object;
    object["id"] = id;
    object["server_id"] = textValue(serverId);
    object["title"] = textValue(title);
    object["type"] = integerValue(type);
    object["banner_color"] = integerValue(bannerColor);
    // An owner row that is gone reads as no owner.
    const auto owner = user.target();
    object["user"] = owner ? textValue(owner->fullName) : boost::json::value(nullptr);
    if (access) {
        boost::json::array list;
        for (const auto &entry : *access)
            list.emplace_back(entry.toStdString());
        object["access"] = std::move(list);
    } else {
        object["access"] = nullptr;
    }
    object["position"] = position;
    return QString::fromStdString(boost::json::serialize(object));
}

} // namespace dv
