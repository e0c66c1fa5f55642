#pragma once

#include "common/state/Bloc.h"
#include "common/state/ScreenStatuses.h"
#include "files/details/FileDetailsBloc.h"
#include "repositories/AccessRights.h"
#include "services/files/FileViewModel.h"

#include <optional>

namespace dv {

// The story image page: the file and the signed-in account's rights, read once, and
// the design on screen (-1 while the chooser shows).
struct StoryImageState {
    InstagramStatus status = InstagramStatus::open;
    std::optional<AccessRights> accessRights;
    std::optional<FileViewModel> file;
    int templateNumber = -1;

    friend bool operator==(const StoryImageState &a, const StoryImageState &b);
};

// The route's "query" text: {"file_id": the local store id of the file}.
struct LoadStoryFile {
    QString query;
};

// 1 to 4 opens that design; -1 goes back to the chooser.
struct StoryTemplateSelected {
    int templateNumber = -1;
};

class StoryImageBloc : public Bloc<StoryImageState> {
    Q_OBJECT
public:
    explicit StoryImageBloc(FileDetailsServices services, QObject *parent = nullptr);

private:
    QCoro::Task<> onLoad(LoadStoryFile event);
    QCoro::Task<> onTemplateSelected(StoryTemplateSelected event);

    FileDetailsServices m_services;
    FileService m_files;
};

} // namespace dv
