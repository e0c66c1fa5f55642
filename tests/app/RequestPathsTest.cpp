/*
 * Runs a table of API calls against a test server and checks what each one sends when its id is
 * empty or special in a URL. A row of the table pairs a ready-to-run call with the method and the
 * path pieces expected around the id. The test crosses the rows with a list of ids, and for each
 * pair it empties the server's request log, runs the call to its end and compares the recorded
 * method and raw URL. Client and server are shared by all pairs, so the result depends on that
 * order: clear, call, then read.
 */
#include "ServerTestSupport.h"
#include "TestHelpers.h"

#include "agency/AccountDeviceApi.h"
#include "agency/AgencyApi.h"
#include "binders/BinderApi.h"
#include "files/outputs/ColleaguesApi.h"
#include "messages/chat/ConversationApi.h"
#include "messages/filenotes/FileNoteApi.h"
#include "notes/NoteApi.h"
#include "notes/TaskApi.h"
#include "services/channel/ChannelApi.h"
#include "services/contacts/ContactApi.h"
#include "services/districts/DistrictApi.h"
#include "services/districts/PublicDistrictService.h"
#include "services/files/PropertyApi.h"
#include "services/hashtags/HashtagApi.h"
#include "services/wardrobes/ShelfApi.h"
#include "settings/sms/SmsApi.h"
#include "shell/splash/CommonApi.h"

#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <functional>

using namespace dv;
using namespace Qt::StringLiterals;
namespace json = boost::json;

