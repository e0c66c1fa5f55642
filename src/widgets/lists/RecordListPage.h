#pragma once

#include "common/icons/AppIcon.h"
#include "common/routing/RouteArguments.h"

#include <QtWidgets/QWidget>

#include <functional>

class QVBoxLayout;

namespace dv {

class AppIconButton;
class AppSearchField;
class TextController;
struct FileListArgs;

// The frame of a page of the account's titled records (the districts, the hashtags): a
// column at most 700 wide and centred, which holds the search over the records and their
// list, and a round plus button that floats near the bottom in the column's middle.
class RecordListPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 700;

    using OpenFiles = std::function<void(QWidget *context, const RouteArguments &arguments)>;

    AppSearchField *searchField() const { return m_search; }
    AppIconButton *addButton() const { return m_add; }

protected:
    struct Frame {
        QString title;
        AppIcon titleIcon;
        // The desktop's taskbar lies over the bottom of the window: with this, the list
        // and the plus button end above it.
        bool clearsTaskbar = false;
        // Pushes route file_list when unset.
        OpenFiles openFiles;
    };
    RecordListPage(Frame frame, QWidget *parent);

    // The column's layout, for what a page shows instead of its list.
    QVBoxLayout *column() const { return m_columnLayout; }
    // The search field, then the list under it, and the plus button.
    void addSearchAndList(QWidget *list);
    // The search field works on the holder's text from now on; nothing for the same one.
    void bindSearch(TextController *controller);
    // The file list of those arguments, through the page's opener.
    void showFiles(const FileListArgs &args);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    bool m_clearsTaskbar;
    OpenFiles m_openFiles;
    QWidget *m_body = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    AppSearchField *m_search = nullptr;
    AppIconButton *m_add = nullptr;
};

} // namespace dv
