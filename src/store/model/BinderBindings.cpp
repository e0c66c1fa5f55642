// Property tables of the store model: Binders and wardrobes, personal notes and tasks, districts and hashtags.
// Ids and uids are fixed: never change or reuse one.

#include "store/model/StoreModel.h"

#include "store/model/StoredFields.h"

using namespace Qt::Literals::StringLiterals;

namespace dv {

using model::enumCode;
using model::setEnumCode;

const EntityBinding<Dravonel> &dravonelBinding()
{
    static const auto binding = EntityBinding<Dravonel>(u"Dravonel"_s, {24, 1271871340136770134ULL})
        .property(&Dravonel::id, u"id"_s, {1, 1047726769952906992ULL}, PropertyType::Long, PropertyFlags::id)
        .property(&Dravonel::name, u"name"_s, {2, 738978402903358435ULL}, PropertyType::String)
        .property(&Dravonel::serverId, u"serverId"_s, {3, 935938343457237860ULL}, PropertyType::String, PropertyFlags::uniqueHashIndex, {37, 4214478297763709747ULL})
        .property(&Dravonel::tradeType, u"tradeType"_s, {4, 2894856752401077400ULL}, PropertyType::Long)
        .property(&Dravonel::propertyType, u"propertyType"_s, {5, 2165169976592978521ULL}, PropertyType::Long)
        .property(&Dravonel::color, u"color"_s, {6, 2917822991698363610ULL}, PropertyType::Long)
        .property(&Dravonel::count, u"count"_s, {7, 6362582994008227835ULL}, PropertyType::Long)
        .toOne(&Dravonel::user, u"userId"_s, {8, 1037370853044914284ULL}, u"User"_s, {38, 911577257503335289ULL})
        .property(&Dravonel::access, u"access"_s, {9, 2014291511526298073ULL}, PropertyType::StringVector)
        .property(&Dravonel::orderField, u"orderField"_s, {10, 4110594356284563865ULL}, PropertyType::String)
        .property(&Dravonel::orderType, u"orderType"_s, {11, 5271708040997044187ULL}, PropertyType::String)
        .backlink(&Dravonel::filters, u"filters"_s, u"DravonelFilter"_s, u"dravonel"_s, 5)
        .lastProperty({11, 5271708040997044187ULL});
    return binding;
}

const EntityBinding<DravonelFilter> &dravonelFilterBinding()
{
    static const auto binding = EntityBinding<DravonelFilter>(u"DravonelFilter"_s, {25, 3876989296609037965ULL})
        .property(&DravonelFilter::id, u"id"_s, {1, 9169370261957153366ULL}, PropertyType::Long, PropertyFlags::id)
        .property(&DravonelFilter::key, u"key"_s, {2, 7558950333941017733ULL}, PropertyType::String)
        .property(&DravonelFilter::value1, u"value1"_s, {3, 3207664218035285155ULL}, PropertyType::String)
        .property(&DravonelFilter::value2, u"value2"_s, {4, 4229760706251824965ULL}, PropertyType::String)
        .toOne(&DravonelFilter::dravonel, u"dravonelId"_s, {5, 4157155015936894265ULL}, u"Dravonel"_s, {39, 6788333556518905536ULL})
        .lastProperty({6, 4398316497771258409ULL});
    return binding;
}

const EntityBinding<DravonelPosition> &dravonelPositionBinding()
{
    static const auto binding = EntityBinding<DravonelPosition>(u"DravonelPosition"_s, {26, 7398341232969871163ULL})
        .property(&DravonelPosition::id, u"id"_s, {1, 6456307227336936062ULL}, PropertyType::Long, PropertyFlags::id)
        .property(&DravonelPosition::position, u"position"_s, {2, 4208476992417770936ULL}, PropertyType::Long)
        .toOne(&DravonelPosition::shelves, u"shelvesId"_s, {3, 3240734903892690179ULL}, u"Shelves"_s, {40, 737731115139400294ULL})
        .toOne(&DravonelPosition::dravonel, u"dravonelId"_s, {4, 4405654032026976235ULL}, u"Dravonel"_s, {41, 3206727573931472311ULL})
        .lastProperty({4, 4405654032026976235ULL});
    return binding;
}

const EntityBinding<Shelves> &shelvesBinding()
{
    static const auto binding = EntityBinding<Shelves>(u"Shelves"_s, {21, 3486034176884377658ULL})
        .property(&Shelves::id, u"id"_s, {1, 706812731760761046ULL}, PropertyType::Long, PropertyFlags::id)
        .property(&Shelves::serverId, u"serverId"_s, {2, 5615918470221545782ULL}, PropertyType::String, PropertyFlags::uniqueHashIndex, {29, 5382465077275065730ULL})
        .property(&Shelves::title, u"title"_s, {3, 7616929949853973260ULL}, PropertyType::String)
        .property(&Shelves::type, u"type"_s, {4, 4045899319845142237ULL}, PropertyType::Long)
        .property(&Shelves::bannerColor, u"bannerColor"_s, {5, 4598893390257661967ULL}, PropertyType::Long)
        .toOne(&Shelves::user, u"userId"_s, {6, 1729583177602001852ULL}, u"User"_s, {30, 8908274314609920385ULL})
        .property(&Shelves::access, u"access"_s, {7, 7683484802351350038ULL}, PropertyType::StringVector)
        .property(&Shelves::position, u"position"_s, {8, 7504823410790978408ULL}, PropertyType::Long)
        .toMany(&Shelves::dravonels, u"dravonels"_s, {7, 4277266638281679660ULL}, {24, 1271871340136770134ULL})
        .lastProperty({8, 7504823410790978408ULL});
    return binding;
}

const EntityBinding<Note> &noteBinding()
{
    static const auto binding = EntityBinding<Note>(u"Note"_s, {16, 7478625406248892724ULL})
        .property(&Note::id, u"id"_s, {1, 2998972825430986579ULL}, PropertyType::Long, PropertyFlags::id)
        .property(&Note::serverId, u"serverId"_s, {2, 7621257795991235262ULL}, PropertyType::String, PropertyFlags::uniqueHashIndex, {25, 3306003033031007947ULL})
        .property(&Note::title, u"title"_s, {3, 6858505868542586931ULL}, PropertyType::String)
        .property(&Note::body, u"body"_s, {4, 5694529117584628428ULL}, PropertyType::String)
        .property(&Note::color, u"color"_s, {5, 719418987325457865ULL}, PropertyType::String)
        .toOne(&Note::user, u"userId"_s, {6, 4050845164432177055ULL}, u"User"_s, {26, 2884266621706100557ULL})
        .property(&Note::alarmDate, u"alarmDate"_s, {7, 3319519181912689689ULL}, PropertyType::Long)
        .property(&Note::createDate, u"createDate"_s, {8, 9184052828004323542ULL}, PropertyType::Long)
        .property(&Note::userServerId, u"userServerId"_s, {9, 4511488422425368920ULL}, PropertyType::String)
        .lastProperty({9, 4511488422425368920ULL});
    return binding;
}

const EntityBinding<Task> &taskBinding()
{
    static const auto binding = EntityBinding<Task>(u"Task"_s, {44, 6545281327051731001ULL})
        .property(&Task::id, u"id"_s, {1, 2177226543818761008ULL}, PropertyType::Long, PropertyFlags::id)
        .property(&Task::serverId, u"serverId"_s, {2, 5539001291238506626ULL}, PropertyType::String, PropertyFlags::uniqueHashIndex, {78, 4111304270099118010ULL})
        .toOne(&Task::user, u"userId"_s, {3, 6857738422786519054ULL}, u"User"_s, {79, 1792771236451442130ULL})
        .property(&Task::title, u"title"_s, {4, 8817121585619012955ULL}, PropertyType::String)
        .property(&Task::body, u"body"_s, {5, 5426878414213235109ULL}, PropertyType::String)
        .property(&Task::color, u"color"_s, {7, 7574882719395662858ULL}, PropertyType::String)
        .property(&Task::create, u"create"_s, {8, 4584169634978228039ULL}, PropertyType::Long)
        .property(&Task::endDate, u"endDate"_s, {9, 6794882515934956773ULL}, PropertyType::Long)
        .property(&Task::description, u"description"_s, {11, 631689714002649329ULL}, PropertyType::String)
        .toOne(&Task::completedBy, u"completedById"_s, {12, 4463300395747034357ULL}, u"User"_s, {80, 2108551153924004401ULL})
        .property(&Task::isDone, u"isDone"_s, {13, 965058681208574798ULL}, PropertyType::Bool)
        .toMany(&Task::assignedTo, u"assignedTo"_s, {12, 5434063739215668125ULL}, {1, 6194171130461791146ULL})
        .lastProperty({13, 965058681208574798ULL});
    return binding;
}

const EntityBinding<District> &districtBinding()
{
    static const auto binding = EntityBinding<District>(u"District"_s, {45, 2468567822804737573ULL})
        .property(&District::id, u"id"_s, {1, 627468593284637808ULL}, PropertyType::Long, PropertyFlags::id)
        .toOne(&District::user, u"userId"_s, {2, 7828871755736598113ULL}, u"User"_s, {81, 3450792299343721749ULL})
        .property(&District::serverId, u"serverId"_s, {3, 3123189284336325346ULL}, PropertyType::String, PropertyFlags::uniqueHashIndex, {82, 4390385987224287429ULL})
        .property(&District::title, u"title"_s, {4, 2301702106179787379ULL}, PropertyType::String)
        .lastProperty({4, 2301702106179787379ULL});
    return binding;
}

const EntityBinding<Hashtag> &hashtagBinding()
{
    static const auto binding = EntityBinding<Hashtag>(u"Hashtag"_s, {46, 5153012972790595332ULL})
        .property(&Hashtag::id, u"id"_s, {1, 5233389221060556773ULL}, PropertyType::Long, PropertyFlags::id)
        .toOne(&Hashtag::user, u"userId"_s, {2, 3143107176818163122ULL}, u"User"_s, {83, 4606838148959450064ULL})
        .property(&Hashtag::serverId, u"serverId"_s, {3, 6794599914673807467ULL}, PropertyType::String, PropertyFlags::uniqueHashIndex, {84, 5251686599330301374ULL})
        .property(&Hashtag::title, u"title"_s, {4, 5229624163252241324ULL}, PropertyType::String)
        .lastProperty({4, 5229624163252241324ULL});
    return binding;
}

} // namespace dv
