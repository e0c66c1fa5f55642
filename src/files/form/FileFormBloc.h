#pragma once

#include "common/routing/PendingRouteResult.h"
#include "common/state/Bloc.h"
#include "files/form/FileFormCards.h"
#include "files/form/FileFormState.h"
#include "services/files/FileService.h"

#include <QtCore/QMetaType>

#include <functional>
#include <memory>

namespace dv {

class ApiSession;
class LocalStore;

// What the file form is made with.
struct FileFormServices {
    LocalStore &hub;
    ApiSession &api;
    // The signed-in account's tokens at each call; by default those stored on its user.
    FileService::TokenSource tokens;
    // Milliseconds since the epoch: the date of a new file.
    std::function<qint64()> nowMillis;
    // The form's short messages (the draft limit, a missing name or mobile).
    std::function<void(const QString &)> showMessage;
    // The text a new file is posted to the channel with.
    std::function<QString(const FileViewModel &, const AccessRights &)> shareText;
};

// The text a new file goes to the channel with until the share texts are built: its
// trade and property type, its code and its hashtags.
QString fileChannelText(const FileViewModel &file, const AccessRights &owner);

// The state holder of the file form (route `file`): a new or an edited offer or request,
// built from the stored form structure of the chosen trade and property type. The page and
// the form's cards send it events; it writes into the one File it holds and, on saving,
// stores a draft here or registers the file on the server.
class FileFormBloc : public Bloc<FileFormState>, public FileFormSink, public FileFormView {
    Q_OBJECT
public:
    static constexpr qint64 kDraftLimit = 10;
    static constexpr double kMapZoom = 14;
    static constexpr QStringView kDraftLimitText = u"امکان ثبت بیش از 10 پیش نویس وجود ندارد!";
    static constexpr QStringView kNameMissingText = u"لطفا ابتدا نام را وارد نمایید.";
    static constexpr QStringView kPriceTooLargeText =
        u"قیمت محاسبه‌شده بیش از اندازه بزرگ است؛ متراژ و قیمت را بررسی کنید.";
    static constexpr QStringView kMobileMissingText = u"لطفا ابتدا تلفن همراه را وارد نمایید.";

    explicit FileFormBloc(FileFormServices services, QObject *parent = nullptr);
    ~FileFormBloc() override;

    using Bloc<FileFormState>::add;
    // FileFormSink: the cards' events.
    void add(FileFormCardEvent event) override;

    // FileFormView: what the cards read.
    const std::vector<Hashtag> &selectedHashtags() const override { return *state().selectedHashtags; }
    std::vector<Hashtag> &allHashtags() override { return *state().hashtags; }
    const std::optional<AccessRights> &access() const override { return state().access; }
    FileViewModel *file() override { return state().file.get(); }
    std::vector<MediaItemRef> &media() override { return *state().media; }
    bool isBusy() const override { return state().busy; }

    FileService &fileService() { return m_files; }
    LocalStore &hub() const { return m_services.hub; }
    ApiSession &api() const { return m_services.api; }
    const FileService::TokenSource &tokens() const { return m_tokens; }

private:
    QCoro::Task<> onLoad(LoadFileForm event);
    QCoro::Task<> onTradeSelected(FileFormTradeSelected event);
    QCoro::Task<> onPropertySelected(FileFormPropertySelected event);
    QCoro::Task<> onToggleChanged(FileFormToggleChanged event);
    QCoro::Task<> onInputChanged(FileFormInputChanged event);
    QCoro::Task<> onContactPicked(ContactPicked event);
    QCoro::Task<> onGenderChanged(GenderChanged event);
    QCoro::Task<> onCitySelected(CitySelected event);
    QCoro::Task<> onDistrictsAdded(FileFormDistrictsAdded event);
    QCoro::Task<> onDistrictRemoved(FileFormDistrictRemoved event);
    QCoro::Task<> onHashtagsChosen(FileFormHashtagsChosen event);
    QCoro::Task<> onHashtagRemoved(FileFormHashtagRemoved event);
    QCoro::Task<> onLabelChosen(FileFormLabelChosen event);
    QCoro::Task<> onCoverChosen(FileFormCoverChosen event);
    QCoro::Task<> onAgentAssigned(FileFormAgentAssigned event);
    QCoro::Task<> onRegisterDateChanged(FileFormRegisterDateChanged event);
    QCoro::Task<> onVisitHoursChanged(FileFormVisitHoursChanged event);
    QCoro::Task<> onLocationChosen(FileFormLocationChosen event);
    QCoro::Task<> onOptionsChanged(FileFormOptionsChanged event);
    QCoro::Task<> onMediaAdded(FileFormMediaAdded event);
    QCoro::Task<> onBusyChanged(FileFormBusyChanged event);
    QCoro::Task<> onRefresh(FileFormRefresh event);
    QCoro::Task<> onSaveDraft(SaveFileDraft event);
    QCoro::Task<> onSubmit(SubmitFileForm event);
    QCoro::Task<> onResultSeen(FileFormResultSeen event);

    // The current state with another status, published again.
    void publishWith(FileStatus status);
    std::vector<FormCard> cardsFor(qint64 tradeType, qint64 propertyType) const;
    // Whether the contact has files the user may be shown: more than `moreThan` files,
    // and only for users with the sensitive-information right.
    std::pair<bool, qint64> customerFiles(const Contact &contact, bool ignoreDeleted, quint64 moreThan) const;
    // The sale price arithmetic after a price or area input changed; true when it wrote.
    bool recomputePrices(const FormInput &input);
    // Writes the state's lists, type and description into the file before it is saved.
    void fillFile();
    // A new empty form of the same kind after a save.
    void reset(qint64 savedId, qint64 savedCode, bool afterRegistration);
    std::shared_ptr<FileViewModel> newFile(bool prepared) const;

    FileFormServices m_services;
    FileService::TokenSource m_tokens;
    FileService m_files;
    // A draft save or a registration is running: a second one is not started.
    bool m_saving = false;
    // What the opener waits for (an edited file's new view), taken from the route result
    // slot when the form is made, so that no later page hears it.
    std::optional<PendingRouteResult> m_opener;
};

} // namespace dv

Q_DECLARE_METATYPE(dv::FileViewModel)
