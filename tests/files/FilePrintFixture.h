/*
 * Prepares what the print tests share: the form structure in the store, an agency whose owner and
 * agent carry the contact details that get printed, and a signed-in owner. apartment() stores a
 * file that matches the structure, and services() hands the store and the session to a bloc under
 * test. The base set-up has to run before all of this, and the session is dropped before the base
 * tears the store down.
 */
#pragma once

#include "FilePartsFixture.h"

#include "files/details/FileDetailsBloc.h"
#include "repositories/FormStructureStore.h"
#include "server/ApiSession.h"
#include "server/RealtimeChannel.h"
#include "store/entities/Contact.h"
#include "store/entities/FileInfo.h"
#include "store/entities/PersonalInfo.h"

#include <memory>

namespace dv::test {

// A sale apartment and the form structure of its kind: the detail card with inputs that
// have blocks of their own, a feature card with attached chips and inputs, a card the
// file sets nothing of and a card of hashtags.
inline constexpr const char *kPrintStructure = R"([
 {"trade_type":1,"property_type":50,"title":null,"single_select":0,"toggles":[],"inputs":[
   {"id":1,"key":"auto","parent_key":"code","title":"کد","input_type":3,"max_length":12,"filter":0},
   {"id":2,"key":"name","parent_key":"customer","title":"مالک","input_type":1,"max_length":12,"filter":0},
   {"id":3,"key":"district","parent_key":"district","title":"محله","input_type":1,"max_length":12,"filter":0},
   {"id":4,"key":"home","parent_key":"meter","title":"متراژ بنا","input_type":3,"max_length":12,"filter":0},
   {"id":5,"key":"price_1","parent_key":"price","title":"قیمت متری","input_type":3,"max_length":12,"filter":0,"currency":1},
   {"id":6,"key":"address","parent_key":"info","title":"آدرس","input_type":1,"max_length":12,"filter":0},
   {"id":7,"key":"room","parent_key":"info","title":"تعداد خواب","request_title":"حداقل خواب","input_type":3,"max_length":12,"filter":0},
   {"id":8,"key":"city","parent_key":"info","title":"شهر","input_type":1,"max_length":12,"filter":0},
   {"id":9,"key":"price_2","parent_key":"price","title":"قیمت کل","input_type":3,"max_length":12,"filter":0,"currency":1},
   {"id":10,"key":"build_year","parent_key":"info","title":"سال ساخت","input_type":1,"max_length":12,"filter":0}]},
 {"trade_type":1,"property_type":50,"title":"امکانات","single_select":0,"inputs":[],"toggles":[
   {"key":1,"parent_key":"facilities","title":"آسانسور","request_title":"آسانسور بخواهد"},
   {"key":3,"parent_key":"facilities","title":"پارکینگ",
    "attachedToggles":[{"key":31,"parent_key":"parking_kind","title":"مسقف"},{"key":32,"parent_key":"parking_kind","title":"روباز"}],
    "attachedInputs":[
     {"id":20,"key":"num_parking","parent_key":"info","title":"تعداد پارکینگ","input_type":3,"max_length":12,"filter":0},
     {"id":21,"key":"grant_amount","parent_key":"info","title":"مبلغ وام","input_type":3,"max_length":12,"filter":0,"currency":1},
     {"id":22,"key":"unit_all","parent_key":"tenant","title":"واحد مستاجر","input_type":3,"max_length":12,"filter":0},
     {"id":23,"key":"price_3","parent_key":"price","title":"قیمت سوم","input_type":3,"max_length":12,"filter":0}]},
   {"key":4,"parent_key":"facilities","title":"انباری"}]},
 {"trade_type":1,"property_type":50,"title":"چشم انداز","single_select":0,"inputs":[],"toggles":[
   {"key":9,"parent_key":"view","title":"رو به پارک"}]},
 {"trade_type":1,"property_type":50,"title":"برچسب ها","single_select":0,"inputs":[],"toggles":[
   {"key":7,"parent_key":"hashtag","title":"فوری"}]}
])";

