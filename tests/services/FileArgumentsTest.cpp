/*
 * Pins the JSON forms of FileListQuery and FileListArgs: the order of the keys, which ones are
 * left out while unset, and which texts are refused on reading. The later tests cover
 * oldFilesListArgs(), which turns an account's rights and a point in time into list filters. They
 * check the filters as text first and then run them through FileRepository on stored files, so
 * they need the repository fixture, while the JSON tests do without it.
 */
#include "RepositoryFixture.h"

#include "common/desktop/AppGlobals.h"
#include "repositories/AccessRights.h"
#include "repositories/FileRepository.h"
#include "services/files/FileListArgs.h"
#include "services/files/FileListQuery.h"

using namespace dv;
using namespace dv::test;

TEST(FileListQuery, KeysInTheirOrderAndOnlyWhenSet)
{
    // A default query still writes four keys, with -1 as the current id; the optional ones are
    // missing, not null.
    EXPECT_EQ(FileListQuery{}.jsonText(), text(R"({"channel_page":false,"current_id":-1,"filters":[],"page":1})"));

    FileListQuery query;
    query.currentId = 12;
    // A criterion made from one value writes value_1 alone, and is enabled.
    query.filters = {FilterCriterion::make(text("status.pin"), text("true"))};
    query.page = 3;
    query.tradeType = 2;
    query.propertyType = 50;
    query.orderType = text("desc");
    query.orderField = text("price.price_1");
    query.keyword = text("ونک");
    query.matchTag = 2;
    query.matchFileId = text("f-9");
    query.dravonelName = text("اجاره ونک");
    query.dravonelColor = text("4");
    query.pageType = FileListPageType::dravonel;
    EXPECT_EQ(query.jsonText(),
              text(R"({"channel_page":false,"current_id":12,)"
                   R"("filters":[{"key":"status.pin","value":{"value_1":"true"},"enabled":true}],"page":3,)"
                   R"("trade_type":2,"property_type":50,"order_type":"desc","order_field":"price.price_1",)"
                   R"("keyword":"ونک","match_tag":2,"match_file_id":"f-9","dravonelName":"اجاره ونک",)"
                   R"("dravonelColor":"4","page_type":"dravonel"})"));
    EXPECT_EQ(FileListQuery::fromJsonText(query.jsonText()), query);
    // A default query with nothing but file_id added.
    EXPECT_EQ(fileDetailsQueryOf(44).jsonText(),
              text(R"({"channel_page":false,"current_id":-1,"filters":[],"page":1,"file_id":44})"));
}

TEST(FileListQuery, ReadingChecksTheRequiredKeys)
{
    // Pastes its argument into the JSON as it stands, so callers bring their own quotes and can
    // also pass a bare null. An empty result means the whole text was refused, which is different
    // from a page type read as unknown.
    const auto kindOf = [](const char *pageType) {
        const auto query = FileListQuery::fromJsonText(
            text(R"({"channel_page":false,"current_id":-1,"filters":[],"page":1,"page_type":)") + text(pageType) + u'}');
        return query ? std::optional(query->pageType) : std::nullopt;
    };
    EXPECT_EQ(kindOf(R"("dravonel")"), FileListPageType::dravonel);
    EXPECT_EQ(kindOf(R"("rentDue")"), FileListPageType::rentDue);
    EXPECT_EQ(kindOf(R"("other")"), FileListPageType::unknown);
    EXPECT_EQ(kindOf("null"), FileListPageType::unknown);

    // One fault per row. Types are strict: "3" and 1.0 are refused where an integer is due, even
    // though they could be converted. An optional key such as file_id may be missing, but not of
    // the wrong type, and one bad filter refuses the whole text.
    const char *broken[] = {
        "",
        "not json",
        "[1,2]",
        R"({"current_id":-1,"filters":[],"page":1})",                        // no channel_page
        R"({"channel_page":false,"filters":[],"page":1})",                   // no current_id
        R"({"channel_page":false,"current_id":-1,"page":1})",                // no filters
        R"({"channel_page":false,"current_id":-1,"filters":[]})",            // no page
        R"({"channel_page":false,"current_id":"3","filters":[],"page":1})",  // a text for an integer
        R"({"channel_page":false,"current_id":-1,"filters":[],"page":1.0})", // a real for an integer
        R"({"channel_page":false,"current_id":-1,"filters":[{"key":1}],"page":1})",
        R"({"channel_page":false,"current_id":-1,"filters":[],"page":1,"file_id":"7"})",
    };
    for (const char *json : broken)
        EXPECT_EQ(FileListQuery::fromJsonText(text(json)), std::nullopt) << json;
    // A null for an optional key reads as if the key were absent.
    const auto withNulls = FileListQuery::fromJsonText(
        text(R"({"channel_page":true,"current_id":5,"filters":[],"page":2,"trade_type":null,"keyword":null})"));
    ASSERT_TRUE(withNulls);
    EXPECT_TRUE(withNulls->channelPage);
    EXPECT_EQ(withNulls->tradeType, std::nullopt);
}

