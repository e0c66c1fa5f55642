#pragma once

#include "RepositoryFixture.h"

#include "repositories/BinderRepository.h"
#include "repositories/DistrictRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/FormCardRepository.h"
#include "repositories/HashtagRepository.h"
#include "repositories/ShelfRepository.h"
#include "server/ApiSession.h"
#include "store/entities/District.h"
#include "store/entities/FormCard.h"
#include "store/entities/FormInput.h"
#include "store/entities/FormToggle.h"
#include "store/entities/Hashtag.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

#include <memory>
#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace dv::test {

// The agency of the repository tests with the form structure of sales and purchase
// requests: the trades, the property types of each, and for a sale apartment a card of
// ranges (an amount, an area, a build year, and the district and city inputs the filter
// leaves out), a card of four options with a parking counter and a card of directions.
// Cards of the other pairs carry one option each, named after their pair. Two districts
// and two hashtags of the account.
class FilterStoreTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        signIn(owner);
        api = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           QStringLiteral("http://127.0.0.1:9/"));
        seedStructure();
        for (const auto &[id, title] : {std::pair{"d-vanak", "ونک"}, std::pair{"d-punak", "پونک"}}) {
            District district;
            district.serverId = text(id);
            district.title = text(title);
            district.user.setTargetId(owner.id);
            repo<DistrictRepository>()->put(district);
            districts.push_back(district);
        }
        for (const auto &[id, title] : {std::pair{"h-1", "فوری"}, std::pair{"h-2", "مشارکتی"}}) {
            Hashtag hashtag;
            hashtag.serverId = text(id);
            hashtag.title = text(title);
            hashtag.user.setTargetId(owner.id);
            repo<HashtagRepository>()->put(hashtag);
            hashtags.push_back(hashtag);
        }
    }
    void TearDown() override
    {
        api.reset();
        RepositoryTest::TearDown();
    }

    FormToggle toggle(qint64 key, const char *group, const char *title, const char *requestTitle = nullptr)
    {
        FormToggle row;
        row.key = key;
        row.parentKey = text(group);
        row.title = text(title);
        if (requestTitle)
            row.requestTitle = text(requestTitle);
        repo<FormCardRepository>()->put(row);
        return row;
    }
    FormInput input(const char *group, const char *key, const char *title, qint64 inputType, bool currency = false)
    {
        FormInput row;
        row.parentKey = text(group);
        row.key = text(key);
        row.title = text(title);
        row.requestTitle = text(title);
        row.inputType = inputType;
        row.currency = currency;
        row.filter = true;
        row.maxLength = 15;
        repo<FormCardRepository>()->put(row);
        return row;
    }
    void card(qint64 trade, qint64 property, const char *title, const std::vector<FormToggle> &toggles,
              const std::vector<FormInput> &inputs = {}, std::optional<FormInput> stepper = std::nullopt)
    {
        FormCard row;
        row.tradeType = trade;
        row.propertyType = property;
        if (title)
            row.title = text(title);
        for (const FormToggle &t : toggles)
            row.toggles.add(t);
        for (const FormInput &i : inputs)
            row.inputs.add(i);
        if (stepper)
            row.stepper.setTarget(*stepper);
        repo<FormCardRepository>()->put(row);
    }
    void seedStructure()
    {
        toggle(1, "trade", "فروش");
        toggle(2, "trade", "رهن و اجاره");
        toggle(5, "trade", "خرید");
        card(1, -1, "نوع ملک", {toggle(50, "property", "آپارتمان"), toggle(51, "property", "ویلا")});
        card(5, -2, "نوع ملک", {toggle(50, "property", "آپارتمان")});
        price = input("price", "price_1", "قیمت کل", 2, true);
        area = input("meter", "area", "متراژ", 3);
        buildYear = input("info", "build_year", "سال ساخت", 2);
        FormInput district = input("district", "district", "محله", 1);
        FormInput city = input("info", "city", "شهر", 1);
        parking = input("info", "num_parking", "پارکینگ", 2);
        card(1, 50, nullptr, {}, {price, area, buildYear, district, city});
        facilities = {toggle(1, "facilities", "آسانسور", "آسانسور دار"), toggle(2, "facilities", "انباری"),
                      toggle(3, "facilities", "بالکن"), toggle(4, "facilities", "لابی")};
        card(1, 50, "امکانات", facilities, {}, parking);
        card(1, 50, "جهت", {toggle(1, "direction", "شمالی"), toggle(2, "direction", "جنوبی")});
        // One option named after the pair, so that a test tells which cards were read.
        for (const auto &[trade, property] : {std::pair{1, -1}, std::pair{5, -2}, std::pair{-3, -1}, std::pair{1, 51}}) {
            const std::string name = "t" + std::to_string(trade) + "p" + std::to_string(property);
            card(trade, property, name.c_str(), {toggle(900, "marks", name.c_str())});
        }
    }

    // "title" of every card, in order.
    static QStringList cardTitles(const std::vector<FormCard> &cards)
    {
        QStringList out;
        for (const FormCard &c : cards)
            out << c.title.value_or(text("-"));
        return out;
    }
    static QString criteriaText(const std::vector<FilterCriterion> &criteria)
    {
        return QString::fromStdString(boost::json::serialize(FilterCriterion::listToJson(criteria)));
    }

    std::unique_ptr<ApiSession> api;
    FormInput price;
    FormInput area;
    FormInput buildYear;
    FormInput parking;
    std::vector<FormToggle> facilities;
    std::vector<District> districts;
    std::vector<Hashtag> hashtags;
};

} // namespace dv::test
