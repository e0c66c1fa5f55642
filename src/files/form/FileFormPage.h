#pragma once

#include "files/form/FileFormBloc.h"
#include "common/dialogs/Sheets.h"
#include "shell/RouteNavigator.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace dv {

class AppButton;
class AppText;
class AppTextField;
class FileHashtagsCard;
class FileLabelRow;
class FileMediaSection;
class FormCardSection;
class HashtagService;
class LabeledCheckbox;
class MessageSheetRoute;
class PageFrame;
class RequestedDistrictsPanel;
class SessionManager;
class UploadService;
struct RouteRequest;

// What the form page is made with besides the form's own services.
struct FileFormPageServices {
    FileFormServices form;
    UploadService *uploads = nullptr;
    // The realtime socket is connected: media may be picked.
    std::function<bool()> isRealtimeOnline;
    // The platform's picker of several files, answering with their paths (without a
    // nested event loop); by default a file dialog opened with open().
    std::function<void(QWidget *context, std::function<void(const QStringList &paths)> chosen)> pickFiles;

    static FileFormPageServices of(SessionManager &session);
};

// One row of the form after the cards: a title and a button showing the value.
class FileFormSectionRow : public QWidget {
    Q_OBJECT
public:
    FileFormSectionRow(const QString &title, const QString &value, QWidget *parent = nullptr);
    QString title() const;
    QString value() const;
    AppButton *button() const { return m_button; }

private:
    AppText *m_title;
    AppButton *m_button;
};

// Every line feed typed into the description becomes a carriage return and a line feed,
// and an empty line between two of them gets a space, as the server's other clients
// write it.
QString normalizeDescriptionLines(const QString &text);

// The page of route `file`: a new or an edited offer or request. The form's cards for
// the chosen trade and property type, then (once both are chosen) the page's sections
// and the bar with the draft and register buttons. A save shows its result in a sheet;
// leaving a form being filled asks first.
class FileFormPage : public QWidget, public PageWillPop {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 700;
    static constexpr int kBarHeight = 55;

    FileFormPage(FileFormPageServices services, const QString &query, QWidget *parent = nullptr);
    ~FileFormPage() override;

    FileFormBloc &bloc() const { return *m_bloc; }
    // (width - 700) / 2 above 700, else 0.
    static int sideGap(int width);
    int gap() const { return m_gap; }

    // What is shown now (tests and pictures).
    QList<FormCardSection *> cardSections() const;
    bool showsSections() const;
    bool showsBottomBar() const;
    AppButton *draftButton() const { return m_draft; }
    AppButton *registerButton() const { return m_register; }
    QWidget *bottomBar() const { return m_bar; }
    QList<FileFormSectionRow *> sectionRows() const;
    FileFormSectionRow *dateRow() const { return m_dateRow; }
    FileFormSectionRow *visitRow() const { return m_visitRow; }
    FileFormSectionRow *agentRow() const { return m_agentRow; }
    QList<LabeledCheckbox *> optionBoxes() const;
    AppButton *mediaButton() const { return m_mediaButton; }
    AppButton *mapButton() const { return m_mapButton; }
    AppTextField *descriptionField() const { return m_description; }
    FileHashtagsCard *hashtagsCard() const { return m_hashtags; }
    RequestedDistrictsPanel *districtsPanel() const { return m_districts; }
    QWidget *mapPreview() const { return m_mapPreview; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *listContent() const { return m_content; }
    MessageSheetRoute *resultSheet() const { return m_resultSheet; }
    // The sheet's texts.
    static QString savedText(FilePageType type, std::optional<qint64> code);
    // Whether a back action leaves at once (nothing chosen yet).
    bool leavesAtOnce() const;

    QCoro::Task<bool> willPop() override;
    // The back button and the system back: leave, or ask first.
    void backRequested();
    MessageSheetRoute *confirmLeaveFileForm();

    // The sections' actions (tests call them as a tap would).
    void pickFileFormMedia();
    QCoro::Task<> chooseFileAgent();
    QCoro::Task<> chooseFileLocation();
    void chooseDate();
    void chooseVisitHours();
    MessageSheetRoute *showFileSavedSheet();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Layout;
    void render(const FileFormState &state);
    void rebuild(const FileFormState &state);
    void refresh(const FileFormState &state);
    void addSections(const FileFormState &state, QVBoxLayout *column);
    QWidget *descriptionCard(const FileFormState &state);
    QWidget *optionsCard(const FileFormState &state);
    QWidget *mapPreviewCard(const FileFormState &state);
    void fillOptions(const FileFormState &state);
    void optionChanged(int option, bool value);
    void fillBar(const FileFormState &state);
    void makeBarButtons(bool draft);
    void placeColumn();
    void leave();
    std::pair<double, double> startPoint() const;

    FileFormPageServices m_services;
    FileFormBloc *m_bloc;
    std::unique_ptr<HashtagService> m_hashtagService;
    PageFrame *m_frame = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_bar = nullptr;
    AppButton *m_draft = nullptr;
    AppButton *m_register = nullptr;
    FileFormSectionRow *m_dateRow = nullptr;
    FileFormSectionRow *m_visitRow = nullptr;
    FileFormSectionRow *m_agentRow = nullptr;
    AppButton *m_mediaButton = nullptr;
    AppButton *m_mapButton = nullptr;
    AppTextField *m_description = nullptr;
    FileHashtagsCard *m_hashtags = nullptr;
    RequestedDistrictsPanel *m_districts = nullptr;
    FileLabelRow *m_label = nullptr;
    FileMediaSection *m_media = nullptr;
    QWidget *m_mapPreview = nullptr;
    QWidget *m_options = nullptr;
    QList<QPair<int, LabeledCheckbox *>> m_optionBoxes;
    QPointer<MessageSheetRoute> m_resultSheet;
    QPointer<MessageSheetRoute> m_leaveSheet;
    std::unique_ptr<Layout> m_built;
    int m_gap = 0;
    bool m_sheetShown = false;
    bool m_leaving = false;
};

QWidget *buildFileFormPage(const RouteRequest &request, QWidget *parent);

} // namespace dv
