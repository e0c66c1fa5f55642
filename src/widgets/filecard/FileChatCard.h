#pragma once

#include "repositories/AccessRights.h"
#include "services/files/FileViewModel.h"

#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

namespace dv {

class FileCardItem;
struct FileListState;
struct ItemContext;
class ItemPictures;

// The card of a file that a note message carries: the list's card alone in a 230 x 380
// box, drawn from a list state of its own in chat mode, so it has no menu and no
// selection. A tap opens the file's details by itself.
class FileChatCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 230;
    static constexpr int kHeight = 380;

    FileChatCard(FileViewModel file, std::optional<AccessRights> rights, QWidget *parent = nullptr);
    ~FileChatCard() override;

    // That file alone, the signed-in user's rights, every other field as a new list has it.
    static std::shared_ptr<FileListState> chatStateOf(FileViewModel file, std::optional<AccessRights> rights);

    const FileListState &state() const { return *m_state; }
    const FileCardItem &item() const { return *m_item; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::shared_ptr<FileListState> m_state;
    std::shared_ptr<ItemContext> m_context;
    ItemPictures *m_pictures;
    std::unique_ptr<FileCardItem> m_item;
};

} // namespace dv
