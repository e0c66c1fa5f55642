#pragma once

#include "store/entities/Entities.h"

#include "objectdb/EntityBinding.h"
#include "objectdb/Model.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

namespace dv {

// The schema version kept in the preference "db_version"; a folder of another version is
// wiped and made anew.
inline constexpr qint64 kSchemaVersion = 4;

// The bindings of the 28 entities: model entry, record writer and reader, id access and
// relations, each built once from its property table. The ids and uids are fixed for
// ever: a changed uid makes every existing store unreadable.
const EntityBinding<User> &userBinding();
const EntityBinding<City> &cityBinding();
const EntityBinding<FileItemTemplate> &fileItemTemplateBinding();
const EntityBinding<FormCard> &formCardBinding();
const EntityBinding<FormInput> &formInputBinding();
const EntityBinding<FormToggle> &formToggleBinding();
const EntityBinding<Location> &locationBinding();
const EntityBinding<Note> &noteBinding();
const EntityBinding<PersonalInfo> &personalInfoBinding();
const EntityBinding<Province> &provinceBinding();
const EntityBinding<ScrollPosition> &scrollPositionBinding();
const EntityBinding<Settings> &settingsBinding();
const EntityBinding<Shelves> &shelvesBinding();
const EntityBinding<Dravonel> &dravonelBinding();
const EntityBinding<DravonelFilter> &dravonelFilterBinding();
const EntityBinding<DravonelPosition> &dravonelPositionBinding();
const EntityBinding<Contact> &contactBinding();
const EntityBinding<Task> &taskBinding();
const EntityBinding<District> &districtBinding();
const EntityBinding<Hashtag> &hashtagBinding();
const EntityBinding<Wallpapers> &wallpapersBinding();
const EntityBinding<File> &fileBinding();
const EntityBinding<FileInfo> &fileInfoBinding();
const EntityBinding<FileMeter> &fileMeterBinding();
const EntityBinding<FileNote> &fileNoteBinding();
const EntityBinding<MatchTag> &matchTagBinding();
const EntityBinding<Tenant> &tenantBinding();
const EntityBinding<Visit> &visitBinding();

// The 28 model entities in model order (the order the query handles count by).
const std::vector<ModelEntity> &objectBoxModelEntities();

// The model header and the bindings of the 28 entity types, handed to the database at
// every open; equal every time.
ModelDefinition objectBoxModelDefinition();

} // namespace dv
