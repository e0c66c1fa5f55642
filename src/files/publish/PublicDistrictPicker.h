#pragma once

#include "services/files/PublicAd.h"
#include "widgets/form/AddablePickerView.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <vector>

namespace dv {

class AppDialog;
class ListDialogRow;
class PublicDistrictService;
class SessionManager;

// The dialog in which the user picks a public district of one city, filters the list by
// typing and adds a district under the typed title. The districts are read from the
// server when it opens; the choice reaches the caller only through the handlers, after
// the picker has closed.
class PublicDistrictPicker : public AddablePickerView {
    Q_OBJECT
public:
    using Handler = std::function<void(const PublicDistrict &district)>;

    static constexpr int kBodyHeight = kHeight;

    // Opens the picker over the context's window; null without a session.
    static AppDialog *show(QWidget *context, QString cityId, std::vector<PublicDistrict> districts, Handler onAdded,
                           Handler onSelected);

    PublicDistrictPicker(SessionManager &session, QString cityId, std::vector<PublicDistrict> districts,
                         Handler onAdded, Handler onSelected, QWidget *parent = nullptr);
    ~PublicDistrictPicker() override;

    bool isBusy() const { return AddablePickerView::isBusy(); }
    const std::vector<PublicDistrict> &allDistricts() const { return m_all; }
    const std::vector<PublicDistrict> &shownDistricts() const { return m_shown; }
    QList<ListDialogRow *> rows() const;

    void filter(const QString &text);
    void choose(int shownIndex);

private:
    QCoro::Task<> firstLoad();
    QCoro::Task<> addTypedName() override;
    void render() override;

    QString m_cityId;
    std::vector<PublicDistrict> m_all;
    std::vector<PublicDistrict> m_shown;
    bool m_loadStarted = false;
    Handler m_onAdded;
    Handler m_onSelected;
    std::unique_ptr<PublicDistrictService> m_service;
};

} // namespace dv