TEST(FileListArgs, EightKeysAlwaysAndARoundTrip)
{
    FileListArgs args;
    args.pageTitle = text("جستجو");
    EXPECT_EQ(args.jsonText(),
              text(R"({"filters":[],"channel_page":false,"page_title":"جستجو","remove_when_delete":false,)"
                   R"("is_search":false,"is_filtered":false,"lottie_animation":"","can_set_archive_date":false})"));
    // The optional keys follow the eight fixed ones in the writer's own order, whatever the order
    // of these assignments. The match file id is a number here, while FileListQuery takes a text.
    args.tradeType = 1;
    args.propertyType = 55;
    args.dravonelId = 3;
    args.dravonelColor = 7;
    args.actionBarColor = 8;
    args.matchFileId = 90;
    args.orderField = text("_id");
    args.orderType = text("asc");
    const QString full = args.jsonText();
    EXPECT_TRUE(full.endsWith(text(R"("can_set_archive_date":false,"trade_type":1,"property_type":55,"dravonel_id":3,)"
                                   R"("dravonel_color":7,"action_bar_color":8,"match_file_id":90,"order_field":"_id",)"
                                   R"("order_type":"asc"})")))
        << full.toStdString();
    EXPECT_EQ(FileListArgs::fromJsonText(full), args);
    // A text without one of the eight keys is no list argument.
    QString withoutPicture = full;
    // The trailing comma goes too, so the rest is still valid JSON and only the missing key can
    // cause the refusal. If the pattern stopped matching, the text would stay whole and the next
    // check would fail.
    withoutPicture.remove(text(R"("lottie_animation":"",)"));
    EXPECT_EQ(FileListArgs::fromJsonText(withoutPicture), std::nullopt);
    EXPECT_EQ(FileListArgs::fromJsonText(text("{}")), std::nullopt);
}

namespace {

using OldFilesTest = RepositoryTest;

} // namespace

TEST_F(OldFilesTest, TheMainAccountSeesFilesWithoutAgentOthersTheirOwn)
{
    makeAgency();
    // Fixes the start of the picture's path in the expected JSON. The setting is global, so the
    // test clears it at the end.
    AppGlobals::setAssetsDirectory(text("/support/cache/assets"));
    // A fixed time makes the date bound exact: 1735677000000 less a month of 2629743000 ms gives
    // 1733047257000, the value_2 of the date filter.
    constexpr qint64 now = 1735677000000;
    const auto rightsOf = [&](const std::optional<User> &user) { return AccessRights(user, repo<UserRepository>()); };

    const FileListArgs ofOwner = oldFilesListArgs(rightsOf(owner), now);
    EXPECT_EQ(ofOwner.jsonText(),
              text(R"({"filters":[{"key":"trade_ref","value":{"value_1":"1","value_2":"8"},"enabled":true},)"
                   R"({"key":"agent_id","value":{"value_1":"0"},"enabled":true},)"
                   R"({"key":"date","value":{"value_1":"0","value_2":"1733047257000"},"enabled":true}],)"
                   R"("channel_page":false,"page_title":"فایل های قدیمی","remove_when_delete":true,"is_search":false,)"
                   R"("is_filtered":true,"lottie_animation":"/support/cache/assets/image/placeholder/dravonel_empty.webp",)"
                   R"("can_set_archive_date":false})"));
    EXPECT_EQ(now - kListMonthMillis, 1733047257000);

    // Relies on the agent filter being second, between trade_ref and date, as in the text above.
    const auto agentCriterion = [](const FileListArgs &args) { return args.filters.at(1).value.value1; };
    EXPECT_EQ(agentCriterion(oldFilesListArgs(rightsOf(agent), now)), QString::number(agent.id));
    EXPECT_EQ(agentCriterion(oldFilesListArgs(rightsOf(viceManager), now)), QString::number(viceManager.id))
        << "a vice-manager is not the main account";
    // With nobody signed in the filter is the owner's, "0".
    EXPECT_EQ(agentCriterion(oldFilesListArgs(rightsOf(std::nullopt), now)), text("0"));
    AppGlobals::setAssetsDirectory(QString());
}

TEST_F(OldFilesTest, TheListHoldsTheLiveFilesRegisteredAMonthAgoOrMore)
{
    makeAgency();
    // The real time, because listed() calls oldFilesListArgs() without one. The bound can only
    // move forward while the test runs, so files before it stay listed, and "recent" has a minute
    // to spare.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 bound = now - kListMonthMillis;
    // Without an agent the link keeps the target id 0, which is what the owner's filter asks for.
    const auto add = [&](const char *id, qint64 trade, qint64 date, const User *agentOf) {
        addFile(trade, 50, [&](File &f) {
            f.serverId = text(id);
            f.date = date;
            if (agentOf)
                f.agent.setTargetId(agentOf->id);
        });
    };
    add("old", 1, bound - 1000, nullptr);
    add("at-the-bound", 5, bound - 60000, nullptr);
    add("recent", 1, bound + 60000, nullptr);
    // Old enough, but trade 9 lies outside the filter's range of 1 to 8.
    add("archived", 9, bound - 1000, nullptr);
    add("agents-old", 2, bound - 1000, &agent);
    add("agents-recent", 2, now, &agent);
    // Signs the user in before the query, so the rights and the current account belong to the same
    // person.
    const auto listed = [&](User &user) {
        signIn(user);
        const FileListArgs args = oldFilesListArgs(AccessRights(user, repo<UserRepository>()));
        QStringList ids;
        for (const File &file : repo<FileRepository>()->querySortedFiles(args.filters, std::nullopt, std::nullopt,
                                                                         std::nullopt, 1))
            ids.append(file.serverId.value_or(QString()));
        // Sorted by id, so the expected lists don't depend on the order of the query.
        ids.sort();
        return ids;
    };
    // The old file with an agent is missing here, and the agent in turn doesn't get the files
    // without one.
    EXPECT_EQ(listed(owner), (QStringList{text("at-the-bound"), text("old")}));
    EXPECT_EQ(listed(agent), QStringList{text("agents-old")});
}
