/*
 * Lets the user tick hashtags for one file and hands the result to the bloc as one event. Each row
 * keeps its tick from opening beside the current one. The dialog works on its own entries;
 * confirming copies their ticks back into the rows, and only the differences go into the event.
 */
#include "files/details/FileHashtagChoice.h"

#include "common/dialogs/AppDialog.h"
#include "common/dialogs/ListDialogs.h"
#include "files/details/FileDetailsBloc.h"
#include "services/hashtags/HashtagService.h"

#include <QtWidgets/QWidget>

#include <memory>

namespace dv {

std::vector<FileHashtagItem> fileHashtagItems(const std::vector<Hashtag> &hashtags, const File &file)
{
    std::vector<FileHashtagItem> items;
    items.reserve(hashtags.size());
    for (const Hashtag &hashtag : hashtags) {
        const QString id = hashtag.serverId.value_or(QString());
        // A file with no hashtag list carries none.
        const bool carried = file.hashtags && file.hashtags->contains(id);
        items.push_back({hashtag.title.value_or(QString()), id, carried, carried});
    }
    return items;
}

SetFileHashtagsEvent fileHashtagChange(const std::vector<FileHashtagItem> &items, const QString &fileId, int index)
{
    SetFileHashtagsEvent event{fileId, index, {}, {}};
    // With A and B ticked at opening and B and C at confirming, A is removed, C is added and B is
    // left out. A hashtag of the file that has no row is never reported.
    for (const FileHashtagItem &item : items) {
        if (item.initiallyTicked && !item.ticked)
            event.removed.append(item.value);
        else if (!item.initiallyTicked && item.ticked)
            event.added.append(item.value);
    }
    return event;
}

ModalRoute *chooseFileHashtags(QWidget *context, const HashtagService &hashtags, QPointer<FileDetailsBloc> bloc,
                               const FileViewModel &file, int index)
{
    if (!context || !context->isVisible())
        return nullptr;
    auto items = std::make_shared<std::vector<FileHashtagItem>>(fileHashtagItems(hashtags.getAll(), file.file()));
    auto dialog = std::make_shared<CheckListDialog>();
    dialog->title = kHashtagChoiceTitle.toString();
    dialog->icon = AppIcon::mdi(QStringLiteral("poundBox"));
    dialog->showSelectAll = true;
    // The payload is the row's index in items, which onConfirm uses to find the row again.
    for (std::size_t i = 0; i < items->size(); ++i)
        dialog->entries.append(SelectableItem{(*items)[i].label, (*items)[i].ticked, QVariant(qulonglong(i)), {}});
    const QString fileId = file.file().serverId.value_or(QString());
    // The dialog keeps itself alive while it is shown; a weak pointer breaks the cycle.
    std::weak_ptr<CheckListDialog> weak = dialog;
    // The shared items outlive this call; if the bloc is gone by then, the choice is dropped.
    dialog->onConfirm = [weak, items, bloc, fileId, index] {
        const auto shown = weak.lock();
        if (!shown || !bloc)
            return;
        for (const SelectableItem &entry : shown->entries)
            (*items)[std::size_t(entry.payload.toULongLong())].ticked = entry.selected;
        bloc->add(fileHashtagChange(*items, fileId, index));
    };
    return CheckListDialog::show(dialog, context);
}

} // namespace dv