namespace {

// Fixed credentials for the calls; the test compares only the method and the path, so their values
// play no part in it.
TokenPair tokens() { return {u"tok-1"_s, u"ref-1"_s}; }

// One call that puts an id into its path: what it is sent as, around the id's segment.
struct PathCall {
    // Shown in the trace of a failed check, so it has to tell apart two rows of one method, as the
    // removeFromShelf rows do by naming the id under test.
    const char *name;
    const char *method;
    // The test joins the pieces without adding a slash, so this one ends with "/" and a non-empty
    // `after` starts with one: "dravonel/" + "a%3Fb" + "/access" is expected as
    // "/v1/dravonel/a%3Fb/access".
    const char *before; // the path up to the id, after "/v1/"
    const char *after;  // what follows the id
    // One type for calls with different API classes, arguments and answers; dropping() turns each
    // of them into it.
    std::function<QCoro::Task<>(ApiClient &, const QString &id)> call;
    // Changes the expectation for "" alone: "." and ".." must still send nothing on such a row.
    bool asksEmpty = false; // a read that asks with an empty id, the bare prefix
};

// Awaits a call and drops its answer: only what reached the server counts here.
template <class Call>
std::function<QCoro::Task<>(ApiClient &, const QString &)> dropping(Call call)
{
    // `call` lives in the closure and not in the coroutine's frame, and `id` is only a reference,
    // so both the std::function and the string must outlive the returned task. The test ensures
    // this by waiting for the task in the same expression that creates the string, while the table
    // is still alive.
    return [call](ApiClient &client, const QString &id) -> QCoro::Task<> { co_await call(client, id); };
}

// Nothing finds the calls by itself: a new API method with an id in its path is covered only once
// it has a row here. A method with two ids in its path needs one row for each, with the other held
// fixed. tagMatch takes a second id too, but its row expects only the first in the path.
std::vector<PathCall> pathCalls()
{
    // Made of characters that percent-encoding leaves alone, so it can stand literally as "ok-1"
    // in the expected pieces. The lambdas copy it because they run after this function has
    // returned.
    const QString other = u"ok-1"_s; // the other id of a call that names two
    return {
        {"HashtagApi::rename", "PUT", "hashtag/", "",
         dropping([](ApiClient &c, const QString &id) { return HashtagApi(c).rename(tokens(), id, u"t"_s); })},
        {"HashtagApi::remove", "DELETE", "hashtag/", "",
         dropping([](ApiClient &c, const QString &id) { return HashtagApi(c).remove(tokens(), id); })},
        {"BinderApi::update", "PUT", "dravonel/", "",
         dropping([](ApiClient &c, const QString &id) { return BinderApi(c).update(tokens(), id, 1, u"n"_s); })},
        {"BinderApi::remove", "DELETE", "dravonel/", "",
         dropping([](ApiClient &c, const QString &id) { return BinderApi(c).remove(tokens(), id); })},
        {"BinderApi::removeFromShelf, the wardrobe", "DELETE", "dravonel/shelf/", "/ok-1",
         dropping([other](ApiClient &c, const QString &id) { return BinderApi(c).removeFromShelf(tokens(), id, other); })},
        {"BinderApi::removeFromShelf, the binder", "DELETE", "dravonel/shelf/ok-1/", "",
         dropping([other](ApiClient &c, const QString &id) { return BinderApi(c).removeFromShelf(tokens(), other, id); })},
        {"BinderApi::updateAccess", "PUT", "dravonel/", "/access",
         dropping([](ApiClient &c, const QString &id) { return BinderApi(c).updateAccess(tokens(), id, {}, {}); })},
        {"BinderApi::updateShelfBinders", "PUT", "dravonel/shelf/", "/dravonel",
         dropping([](ApiClient &c, const QString &id) { return BinderApi(c).updateShelfBinders(tokens(), id, {}, {}); })},
        {"PropertyApi::setHashtags", "PUT", "property/property_hashtag/", "",
         dropping([](ApiClient &c, const QString &id) { return PropertyApi(c).setHashtags(tokens(), id, {}, {}); })},
        {"PropertyApi::tagMatch", "PUT", "property/tag/", "",
         dropping([other](ApiClient &c, const QString &id) { return PropertyApi(c).tagMatch(tokens(), id, other, 50, 1); })},
        {"PropertyApi::copyFile", "POST", "property/copy/", "",
         dropping([](ApiClient &c, const QString &id) { return PropertyApi(c).copyFile(tokens(), id); })},
        {"PropertyApi::getPublicInfo", "GET", "property/public_info/", "",
         dropping([](ApiClient &c, const QString &id) { return PropertyApi(c).getPublicInfo(tokens(), id); })},
        {"PropertyApi::setPublicInfo", "PUT", "property/public_info/", "",
         dropping([](ApiClient &c, const QString &id) { return PropertyApi(c).setPublicInfo(tokens(), id, {}); })},
        {"PropertyApi::editFile", "PUT", "property/edit/", "",
         dropping([](ApiClient &c, const QString &id) { return PropertyApi(c).editFile(tokens(), id, {}); })},
        {"PropertyApi::fileLogs", "GET", "property/logs/", "",
         dropping([](ApiClient &c, const QString &id) { return PropertyApi(c).fileLogs(tokens(), id); }), true},
        {"PublicDistrictApi::listOf", "GET", "public_district/", "",
         dropping([](ApiClient &c, const QString &id) { return PublicDistrictApi(c).listOf(tokens(), id); }), true},
        {"ColleaguesApi::removeColleague", "DELETE", "friend/", "",
         dropping([](ApiClient &c, const QString &id) { return ColleaguesApi(c).removeColleague(tokens(), id); })},
        {"ShelfApi::update", "PUT", "shelf/", "",
         dropping([](ApiClient &c, const QString &id) { return ShelfApi(c).update(id, 1, 2, u"n"_s, tokens()); })},
        {"ShelfApi::deleteShelf", "DELETE", "shelf/", "",
         dropping([](ApiClient &c, const QString &id) { return ShelfApi(c).deleteShelf(id, tokens()); })},
        {"ShelfApi::changeAccess", "PUT", "shelf/", "/access",
         dropping([](ApiClient &c, const QString &id) { return ShelfApi(c).changeAccess({}, id, {}, tokens()); })},
        {"CommonApi::markAnnouncementSeen", "POST", "announcement/seen/", "",
         dropping([](ApiClient &c, const QString &id) { return CommonApi(c).markAnnouncementSeen(id, tokens()); })},
        {"DistrictApi::updateDistrict", "PUT", "district/", "",
         dropping([](ApiClient &c, const QString &id) { return DistrictApi(c).updateDistrict(tokens(), id, u"t"_s); })},
        {"DistrictApi::deleteDistrict", "DELETE", "district/", "",
         dropping([](ApiClient &c, const QString &id) { return DistrictApi(c).deleteDistrict(tokens(), id); })},
        {"ContactApi::update", "PUT", "contact/", "",
         dropping([](ApiClient &c, const QString &id) { return ContactApi(c).update(tokens(), id, {}); })},
        {"ContactApi::remove", "DELETE", "contact/", "",
         dropping([](ApiClient &c, const QString &id) { return ContactApi(c).remove(tokens(), id, 1); })},
        {"ChannelApi::edit", "PUT", "channel/edit/", "",
         dropping([](ApiClient &c, const QString &id) { return ChannelApi(c).edit(tokens(), id, {}); })},
        {"ChannelApi::checkLink", "GET", "channel/link_validator/", "",
         dropping([](ApiClient &c, const QString &id) { return ChannelApi(c).checkLink(tokens(), id); })},
        {"ChannelApi::saveSettings", "PUT", "channel/setting/", "",
         dropping([](ApiClient &c, const QString &id) { return ChannelApi(c).saveSettings(tokens(), id, 1, {}); })},
        {"ChannelApi::remove", "DELETE", "channel/remove/", "",
         dropping([](ApiClient &c, const QString &id) { return ChannelApi(c).remove(tokens(), id); })},
        {"ChannelApi::generateLink", "PUT", "property/private/generate_link/", "",
         dropping([](ApiClient &c, const QString &id) { return ChannelApi(c).generateLink(tokens(), id); })},
        {"ChannelApi::removeLink", "DELETE", "property/private/remove_link/", "",
         dropping([](ApiClient &c, const QString &id) { return ChannelApi(c).removeLink(tokens(), id); })},
        {"NoteApi::update", "PUT", "note/", "",
         dropping([](ApiClient &c, const QString &id) { return NoteApi(c).update(tokens(), id, {}); })},
        {"NoteApi::remove", "DELETE", "note/", "",
         dropping([](ApiClient &c, const QString &id) { return NoteApi(c).remove(tokens(), id); })},
        {"TaskApi::update", "PUT", "task/", "",
         dropping([](ApiClient &c, const QString &id) { return TaskApi(c).update(tokens(), id, {}); })},
        {"TaskApi::remove", "DELETE", "task/", "",
         dropping([](ApiClient &c, const QString &id) { return TaskApi(c).remove(tokens(), id); })},
        {"FileNoteApi::update", "PUT", "propertyNote/", "",
         dropping([](ApiClient &c, const QString &id) { return FileNoteApi(c).update(tokens(), id, {}); })},
        {"FileNoteApi::remove", "DELETE", "propertyNote/", "",
         dropping([](ApiClient &c, const QString &id) { return FileNoteApi(c).remove(tokens(), id); })},
        {"ConversationApi::listMessages", "GET", "conversation/message/", "",
         dropping([](ApiClient &c, const QString &id) { return ConversationApi(c).listMessages(tokens(), id); })},
        {"ConversationApi::createMessage", "POST", "conversation/message/", "",
         dropping([](ApiClient &c, const QString &id) { return ConversationApi(c).createMessage(tokens(), id, 1, u"m"_s, {}); })},
        {"ConversationApi::editMessage", "PUT", "conversation/message/edit/", "",
         dropping([](ApiClient &c, const QString &id) { return ConversationApi(c).editMessage(tokens(), id, 1, u"m"_s, {}); })},
        {"ConversationApi::deleteMessage", "DELETE", "conversation/message/delete/", "",
         dropping([](ApiClient &c, const QString &id) { return ConversationApi(c).deleteMessage(tokens(), id); })},
        {"ConversationApi::markSeen", "POST", "conversation/seen/", "",
         dropping([](ApiClient &c, const QString &id) { return ConversationApi(c).markSeen(tokens(), id, 5); })},
        {"SmsApi::editTemplate", "PUT", "sms-provider/config/template/", "",
         dropping([](ApiClient &c, const QString &id) { return SmsApi(c).editTemplate(tokens(), id, u"s"_s, u"c"_s, 1); })},
        {"SmsApi::deleteTemplate", "DELETE", "sms-provider/config/template/", "",
         dropping([](ApiClient &c, const QString &id) { return SmsApi(c).deleteTemplate(tokens(), id); })},
        {"AgencyApi::changeAgentStatus", "PUT", "agency/change_status/", "",
         dropping([](ApiClient &c, const QString &id) { return AgencyApi(c).changeAgentStatus(tokens(), id, 1); })},
        {"AgencyApi::editAgent", "PUT", "agency/edit/", "",
         dropping([](ApiClient &c, const QString &id) { return AgencyApi(c).editAgent(tokens(), id, 1, 0); })},
        {"AgencyApi::findUserByMobile", "GET", "agency/find/", "",
         dropping([](ApiClient &c, const QString &id) { return AgencyApi(c).findUserByMobile(tokens(), id); })},
        {"AccountDeviceApi::devices", "GET", "agency/device/", "",
         dropping([](ApiClient &c, const QString &id) { return AccountDeviceApi(c).devices(tokens(), id); })},
    };
}

// Adds nothing to the base, which provides `client` and `server`; it gives the test suite its own
// name.
class RequestPathsTest : public dv::test::ApiServerTest {};

} // namespace