// Stands in for the realtime connection the session takes a pointer to, and reports that it is not
// joined.
class NoRealtime : public RealtimeChannel {
public:
    bool isJoined() const override { return false; }
};

// The agency of the repository tests with the structure above, its sale apartment and
// an API session that is never asked anything (the sheet reads only the store).
class FilePrintTest : public FilePartsTest {
protected:
    void SetUp() override
    {
        FilePartsTest::SetUp();
        FormStructureStore(hub()).loadStructure(QString::fromUtf8(kPrintStructure));
        // The business name, address and mobile set here reappear in the agent block and the
        // agency address of the printed sheet. Tests compare them literally, so a change here
        // needs one there.
        owner.businessName = text("املاک آفتاب");
        owner.info.setTarget(std::make_shared<PersonalInfo>(
            PersonalInfo{.address = text("تهران، ونک، خیابان ملاصدرا"), .mobile1 = text("09120000001")}));
        repo<UserRepository>()->save(owner);
        agent.info.setTarget(std::make_shared<PersonalInfo>(PersonalInfo{.mobile1 = text("09121111111")}));
        repo<UserRepository>()->save(agent);
        // Tests start as the owner, who may see sensitive information. A test that needs another
        // view signs in again before it builds its state.
        signIn(owner);
        // Of the pointers just the channel is real, and the address is a loopback one.
        session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr,
                                               text("http://127.0.0.1:9"));
    }
    void TearDown() override
    {
        // Goes first, while the channel it points to and the store still exist.
        session.reset();
        FilePartsTest::TearDown();
    }

    // Dereferences the session, so it can be called only between SetUp and TearDown. The callback
    // at the end ignores its text.
    FileDetailsServices services() { return FileDetailsServices{hub(), *session, {}, [](const QString &) {}}; }

    // Trade 1 and property 50 are the pair used by the cards of the structure above. The change
    // runs last and can override any default, for example the trade or the agent.
    File apartment(const std::function<void(File &)> &change = {})
    {
        return addFile(1, 50, [&](File &f) {
            // Blocs load the file by this id, so a test that adds a second apartment gives that
            // one another id.
            f.serverId = text("p-1");
            f.autoCode = 1024;
            f.manualCode = text("A-7");
            f.date = 1700049600000; // 1402/08/24
            f.home = 120;
            f.price1 = 50000000;
            f.price2 = 6000000000;
            // Not zero on purpose: the third price is missing from the printed lines because of
            // its kind, not because it has no value.
            f.price3 = 5;
            f.room = 2;
            f.description = text("نورگیر و نوساز");
            f.address = text("کوچه سوم، پلاک ۱۲");
            f.districtNames = text("ونک#,#,#,#");
            // Each entry joins a parent key and a key of the structure. Storage (4), the open
            // parking (32) and the view (9) stay off, so their titles must not turn up in print.
            f.toggles = QStringList{text("facilities.1"), text("facilities.3"), text("parking_kind.31")};
            f.info.setTarget(std::make_shared<FileInfo>(
                FileInfo{.buildYear = 1398, .grantAmount = 1500000, .numberOfParking = 2}));
            f.agent.setTargetId(agent.id);
            // The second landline stays unset, which leaves four cells for the owner block: the
            // name, two mobiles and one landline.
            auto customer = std::make_shared<Contact>();
            customer->fullName = text("مریم رضایی");
            customer->mobile = text("09123333333");
            customer->mobile2 = text("09124444444");
            customer->phone = text("02122222222");
            f.customer.setTarget(customer);
            if (change)
                change(f);
        });
    }

    // Declared before the session, so it is also destroyed after it should the session still be
    // alive at that point.
    NoRealtime channel;
    std::unique_ptr<ApiSession> session;
};

} // namespace dv::test
