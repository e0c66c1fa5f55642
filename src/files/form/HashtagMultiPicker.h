#pragma once

#include "common/dialogs/AppDialog.h"
#include "store/entities/Hashtag.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace dv {

class AppButton;
class AppIconButton;
class AppSpinner;
class LabeledCheckbox;
class TapArea;

// The hashtag choice of the file form: a searchable check list of the agency's
// hashtags, from which a manager can also create one. Nothing reaches the form before
// "ثبت" or a successful create.
struct HashtagMultiPicker {
    using Create = std::function<QCoro::Task<std::optional<Hashtag>>(QString title)>;

    bool canAdd = false;
    std::vector<Hashtag> all;
    std::vector<Hashtag> shown;
    std::vector<Hashtag> selected;
    bool addMode = false;
    bool busy = false;
    // The search field's text, which in add mode is the new hashtag's title.
    QString text;
    std::function<void(const std::vector<Hashtag> &selected)> onSubmit;
    std::function<void(const Hashtag &added)> onAdded;
    // Creates the hashtag on the server and stores it.
    Create create;

    // shown becomes the hashtags whose title contains the text, with its digits made
    // ASCII, ignoring case; hashtags without a title never pass.
    void filter(const QString &text);
    void toggleSelection(const Hashtag &hashtag, bool ticked);
    // By local id.
    bool isSelected(const Hashtag &hashtag) const;

    static AppDialog *show(const std::shared_ptr<HashtagMultiPicker> &picker, QWidget *context);
};

// Sends the typed title to the server; a stored answer closes the dialog, when it is
// still open, and goes to onAdded. Without one the picker leaves busy and add mode.
QCoro::Task<> addHashtag(std::shared_ptr<HashtagMultiPicker> picker, QPointer<ModalRoute> dialog,
                         std::function<void()> redraw);

// A red cancel square that grows in from no width (150 ms) with the gap after it.
class PickerCancelButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 40;
    static constexpr int kGap = 10;
    static constexpr int kGrowMs = 150;
    PickerCancelButton(bool shown, QWidget *parent = nullptr);
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    TapArea *button() const { return m_button; }
    // The button's width now, from 0 to 40.
    double buttonWidth() const { return m_fraction * kSide; }

private:
    void apply();
    TapArea *m_button;
    bool m_shown;
    double m_fraction;
    QVariantAnimation m_grow;
};

// The picker's content.
class HashtagPickerBody : public RefreshableBody {
    Q_OBJECT
public:
    static constexpr int kHeight = 500;

    HashtagPickerBody(std::shared_ptr<HashtagMultiPicker> picker, QWidget *parent = nullptr);

    class AppSearchField *searchField() const { return m_search; }
    // None without the right to add.
    PickerCancelButton *cancelButton() const { return m_cancel; }
    AppIconButton *addButton() const { return m_add; }
    QList<LabeledCheckbox *> rows() const;
    AppButton *submitButton() const { return m_submit; }
    AppSpinner *spinner() const { return m_spinner; }

    void refresh() override;

private:
    void submit();

    std::shared_ptr<HashtagMultiPicker> m_picker;
    class AppSearchField *m_search;
    PickerCancelButton *m_cancel = nullptr;
    AppIconButton *m_add = nullptr;
    QScrollArea *m_scroll;
    QWidget *m_rows;
    AppSpinner *m_spinner;
    AppButton *m_submit;
};

} // namespace dv
