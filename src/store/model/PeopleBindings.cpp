// Property tables of the store model: The people and places: users, their contact details and map positions, cities and provinces, contacts.
// Ids and uids are fixed: never change or reuse one.

// The sealed token fields pass through a temporary that the binding copies at once; GCC
// takes the short-lived pointer to it for a dangling one.
#pragma GCC diagnostic ignored "-Wdangling-pointer"

#include "store/model/StoreModel.h"

#include "store/model/StoredFields.h"

using namespace Qt::Literals::StringLiterals;

namespace dv {

using model::enumCode;
using model::setEnumCode;

// The chain below runs once, on the first call; threads that arrive meanwhile wait for it, and
// later calls return a reference to the same object, valid until the program ends. An entry ties a
// struct member to a stored name, an id and uid pair, and a type, so renaming the C++ member alone
// leaves the stored data readable. Targets are given by name or id and never by calling another
// binding function: parent points back to User, and calling userBinding() from its own initialiser
// would be undefined behaviour.
const EntityBinding<User> &userBinding()
{
    // Property ids run up to 29 with 10 and 28 left out; those gaps stay empty, so a new property
    // takes 30 and lastProperty must then repeat its pair. Index ids, here 31 to 36, are numbered
    // across the whole model, not per entity. The index on serverId is not a unique one, so this
    // table does not stop two users from sharing a serverId. invisibleToggles names its target by
    // entity id and uid, 12 and 4816491201703811294, which must stay equal to the pair in
    // formToggleBinding(). The computed entries convert on the way: enums to codes, tokens to
    // sealed text.
    static const auto binding = EntityBinding<User>(u"User"_s, {1, 6194171130461791146ULL})
        .property(&User::id, u"id"_s, {1, 6701959247188296417ULL}, PropertyType::Long, PropertyFlags::id)
        .property(&User::serverId, u"serverId"_s, {2, 6808376213615797040ULL}, PropertyType::String, PropertyFlags::hashIndex, {31, 8904188313449275801ULL})
        .toOne(&User::parent, u"parentId"_s, {3, 6551200736967278341ULL}, u"User"_s, {32, 2188777615361562382ULL})
        .property(&User::mobile, u"mobile"_s, {4, 1999389466191425802ULL}, PropertyType::String)
        .property(&User::fullName, u"fullName"_s, {5, 6820356309695687938ULL}, PropertyType::String)
        .property(&User::businessName, u"businessName"_s, {6, 941174848477640572ULL}, PropertyType::String)
        .property(&User::unionCode, u"unionCode"_s, {7, 6420739697656977629ULL}, PropertyType::String)
        .property(&User::image, u"image"_s, {8, 8882578952775705852ULL}, PropertyType::String)
        .property(&User::access, u"access"_s, {9, 4604053614174289281ULL}, PropertyType::Long)
        .toOne(&User::city, u"cityId"_s, {11, 5638181851060545058ULL}, u"City"_s, {33, 957518023325799585ULL})
        .toOne(&User::location, u"locationId"_s, {12, 2955821469423647367ULL}, u"Location"_s, {34, 6744961336393755609ULL})
        .toOne(&User::info, u"infoId"_s, {13, 3375830611436636194ULL}, u"PersonalInfo"_s, {35, 6399914311963966456ULL})
        .property(&User::expireDate, u"expireDate"_s, {14, 1838397140911290941ULL}, PropertyType::Long)
        .property(&User::balance, u"balance"_s, {15, 654398413893265672ULL}, PropertyType::Long)
        .property(&User::current, u"current"_s, {16, 6755833066222984477ULL}, PropertyType::Bool, PropertyFlags::valueIndex, {36, 8726323927756568915ULL})
        .property(&User::loggedIn, u"loggedIn"_s, {17, 2073598343468746465ULL}, PropertyType::Bool)
        .property(&User::description, u"description"_s, {18, 9001277591479380692ULL}, PropertyType::String)
        .property(&User::syncData, u"syncData"_s, {19, 6910834519855284194ULL}, PropertyType::Bool)
        .property(&User::updatedDate, u"updatedDate"_s, {20, 7509057227878698540ULL}, PropertyType::Long)
        .property(&User::identityVerified, u"identityVerified"_s, {21, 1880908641448476790ULL}, PropertyType::Bool)
        .computed(enumCode(&User::agentType), setEnumCode(&User::agentType), u"dbAgentType"_s, {22, 7905750660365457450ULL}, PropertyType::Long)
        .computed(enumCode(&User::userType), setEnumCode(&User::userType), u"dbUserType"_s, {23, 6681008598531666584ULL}, PropertyType::Long)
        .computed(model::sealed(&User::accessToken), model::unseal(&User::accessToken, "access token"), u"accessToken"_s, {24, 7590446730008941531ULL}, PropertyType::String)
        .computed(model::sealed(&User::refreshToken), model::unseal(&User::refreshToken, "refresh token"), u"refreshToken"_s, {25, 1973263231825157350ULL}, PropertyType::String)
        .property(&User::status, u"status"_s, {26, 7986227205610998056ULL}, PropertyType::Long)
        .property(&User::sms_active, u"sms_active"_s, {27, 4196733356497062072ULL}, PropertyType::Bool)
        .property(&User::email_verified, u"email_verified"_s, {29, 3429288937618291296ULL}, PropertyType::Long)
        .toMany(&User::invisibleToggles, u"invisibleToggles"_s, {8, 6423579302117291711ULL}, {12, 4816491201703811294ULL})
        .lastProperty({29, 3429288937618291296ULL});
    return binding;
}

// The link to this record is held by the user, in User.infoId, and there is no backlink here.
// Finding whose details a row holds therefore means querying User by infoId, which has an index of
// its own.
const EntityBinding<PersonalInfo> &personalInfoBinding()
{
    // None of the text columns is indexed, so a search by email or phone number has to look
    // through the rows. Ids 1 to 11 have no gap, and the next property takes 12.
    static const auto binding = EntityBinding<PersonalInfo>(u"PersonalInfo"_s, {17, 3991778873776401866ULL})
        .property(&PersonalInfo::id, u"id"_s, {1, 3203942552550393238ULL}, PropertyType::Long, PropertyFlags::id)
        .property(&PersonalInfo::email, u"email"_s, {2, 1043234748103345192ULL}, PropertyType::String)
        .property(&PersonalInfo::site, u"site"_s, {3, 8825064257144999618ULL}, PropertyType::String)
        .property(&PersonalInfo::address, u"address"_s, {4, 3226779000064231202ULL}, PropertyType::String)
        .property(&PersonalInfo::mobile1, u"mobile1"_s, {5, 6817993751506386320ULL}, PropertyType::String)
        .property(&PersonalInfo::mobile2, u"mobile2"_s, {6, 4550116099984919031ULL}, PropertyType::String)
        .property(&PersonalInfo::phone1, u"phone1"_s, {7, 9006574998369779225ULL}, PropertyType::String)
        .property(&PersonalInfo::phone2, u"phone2"_s, {8, 979538906099936421ULL}, PropertyType::String)
        .property(&PersonalInfo::telegram, u"telegram"_s, {9, 1072983994700929238ULL}, PropertyType::String)
        .property(&PersonalInfo::instagram, u"instagram"_s, {10, 4314391212785790051ULL}, PropertyType::String)
        .property(&PersonalInfo::whatsapp, u"whatsapp"_s, {11, 8856641374970526331ULL}, PropertyType::String)
        .lastProperty({11, 8856641374970526331ULL});
    return binding;
}

// A user's map point, reached through User.locationId. Nothing here leads back to the user, and
// the two coordinates carry no index, so a search by map area has to read the rows.
const EntityBinding<Location> &locationBinding()
{
    // lat and lng are separate Double columns, and the table puts no range on them; a caller that
    // needs valid coordinates has to check them before the write.
    static const auto binding = EntityBinding<Location>(u"Location"_s, {14, 1364373414922729327ULL})
        .property(&Location::id, u"id"_s, {1, 789346506435469462ULL}, PropertyType::Long, PropertyFlags::id)
        .property(&Location::lat, u"lat"_s, {2, 1124121518091971012ULL}, PropertyType::Double)
        .property(&Location::lng, u"lng"_s, {3, 9200152645961086643ULL}, PropertyType::Double)
        .lastProperty({3, 9200152645961086643ULL});
    return binding;
}

// City and Province refer to each other, the one by toOne and the other by backlink. Both use
// names for this, since building one binding through the other's function would send the two
// initialisers round in a circle.
const EntityBinding<City> &cityBinding()
{
    // The unique index on serverId lets one row at most hold a given server id, so storing a city
    // again means finding the existing row and reusing its local id, not inserting a second one.
    // The link to the province is the local id in provinceId, not the province's serverId.
    static const auto binding = EntityBinding<City>(u"City"_s, {2, 358399444893707702ULL})
        .property(&City::id, u"id"_s, {1, 1968275540215441418ULL}, PropertyType::Long, PropertyFlags::id)
        .property(&City::serverId, u"serverId"_s, {2, 1801618618413820302ULL}, PropertyType::String, PropertyFlags::uniqueHashIndex, {1, 923458609424289974ULL})
        .property(&City::title, u"title"_s, {3, 4162737794451648176ULL}, PropertyType::String)
        .toOne(&City::province, u"provinceId"_s, {4, 2947829033624440495ULL}, u"Province"_s, {2, 9214449047087261115ULL})
        .lastProperty({4, 2947829033624440495ULL});
    return binding;
}

// The list of cities is not stored with the province. It is worked out from the City rows: if
// three of them hold 7 in provinceId, province 7 has those three cities, and moving a city means
// changing City::province.
const EntityBinding<Province> &provinceBinding()
{
    // The backlink has no id and uid pair, so lastProperty stays at 3, the pair of serverId. Its
    // text arguments must match cityBinding(): the entity name "City" and the relation name
    // "province", which is not the column name "provinceId".
    static const auto binding = EntityBinding<Province>(u"Province"_s, {18, 1188776941873626647ULL})
        .property(&Province::id, u"id"_s, {1, 7724117479930710598ULL}, PropertyType::Long, PropertyFlags::id)
        .property(&Province::title, u"title"_s, {2, 6905832388278440778ULL}, PropertyType::String)
        .property(&Province::serverId, u"serverId"_s, {3, 1094003195212683078ULL}, PropertyType::String, PropertyFlags::uniqueHashIndex, {27, 2145209605921452457ULL})
        .backlink(&Province::cities, u"cities"_s, u"City"_s, u"province"_s, 4)
        .lastProperty({3, 1094003195212683078ULL});
    return binding;
}

// A contact has its own name and numbers and points to a User through userId. That column is
// indexed, so the contacts of one user can be found without reading them all.
const EntityBinding<Contact> &contactBinding()
{
    // As with City, serverId is unique, so a contact that is already stored has to be updated
    // under its local id. typeList keeps its strings together in one StringVector column, with no
    // separate entity or relation behind it. gender is a plain Long, with no enumCode conversion
    // as in the User table, so the caller sees the stored number as it is.
    static const auto binding = EntityBinding<Contact>(u"Contact"_s, {27, 4143902876575299793ULL})
        .property(&Contact::id, u"id"_s, {1, 8986895580842799795ULL}, PropertyType::Long, PropertyFlags::id)
        .property(&Contact::serverId, u"serverId"_s, {2, 1116275429119932872ULL}, PropertyType::String, PropertyFlags::uniqueHashIndex, {42, 852220056498086156ULL})
        .toOne(&Contact::user, u"userId"_s, {3, 2004749711766563364ULL}, u"User"_s, {43, 7897395592430050107ULL})
        .property(&Contact::typeList, u"typeList"_s, {4, 5230495306664374093ULL}, PropertyType::StringVector)
        .property(&Contact::fullName, u"fullName"_s, {5, 2181493937859978934ULL}, PropertyType::String)
        .property(&Contact::mobile, u"mobile"_s, {6, 6786108588241434720ULL}, PropertyType::String)
        .property(&Contact::phone, u"phone"_s, {7, 7572345283172726942ULL}, PropertyType::String)
        .property(&Contact::mobile2, u"mobile2"_s, {8, 823294397009240639ULL}, PropertyType::String)
        .property(&Contact::phone2, u"phone2"_s, {9, 4078843034227860366ULL}, PropertyType::String)
        .property(&Contact::job, u"job"_s, {10, 1043434983130313355ULL}, PropertyType::String)
        .property(&Contact::address, u"address"_s, {11, 7735753798555990313ULL}, PropertyType::String)
        .property(&Contact::gender, u"gender"_s, {12, 4471154875431543685ULL}, PropertyType::Long)
        .lastProperty({12, 4471154875431543685ULL});
    return binding;
}

} // namespace dv
