// Property tables of the store model: Settings and card look, wallpapers, scroll positions and the form structure.
// Ids and uids are fixed: never change or reuse one.

#include "store/model/StoreModel.h"

#include "store/model/StoredFields.h"

using namespace Qt::Literals::StringLiterals;

namespace dv {

using model::enumCode;
using model::setEnumCode;

// Like the other tables, this one is built on the first call and then shared. Its id is
// assignable, so the caller may pick the id of the row, where a plain id is numbered by the
// database.
const EntityBinding<Settings> &settingsBinding()
{
    // Ids 6 and 7 are absent and stay so; the next property takes 19, and lastProperty has to
    // follow it. fileItemTemplate is a real relation, with an indexed id column, while wallpaper
    // is a plain Long: the model knows no link from it to the Wallpapers entity. The types of
    // similar names differ too: wallpaperColor and chatColor are Long, fileColor is Bool.
    // dravonelListType is written as the code from dbCodeOf() and read back with valueOfDbCode(),
    // so changing a code changes the meaning of rows already stored.
    static const auto binding = EntityBinding<Settings>(u"Settings"_s, {20, 2987026447914058198ULL})
        .property(&Settings::id, u"id"_s, {1, 3201879582379380881ULL}, PropertyType::Long, PropertyFlags::assignableId)
        .property(&Settings::locked, u"locked"_s, {2, 9118981484668859012ULL}, PropertyType::Bool)
        .property(&Settings::canUnlockUsingFingerprint, u"canUnlockUsingFingerprint"_s, {3, 5697316683465122235ULL}, PropertyType::Bool)
        .property(&Settings::lockPassword, u"lockPassword"_s, {4, 6386450554515586985ULL}, PropertyType::String)
        .property(&Settings::autoLockTime, u"autoLockTime"_s, {5, 9107551740621380503ULL}, PropertyType::String)
        .property(&Settings::openStartingDoor, u"openStartingDoor"_s, {8, 8970892269864195350ULL}, PropertyType::Bool)
        .property(&Settings::largeFileItems, u"largeFileItems"_s, {9, 700227870871779984ULL}, PropertyType::Bool)
        .property(&Settings::wallpaper, u"wallpaper"_s, {10, 5506930997160376531ULL}, PropertyType::Long)
        .toOne(&Settings::fileItemTemplate, u"fileItemTemplateId"_s, {11, 6465373655865921910ULL}, u"FileItemTemplate"_s, {28, 7498544394244226576ULL})
        .computed(enumCode(&Settings::dravonelListType), setEnumCode(&Settings::dravonelListType), u"dbDravonelListType"_s, {12, 6847571682315056078ULL}, PropertyType::Long)
        .property(&Settings::voiceCommand, u"voiceCommand"_s, {13, 4076313807347364317ULL}, PropertyType::Bool)
        .property(&Settings::oldFiles, u"oldFiles"_s, {14, 842953653100436029ULL}, PropertyType::Bool)
        .property(&Settings::wallpaperColor, u"wallpaperColor"_s, {15, 1832782626084590681ULL}, PropertyType::Long)
        .property(&Settings::numOfWallpapers, u"numOfWallpapers"_s, {16, 2954641505156176145ULL}, PropertyType::Long)
        .property(&Settings::chatColor, u"chatColor"_s, {17, 6851939325977358538ULL}, PropertyType::Long)
        .property(&Settings::fileColor, u"fileColor"_s, {18, 4153409786206704344ULL}, PropertyType::Bool)
        .lastProperty({18, 4153409786206704344ULL});
    return binding;
}

// Settings points here through fileItemTemplateId and finds the entity by the name
// "FileItemTemplate", so that text has to be the same in both tables. There is no backlink, so a
// template does not know whether it is in use.
const EntityBinding<FileItemTemplate> &fileItemTemplateBinding()
{
    // Property ids follow the order of the entries, from 2 for shade50 to 11 for shade900; the
    // number in a shade's name has nothing to do with its id. The shades, textColor and titleColor
    // are String columns, unlike the Long colours in Settings, so a value can't be copied from one
    // to the other without converting it. The sizes and cornerRadius are whole numbers, and a
    // fraction would be lost.
    static const auto binding = EntityBinding<FileItemTemplate>(u"FileItemTemplate"_s, {7, 4703029718811756178ULL})
        .property(&FileItemTemplate::id, u"id"_s, {1, 2044664089936559260ULL}, PropertyType::Long, PropertyFlags::id)
        .property(&FileItemTemplate::shade50, u"shade50"_s, {2, 6895431648543401858ULL}, PropertyType::String)
        .property(&FileItemTemplate::shade100, u"shade100"_s, {3, 5207894029318032577ULL}, PropertyType::String)
        .property(&FileItemTemplate::shade200, u"shade200"_s, {4, 6604400039802078801ULL}, PropertyType::String)
        .property(&FileItemTemplate::shade300, u"shade300"_s, {5, 3120408760755155590ULL}, PropertyType::String)
        .property(&FileItemTemplate::shade400, u"shade400"_s, {6, 4324670187022231946ULL}, PropertyType::String)
        .property(&FileItemTemplate::shade500, u"shade500"_s, {7, 3448210941332533423ULL}, PropertyType::String)
        .property(&FileItemTemplate::shade600, u"shade600"_s, {8, 7658566257737526625ULL}, PropertyType::String)
        .property(&FileItemTemplate::shade700, u"shade700"_s, {9, 3411038015634600192ULL}, PropertyType::String)
        .property(&FileItemTemplate::shade800, u"shade800"_s, {10, 3322272245394726571ULL}, PropertyType::String)
        .property(&FileItemTemplate::shade900, u"shade900"_s, {11, 4502598756235439336ULL}, PropertyType::String)
        .property(&FileItemTemplate::textColor, u"textColor"_s, {12, 4442538760646358471ULL}, PropertyType::String)
        .property(&FileItemTemplate::titleColor, u"titleColor"_s, {13, 2907207239625100961ULL}, PropertyType::String)
        .property(&FileItemTemplate::titleTextSize, u"titleTextSize"_s, {14, 4148330850116707993ULL}, PropertyType::Long)
        .property(&FileItemTemplate::valueTextSize, u"valueTextSize"_s, {15, 6374913880137592105ULL}, PropertyType::Long)
        .property(&FileItemTemplate::cornerRadius, u"cornerRadius"_s, {16, 927528168921116594ULL}, PropertyType::Long)
        .property(&FileItemTemplate::isRow, u"isRow"_s, {17, 8850204230906320810ULL}, PropertyType::Bool)
        .property(&FileItemTemplate::marquee, u"marquee"_s, {18, 9052289476634220745ULL}, PropertyType::Bool)
        .lastProperty({18, 9052289476634220745ULL});
    return binding;
}

// The caller may choose the row id here as well, so a wallpaper can keep an id that is known
// before the row is stored. Writing another wallpaper under an id already taken replaces the row
// that has it.
const EntityBinding<Wallpapers> &wallpapersBinding()
{
    // active is an ordinary Bool without an index or a unique rule, so the table accepts several
    // active rows at once. Code that wants a single one has to clear the others itself.
    static const auto binding = EntityBinding<Wallpapers>(u"Wallpapers"_s, {47, 317662891769966593ULL})
        .property(&Wallpapers::id, u"id"_s, {1, 7502098759454718236ULL}, PropertyType::Long, PropertyFlags::assignableId)
        .property(&Wallpapers::name, u"name"_s, {2, 2951258680911458062ULL}, PropertyType::String)
        .property(&Wallpapers::type, u"type"_s, {3, 5192315149188947736ULL}, PropertyType::Long)
        .property(&Wallpapers::width, u"width"_s, {4, 7816780263012396470ULL}, PropertyType::Long)
        .property(&Wallpapers::height, u"height"_s, {5, 5192111696270890279ULL}, PropertyType::Long)
        .property(&Wallpapers::active, u"active"_s, {6, 5600147155171349803ULL}, PropertyType::Bool)
        .lastProperty({6, 5600147155171349803ULL});
    return binding;
}

// The row refers to its subject by two plain columns, entityId and the code of entityType, not by
// a relation. One table can thus serve several kinds of entity, but the database does not follow
// the link or keep it up to date.
const EntityBinding<ScrollPosition> &scrollPositionBinding()
{
    // entityId alone is not enough to find a position: an id of 5 may occur under two entity
    // types, so a lookup has to compare both columns. No unique index covers the pair, so the
    // caller must look for an existing row before adding one. The enum is stored under the name
    // dbEntityType, and a query has to compare against its code, not the enum value.
    static const auto binding = EntityBinding<ScrollPosition>(u"ScrollPosition"_s, {19, 5557650873863167116ULL})
        .property(&ScrollPosition::id, u"id"_s, {1, 3395509134928882378ULL}, PropertyType::Long, PropertyFlags::id)
        .property(&ScrollPosition::entityId, u"entityId"_s, {2, 9186776075379846289ULL}, PropertyType::Long)
        .property(&ScrollPosition::position, u"position"_s, {3, 1907216222125371465ULL}, PropertyType::Double)
        .computed(enumCode(&ScrollPosition::entityType), setEnumCode(&ScrollPosition::entityType), u"dbEntityType"_s, {4, 8927964068662944013ULL}, PropertyType::Long)
        .lastProperty({4, 8927964068662944013ULL});
    return binding;
}

// A card is the top of the form structure: it points to one FormInput as its stepper and holds
// lists of inputs and toggles. The lists are standalone relations, kept apart from the card's own
// record, so one input or toggle can belong to several cards.
const EntityBinding<FormCard> &formCardBinding()
{
    // Relations are numbered separately from properties, which is why toMany can use 3 and 4
    // although properties 3 and 4 exist, and why lastProperty is still 6. Their second pair is the
    // target's entity id and uid, 11 for FormInput and 12 for FormToggle, and must be copied
    // exactly from those tables. The stepper goes by entity name instead and has an index on
    // stepperId.
    static const auto binding = EntityBinding<FormCard>(u"FormCard"_s, {10, 8877364368006552825ULL})
        .property(&FormCard::id, u"id"_s, {1, 3080712672908513124ULL}, PropertyType::Long, PropertyFlags::id)
        .property(&FormCard::title, u"title"_s, {2, 4217298441206005451ULL}, PropertyType::String)
        .toOne(&FormCard::stepper, u"stepperId"_s, {3, 7994745886757507544ULL}, u"FormInput"_s, {22, 3449849240046374521ULL})
        .property(&FormCard::tradeType, u"tradeType"_s, {4, 2176813108748654784ULL}, PropertyType::Long)
        .property(&FormCard::propertyType, u"propertyType"_s, {5, 7895241011143926817ULL}, PropertyType::Long)
        .property(&FormCard::singleSelect, u"singleSelect"_s, {6, 5418641714883074663ULL}, PropertyType::Bool)
        .toMany(&FormCard::inputs, u"inputs"_s, {3, 4109565164996520365ULL}, {11, 3567429181260801786ULL})
        .toMany(&FormCard::toggles, u"toggles"_s, {4, 2173591830435003808ULL}, {12, 4816491201703811294ULL})
        .lastProperty({6, 5418641714883074663ULL});
    return binding;
}

// This entity's pair, 11 and 3567429181260801786, is repeated in FormCard::inputs and
// FormToggle::attachedInputs. All three places have to agree, or those lists would point to an
// entity the model does not have.
const EntityBinding<FormInput> &formInputBinding()
{
    // The caller may choose the id. key and parentKey are plain text, so the tie between an input
    // and its parent is a matter of comparing strings, and a changed key has to be changed in the
    // rows that name it too. The stepper column is a Bool on the input itself, not the other end
    // of FormCard::stepper; setting one leaves the other as it was.
    static const auto binding = EntityBinding<FormInput>(u"FormInput"_s, {11, 3567429181260801786ULL})
        .property(&FormInput::id, u"id"_s, {1, 5520579478670156588ULL}, PropertyType::Long, PropertyFlags::assignableId)
        .property(&FormInput::key, u"key"_s, {2, 4086537562084206654ULL}, PropertyType::String)
        .property(&FormInput::parentKey, u"parentKey"_s, {3, 4452331734454604809ULL}, PropertyType::String)
        .property(&FormInput::title, u"title"_s, {4, 619776189558188783ULL}, PropertyType::String)
        .property(&FormInput::requestTitle, u"requestTitle"_s, {5, 3165879314676117159ULL}, PropertyType::String)
        .property(&FormInput::inputType, u"inputType"_s, {6, 6529618685052389301ULL}, PropertyType::Long)
        .property(&FormInput::filterType, u"filterType"_s, {7, 8666282908872676737ULL}, PropertyType::Long)
        .property(&FormInput::maxLength, u"maxLength"_s, {8, 7731661382108759675ULL}, PropertyType::Long)
        .property(&FormInput::stepper, u"stepper"_s, {9, 3276595752778877214ULL}, PropertyType::Bool)
        .property(&FormInput::currency, u"currency"_s, {10, 7609697012061521673ULL}, PropertyType::Bool)
        .property(&FormInput::singleLine, u"singleLine"_s, {11, 3306920197697184998ULL}, PropertyType::Bool)
        .property(&FormInput::filter, u"filter"_s, {12, 2050408665372596044ULL}, PropertyType::Bool)
        .lastProperty({12, 2050408665372596044ULL});
    return binding;
}

// A toggle can bring further toggles and inputs with it. Since attachedToggles leads to the same
// entity, toggles can nest and even form a loop, such as A to B and back to A; the model does not
// prevent it, so code that walks the lists must be ready for it.
const EntityBinding<FormToggle> &formToggleBinding()
{
    // key is a Long here but a String in FormInput, while parentKey is text in both, so comparing
    // a toggle's key with a parentKey needs a conversion. The target of attachedToggles is this
    // table's own pair, written out because the binding does not exist yet while the chain runs.
    // Relation ids 5 and 6 continue from the 3 and 4 of FormCard, as relations share one numbering
    // across the model; the last property is still 5.
    static const auto binding = EntityBinding<FormToggle>(u"FormToggle"_s, {12, 4816491201703811294ULL})
        .property(&FormToggle::id, u"id"_s, {1, 5413852495860528092ULL}, PropertyType::Long, PropertyFlags::id)
        .property(&FormToggle::key, u"key"_s, {2, 3101217591612272317ULL}, PropertyType::Long)
        .property(&FormToggle::parentKey, u"parentKey"_s, {3, 9025934595572841049ULL}, PropertyType::String)
        .property(&FormToggle::title, u"title"_s, {4, 7620924710527922226ULL}, PropertyType::String)
        .property(&FormToggle::requestTitle, u"requestTitle"_s, {5, 5332553749401815101ULL}, PropertyType::String)
        .toMany(&FormToggle::attachedToggles, u"attachedToggles"_s, {5, 3264013448876110946ULL}, {12, 4816491201703811294ULL})
        .toMany(&FormToggle::attachedInputs, u"attachedInputs"_s, {6, 3304681226513688841ULL}, {11, 3567429181260801786ULL})
        .lastProperty({5, 5332553749401815101ULL});
    return binding;
}

} // namespace dv
