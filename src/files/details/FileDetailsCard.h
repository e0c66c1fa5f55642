#pragma once

#include "files/details/FileDetailsState.h"
#include "services/files/LabelColor.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dv {

class AppIconButton;
class AppText;
class FileDetailsBloc;
class FileDetailsBody;
class HashtagService;
class LocalStore;

// One entry of a card's menu: the action key and its icon name.
struct DetailsMenuEntry {
    QString key;
    QString icon;
    bool operator==(const DetailsMenuEntry &) const = default;
};

// The entries of a card's menu for the file, in order: a binned file offers only
// restore and delete for ever (the latter with the delete right); any other pin, bin,
// archive, hashtags, send and story, each as far as the rights allow. No rights object
// grants nothing that needs one.
std::vector<DetailsMenuEntry> detailsMenuEntries(const File &file, const std::optional<AccessRights> &rights,
                                                 bool pinned);

// What a card needs of the page: the holder its requests go to and the account's
// hashtags.
struct FileDetailsCardServices {
    QPointer<FileDetailsBloc> bloc;
    LocalStore *hub = nullptr;
    std::shared_ptr<const HashtagService> hashtags;
};

// One page of the details pager: the coloured top bar with the menu button and the
// badge carrying the file's code, the menu and colour-label panels that slide out
// under it, and the file's body below. Its menu turns into requests to the holder,
// after a question where the file would move or be lost.
class FileDetailsCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTopBarHeight = 50;
    static constexpr int kPanelHeight = 48;
    static constexpr int kBodyTop = 52;
    static constexpr int kDurationMs = 200;
    static constexpr double kBadgeWidth = 160;
    static constexpr double kBadgeHeight = 42.5;

    FileDetailsCard(const FileViewModel &file, const FileDetailsState &state, int index,
                    FileDetailsCardServices services, QWidget *parent = nullptr);
    ~FileDetailsCard() override;

    // The holder re-read the file: the pin mark and the rows follow the new view.
    void setFile(const FileViewModel &file, const FileDetailsState &state);

    const FileViewModel &file() const { return m_file; }
    int index() const { return m_index; }
    bool menuOpen() const { return m_menuOpen; }
    bool labelsOpen() const { return m_labelsOpen; }
    bool pinned() const { return m_pinned; }
    const std::vector<DetailsMenuEntry> &menuEntries() const { return m_entries; }
    QColor topBarColor() const { return m_barColor; }
    QString badgeAsset() const;
    // Where the panels stand now (their top edge: 2 hidden, 50 shown).
    int menuPanelTop() const;
    int labelPanelTop() const;
    QWidget *menuButton() const;
    QWidget *codeBadge() const;
    // The colour mark carrying the check, 0 when none does.
    int checkedLabel() const;
    FileDetailsBody *body() const { return m_body; }

    // What a tap does (the entry or colour mark of that key or value).
    void toggleMenu();
    void toggleLabels();
    void runEntry(const QString &key);
    void chooseLabel(int value);

Q_SIGNALS:
    void converterHeld(bool held);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    class TopBar;
    class Badge;

    void refresh(const FileDetailsState &state);
    void buildMenuPanel();
    void buildLabelPanel();
    void place();
    void send(const QString &key, std::variant<bool, qint64> value, std::optional<qint64> date = {});
    void slide(QVariantAnimation &animation, bool shown);
    void loadBadge();
    QString fileServerId() const { return m_file.file().serverId.value_or(QString()); }

    FileViewModel m_file;
    std::optional<AccessRights> m_rights;
    QString m_userId;
    int m_index = 0;
    FileDetailsCardServices m_services;
    bool m_menuOpen = false;
    bool m_labelsOpen = false;
    bool m_pinned = false;
    std::vector<DetailsMenuEntry> m_entries;
    QColor m_barColor;
    QPixmap m_badge;
    FileDetailsBody *m_body = nullptr;
    QWidget *m_menuPanel = nullptr;
    QWidget *m_labelPanel = nullptr;
    TopBar *m_topBar = nullptr;
    Badge *m_badgeView = nullptr;
    QVariantAnimation m_menuSlide;
    QVariantAnimation m_labelSlide;
    QVariantAnimation m_barFade;
};

} // namespace dv

namespace dv {

// In multi-window mode, renames the desktop tab the context stands in at the next
// frame (title, icon name, icon kind "icon"); nothing outside a tab or with the mode off.
// The details page holding the context shows its own title again when it is shown again.
void retitleDetailsTab(QWidget *context, const QString &title, const QString &iconKey);

} // namespace dv
