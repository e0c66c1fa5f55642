/*
 * Joins the separate entity bindings into the one model the database is opened with, and keeps a
 * list of its entities for later use. The order of the add calls is the order of that list, so a
 * new entity belongs at the end: one put after City would shift the 26 behind it. Its id would be
 * 55, and setLastEntity has to be raised to match.
 */
#include "store/model/StoreModel.h"

namespace dv {

ModelDefinition objectBoxModelDefinition()
{
    ModelDefinition definition;
    definition.add(userBinding())
        .add(cityBinding())
        .add(fileItemTemplateBinding())
        .add(formCardBinding())
        .add(formInputBinding())
        .add(formToggleBinding())
        .add(locationBinding())
        .add(noteBinding())
        .add(personalInfoBinding())
        .add(provinceBinding())
        .add(scrollPositionBinding())
        .add(settingsBinding())
        .add(shelvesBinding())
        .add(dravonelBinding())
        .add(dravonelFilterBinding())
        .add(dravonelPositionBinding())
        .add(contactBinding())
        .add(taskBinding())
        .add(districtBinding())
        .add(hashtagBinding())
        .add(wallpapersBinding())
        .add(fileBinding())
        .add(fileInfoBinding())
        .add(fileMeterBinding())
        .add(fileNoteBinding())
        .add(matchTagBinding())
        .add(tenantBinding())
        .add(visitBinding())
        // The highest ids ever used, with the uid of what bears them: Visit, the index of
        // FileNote.userId and the relation File.notes.
        .setLastEntity({54, 865789163551733833ULL})
        .setLastIndex({99, 838972645245846708ULL})
        .setLastRelation({13, 223099355053914355ULL});
    return definition;
}

const std::vector<ModelEntity> &objectBoxModelEntities()
{
    // Kept by value because the definition is a temporary that is gone after this statement; a
    // reference into it could be left dangling.
    static const std::vector<ModelEntity> entities = objectBoxModelDefinition().model().entities;
    return entities;
}

} // namespace dv