// Every id that goes into a request path is one segment of it, whatever it holds: an id
// that cannot be one ("", "." or "..", which would name the collection or a parent path,
// each with the user's token) sends nothing; any other is sent percent-encoded, so that
// Qt resolves no dot segment and "?" or "#" start no query or fragment. Two reads ask
// with an empty id on purpose: a history opened without a file, a city not chosen.
TEST_F(RequestPathsTest, AnIdIsOneSegmentOrNothingIsSent)
{
    struct Id {
        const char *id;
        const char *segment; // nullptr: nothing sent
    };
    // "%2e%2e" checks that the percent sign itself is encoded: it goes out as "%252e%252e", so
    // decoding it once gives back the literal id and not "..". "../x" may be sent because its
    // slash becomes "%2F", which leaves one segment that is no dot segment.
    const Id ids[] = {
        {"..", nullptr},      {".", nullptr},         {"", nullptr},        {"../x", "..%2Fx"},
        {"%2e%2e", "%252e%252e"}, {"a?b", "a%3Fb"},   {"a#b", "a%23b"},     {"a/b", "a%2Fb"},
    };
    // The loop keeps the returned table alive until its end, and with it the closures that the
    // running coroutines use.
    for (const PathCall &call : pathCalls()) {
        SCOPED_TRACE(call.name);
        for (const Id &id : ids) {
            SCOPED_TRACE(id.id);
            // An ASSERT, since a log that still holds the previous pair's request would falsify
            // the counts that follow.
            ASSERT_TRUE(server.clearRequests());
            // Blocks until the coroutine has finished, so an empty log afterwards means that
            // nothing was sent, not that the request is still on its way.
            QCoro::waitFor(call.call(*client, dv::test::u8(id.id)));
            const json::array requests = server.requests();
            // `!*id.id` is true for the empty string only. fileLogs with "" therefore expects the
            // segment "" and the path "/v1/property/logs/", while with ".." it keeps nullptr and
            // expects no request.
            const char *segment = call.asksEmpty && !*id.id ? "" : id.segment;
            // Tests the pointer, not the text: a segment of "" goes on to the path check below.
            if (!segment) {
                EXPECT_TRUE(requests.empty()) << json::serialize(requests);
                continue;
            }
            // Must stop the test on a mismatch, because the next line reads the first element; it
            // also catches a call that sends twice.
            ASSERT_EQ(requests.size(), 1u) << json::serialize(requests);
            const json::object &sent = requests[0].as_object();
            EXPECT_EQ(sent.at("method").as_string(), call.method);
            // What the client wrote on the wire, before the server read it.
            const std::string target(sent.at("url").as_string());
            // Cuts off a query the call adds itself; without a "?" find() gives npos and the whole
            // target is compared. An id that was not encoded still shows: "a?b" would be cut to
            // "a", which differs from the expected "a%3Fb".
            EXPECT_EQ(target.substr(0, target.find('?')),
                      std::string("/v1/") + call.before + segment + call.after);
        }
    }
}
