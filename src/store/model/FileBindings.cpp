// Property tables of the store model: The property files and their details, notes, match tags, tenants and visit hours.
// Ids and uids are fixed: never change or reuse one.

#include "store/model/StoreModel.h"

#include "store/model/StoredFields.h"

using namespace Qt::Literals::StringLiterals;

namespace dv {

using model::enumCode;
using model::setEnumCode;

const EntityBinding<File> &fileBinding()
{
    static const auto binding = EntityBinding<File>(u"File"_s, {48, 6279057648334850082ULL})
        .property(&File::id, u"id"_s, {1, 2986103043569220685ULL}, PropertyType::Long, PropertyFlags::id)
        .toOne(&File::user, u"userId"_s, {2, 3441251749903098219ULL}, u"User"_s, {85, 2273116201245536176ULL})
        .toOne(&File::agent, u"agentId"_s, {3, 1144004975797944322ULL}, u"User"_s, {86, 4239718658952697594ULL})
        .property(&File::serverId, u"serverId"_s, {4, 1068864295715731252ULL}, PropertyType::String, PropertyFlags::uniqueHashIndex, {87, 3026699457824817151ULL})
        .property(&File::tradeType, u"tradeType"_s, {5, 8948326390711932903ULL}, PropertyType::Long, PropertyFlags::valueIndex, {88, 7740855490712407268ULL})
        .property(&File::propertyType, u"propertyType"_s, {6, 7698060127996893416ULL}, PropertyType::Long, PropertyFlags::valueIndex, {89, 739784999057721269ULL})
        .property(&File::date, u"date"_s, {7, 700645680925080560ULL}, PropertyType::Long)
        .property(&File::editDate, u"editDate"_s, {8, 5333278425965273740ULL}, PropertyType::Long)
        .property(&File::createDate, u"createDate"_s, {9, 5422188229451338220ULL}, PropertyType::Long)
        .property(&File::viewCount, u"viewCount"_s, {10, 5652611058670900696ULL}, PropertyType::Long)
        .property(&File::isPrivate, u"isPrivate"_s, {11, 4206483594104003717ULL}, PropertyType::Bool)
        .property(&File::draft, u"draft"_s, {12, 3154984350276520921ULL}, PropertyType::Bool)
        .property(&File::recycleBin, u"recycleBin"_s, {13, 3002448880032526005ULL}, PropertyType::Bool)
        .property(&File::label, u"label"_s, {14, 1067795215256277131ULL}, PropertyType::Long)
        .property(&File::pin, u"pin"_s, {15, 4505554786717427930ULL}, PropertyType::StringVector)
        .property(&File::notSeen, u"notSeen"_s, {16, 4108745765659326108ULL}, PropertyType::StringVector)
        .property(&File::documents, u"documents"_s, {17, 5465688790145891223ULL}, PropertyType::StringVector)
        .toOne(&File::customer, u"customerId"_s, {18, 5436607743238001826ULL}, u"Contact"_s, {90, 3106913116313074637ULL})
        .toOne(&File::guard, u"guardId"_s, {19, 2958417806046353935ULL}, u"Contact"_s, {91, 7819956647992750265ULL})
        .toOne(&File::location, u"locationId"_s, {20, 6904317847495070830ULL}, u"Location"_s, {92, 846268593525076933ULL})
        .property(&File::hashtags, u"hashtags"_s, {21, 7614541281029575081ULL}, PropertyType::StringVector)
        .property(&File::districts, u"districts"_s, {22, 768387989135562895ULL}, PropertyType::StringVector)
        .property(&File::districtNames, u"districtNames"_s, {23, 6512413894303002832ULL}, PropertyType::String)
        .property(&File::hashtagNames, u"hashtagNames"_s, {24, 3427762812308596895ULL}, PropertyType::String)
        .property(&File::autoCode, u"autoCode"_s, {25, 4511732580105685780ULL}, PropertyType::Long)
        .property(&File::manualCode, u"manualCode"_s, {26, 8775408565771898200ULL}, PropertyType::String)
        .property(&File::description, u"description"_s, {27, 3009922794102217996ULL}, PropertyType::String)
        .property(&File::address, u"address"_s, {28, 8754087548250085613ULL}, PropertyType::String)
        .property(&File::cover, u"cover"_s, {29, 9177926150681182918ULL}, PropertyType::String)
        .property(&File::area, u"area"_s, {30, 7971963128046937484ULL}, PropertyType::Double)
        .property(&File::home, u"home"_s, {31, 6346981545863470695ULL}, PropertyType::Double)
        .property(&File::price1, u"price1"_s, {32, 4247820970815801248ULL}, PropertyType::Long)
        .property(&File::price2, u"price2"_s, {33, 8042848473959437444ULL}, PropertyType::Long)
        .property(&File::price3, u"price3"_s, {34, 9087226002891293847ULL}, PropertyType::Long)
        .property(&File::price4, u"price4"_s, {35, 5591926239516508690ULL}, PropertyType::Long)
        .property(&File::loan, u"loan"_s, {36, 878764931970273202ULL}, PropertyType::Long)
        .property(&File::room, u"room"_s, {37, 9143618775950337262ULL}, PropertyType::Long)
        .property(&File::customerName, u"customerName"_s, {38, 7858977347236832528ULL}, PropertyType::String)
        .property(&File::customerMobile, u"customerMobile"_s, {39, 4067831177525649543ULL}, PropertyType::String)
        .toOne(&File::info, u"infoId"_s, {40, 8688590255745348976ULL}, u"FileInfo"_s, {93, 4168859655001887888ULL})
        .toOne(&File::meter, u"meterId"_s, {41, 5248438966785058760ULL}, u"FileMeter"_s, {94, 8710628401731147036ULL})
        .toOne(&File::tenant, u"tenantId"_s, {42, 4496213892761560105ULL}, u"Tenant"_s, {95, 3210757060113461864ULL})
        .toOne(&File::visit, u"visitId"_s, {43, 5560670458453865969ULL}, u"Visit"_s, {96, 8003238416115794160ULL})
        .toOne(&File::city, u"cityId"_s, {44, 5642026950196847625ULL}, u"City"_s, {97, 8796970842612127972ULL})
        .property(&File::toggles, u"toggles"_s, {45, 7576840198783706288ULL}, PropertyType::StringVector)
        .computed(enumCode(&File::adStatus), setEnumCode(&File::adStatus), u"dbAdStatus"_s, {46, 4052114998084717551ULL}, PropertyType::Long)
        .property(&File::totalPrice, u"totalPrice"_s, {47, 6683397489716960738ULL}, PropertyType::Long)
        .toMany(&File::notes, u"notes"_s, {13, 223099355053914355ULL}, {51, 2553351519137225009ULL})
        .lastProperty({47, 6683397489716960738ULL});
    return binding;
}

const EntityBinding<FileInfo> &fileInfoBinding()
{
    static const auto binding = EntityBinding<FileInfo>(u"FileInfo"_s, {49, 6768586410109323019ULL})
        .property(&FileInfo::id, u"id"_s, {1, 4266395844981681041ULL}, PropertyType::Long, PropertyFlags::id)
        .property(&FileInfo::percentageFromArea, u"percentageFromArea"_s, {2, 7601115009540089161ULL}, PropertyType::Double)
        .property(&FileInfo::floor, u"floor"_s, {3, 2133723084287013622ULL}, PropertyType::Long)
        .property(&FileInfo::totalFloors, u"totalFloors"_s, {4, 8782704517568182780ULL}, PropertyType::Long)
        .property(&FileInfo::unit, u"unit"_s, {5, 6534822779485795183ULL}, PropertyType::Long)
        .property(&FileInfo::totalUnits, u"totalUnits"_s, {6, 8782353178081473777ULL}, PropertyType::Long)
        .property(&FileInfo::buildYear, u"buildYear"_s, {7, 7892946295322073976ULL}, PropertyType::Long)
        .property(&FileInfo::floorSpace, u"floorSpace"_s, {8, 6700932669173425061ULL}, PropertyType::Double)
        .property(&FileInfo::frontOfStore, u"frontOfStore"_s, {9, 4061247931395490227ULL}, PropertyType::Double)
        .property(&FileInfo::balcony, u"balcony"_s, {10, 935134612918654065ULL}, PropertyType::Double)
        .property(&FileInfo::warehouse, u"warehouse"_s, {11, 6653870259043053774ULL}, PropertyType::Double)
        .property(&FileInfo::numberOfOwners, u"numberOfOwners"_s, {12, 6499745973228781110ULL}, PropertyType::Long)
        .property(&FileInfo::manufacturerShare, u"manufacturerShare"_s, {13, 5549848154479504190ULL}, PropertyType::Double)
        .property(&FileInfo::grantAmount, u"grantAmount"_s, {14, 7625416510180284963ULL}, PropertyType::Long)
        .property(&FileInfo::amountOfInterest, u"amountOfInterest"_s, {15, 4058526321412072836ULL}, PropertyType::Long)
        .property(&FileInfo::deliveryPeriod, u"deliveryPeriod"_s, {16, 7622966784557666580ULL}, PropertyType::Long)
        .property(&FileInfo::numberOfPersons, u"numberOfPersons"_s, {17, 8836471502682074442ULL}, PropertyType::Long)
        .property(&FileInfo::numberOfParking, u"numberOfParking"_s, {18, 7618178890231982688ULL}, PropertyType::Long)
        .lastProperty({18, 7618178890231982688ULL});
    return binding;
}

const EntityBinding<FileMeter> &fileMeterBinding()
{
    static const auto binding = EntityBinding<FileMeter>(u"FileMeter"_s, {50, 1943544162810133970ULL})
        .property(&FileMeter::id, u"id"_s, {1, 2978188064305919825ULL}, PropertyType::Long, PropertyFlags::id)
        .property(&FileMeter::crossing, u"crossing"_s, {2, 4177079085262499907ULL}, PropertyType::Double)
        .property(&FileMeter::building, u"building"_s, {3, 5406542301558645517ULL}, PropertyType::Double)
        .property(&FileMeter::corrective, u"corrective"_s, {4, 1010241314771352943ULL}, PropertyType::Double)
        .property(&FileMeter::afterCorrective, u"afterCorrective"_s, {5, 1122688393387091907ULL}, PropertyType::Double)
        .lastProperty({5, 1122688393387091907ULL});
    return binding;
}

const EntityBinding<FileNote> &fileNoteBinding()
{
    static const auto binding = EntityBinding<FileNote>(u"FileNote"_s, {51, 2553351519137225009ULL})
        .property(&FileNote::id, u"id"_s, {1, 4197151248469589505ULL}, PropertyType::Long, PropertyFlags::id)
        .property(&FileNote::serverId, u"serverId"_s, {2, 6853614632515088270ULL}, PropertyType::String, PropertyFlags::uniqueHashIndex, {98, 9036487632277654596ULL})
        .property(&FileNote::fileServerId, u"fileServerId"_s, {3, 3329801822981001699ULL}, PropertyType::String)
        .property(&FileNote::message, u"message"_s, {4, 5286318080934056402ULL}, PropertyType::String)
        .toOne(&FileNote::user, u"userId"_s, {5, 5700591314155279934ULL}, u"User"_s, {99, 838972645245846708ULL})
        .property(&FileNote::documents, u"documents"_s, {6, 7817273543615584711ULL}, PropertyType::StringVector)
        .property(&FileNote::createdDate, u"createdDate"_s, {7, 5361737378637639636ULL}, PropertyType::Long)
        .computed(enumCode(&FileNote::messageType), setEnumCode(&FileNote::messageType), u"dbMessageType"_s, {8, 8719085088346624011ULL}, PropertyType::Long)
        .property(&FileNote::repliedTo, u"repliedTo"_s, {9, 8811449129494413672ULL}, PropertyType::String)
        .lastProperty({9, 8811449129494413672ULL});
    return binding;
}

const EntityBinding<MatchTag> &matchTagBinding()
{
    static const auto binding = EntityBinding<MatchTag>(u"MatchTag"_s, {52, 46453696882174088ULL})
        .property(&MatchTag::id, u"id"_s, {1, 3253287695174229850ULL}, PropertyType::Long, PropertyFlags::id)
        .property(&MatchTag::propertyFileId, u"propertyFileId"_s, {2, 1139800027396651816ULL}, PropertyType::String)
        .property(&MatchTag::requestFileId, u"requestFileId"_s, {3, 8709677647474892305ULL}, PropertyType::String)
        .property(&MatchTag::propertyType, u"propertyType"_s, {4, 6492985891237788879ULL}, PropertyType::Long)
        .computed(enumCode(&MatchTag::tag), setEnumCode(&MatchTag::tag), u"dbTag"_s, {5, 1100099370111687604ULL}, PropertyType::Long)
        .lastProperty({5, 1100099370111687604ULL});
    return binding;
}

const EntityBinding<Tenant> &tenantBinding()
{
    static const auto binding = EntityBinding<Tenant>(u"Tenant"_s, {53, 2392077912200178992ULL})
        .property(&Tenant::id, u"id"_s, {1, 1064447444223858763ULL}, PropertyType::Long, PropertyFlags::id)
        .property(&Tenant::name, u"name"_s, {2, 4354405628834632538ULL}, PropertyType::String)
        .property(&Tenant::phone, u"phone"_s, {3, 3345087604594425419ULL}, PropertyType::String)
        .property(&Tenant::rent, u"rent"_s, {4, 2045002714154098626ULL}, PropertyType::Long)
        .property(&Tenant::mortgage, u"mortgage"_s, {5, 5262459798678725900ULL}, PropertyType::Long)
        .property(&Tenant::dueDate, u"dueDate"_s, {6, 9117519131931468889ULL}, PropertyType::Long)
        .lastProperty({6, 9117519131931468889ULL});
    return binding;
}

const EntityBinding<Visit> &visitBinding()
{
    static const auto binding = EntityBinding<Visit>(u"Visit"_s, {54, 865789163551733833ULL})
        .property(&Visit::id, u"id"_s, {1, 5411490683385522899ULL}, PropertyType::Long, PropertyFlags::id)
        .property(&Visit::free, u"free"_s, {2, 9104940883195412395ULL}, PropertyType::Bool)
        .property(&Visit::morningFrom, u"morningFrom"_s, {3, 2910211592914108020ULL}, PropertyType::String)
        .property(&Visit::morningTo, u"morningTo"_s, {4, 5236202596772660207ULL}, PropertyType::String)
        .property(&Visit::eveningFrom, u"eveningFrom"_s, {5, 4267515492116948984ULL}, PropertyType::String)
        .property(&Visit::eveningTo, u"eveningTo"_s, {6, 4588852227187904931ULL}, PropertyType::String)
        .property(&Visit::days, u"days"_s, {7, 8967729467498921160ULL}, PropertyType::Long)
        .lastProperty({7, 8967729467498921160ULL});
    return binding;
}

} // namespace dv
