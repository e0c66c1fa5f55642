/*
 * Converts the form's route text to and from its arguments and maps a page type to what depends on
 * it. A number goes through filePageTypeOf first; the other helpers take the FilePageType it
 * returns. Nothing here keeps state, so the calls depend only on their arguments.
 */
#include "files/form/FileFormState.h"

#include "server/JsonFields.h"
#include "services/files/FileJson.h"

#include <boost/json/serialize.hpp>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

std::optional<FileFormArgs> FileFormArgs::fromText(const QString &text)
{
    const auto object = filejson::objectOfText(text);
    if (!object)
        return std::nullopt;
    const auto pageType = jsonIntOrNull(*object, "page_type");
    if (!pageType)
        return std::nullopt;
    // An absent file_id does not reject the text as a missing page_type does. The number is kept
    // unchecked: 7 is accepted here and becomes unknown only in filePageTypeOf.
    return FileFormArgs{jsonIntOrNull(*object, "file_id"), *pageType};
}

QString FileFormArgs::toText() const
{
    json::object out;
    out["page_type"] = pageType;
    // The key is left out rather than written as null, so fromText reads a new form back without a
    // file.
    if (fileId)
        out["file_id"] = *fileId;
    return QString::fromStdString(json::serialize(out));
}

FilePageType filePageTypeOf(qint64 code)
{
    switch (code) {
    case 0: return FilePageType::fileCreate;
    case 1: return FilePageType::requestCreate;
    case 2: return FilePageType::fileEdit;
    case 3: return FilePageType::requestEdit;
    default: return FilePageType::unknown;
    }
}

qint64 baseCodeOf(FilePageType type)
{
    // Never 0: no card is stored under 0, and an unknown page loads like an offer form.
    return type == FilePageType::requestCreate || type == FilePageType::requestEdit ? -2 : -1;
}

bool isEditPage(FilePageType type) { return type == FilePageType::fileEdit || type == FilePageType::requestEdit; }

std::optional<QString> filePageTitle(FilePageType type)
{
    switch (type) {
    case FilePageType::fileCreate: return u"ثبت فایل ملــکی"_s;
    case FilePageType::requestCreate: return u"ثبت فایل متقاضــی"_s;
    case FilePageType::fileEdit: return u"ویرایش فایل ملــکی"_s;
    case FilePageType::requestEdit: return u"ویرایش فایل متقاضــی"_s;
    case FilePageType::unknown: break;
    }
    return std::nullopt;
}

} // namespace dv
