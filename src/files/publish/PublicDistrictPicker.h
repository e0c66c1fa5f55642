#pragma once

#include "services/files/PublicAd.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace dv {

class AppDialog;
class AppIconButton;
class AppSearchField;
class AppSpinner;
class ListDialogRow;
class PublicDistrictService;
class SessionManager;

// The dialog in which the user picks a public district of one city, filters the list by
// typing and adds a district under the typed title. The districts are read from the
// server when it opens; the choice reaches the caller only through the handlers, after
// the picker has closed.
class PublicDistrictPicker : public QWidget {
    Q_OBJECT
public:
    using Handler = std::function<void(const PublicDistrict &district)>;

    static constexpr int kBodyHeight = 500;
    static constexpr int kGrowMs = 150;

    // Opens the picker over the context's window; null without a session.
    static AppDialog *show(QWidget *context, QString cityId, std::vector<PublicDistrict> districts, Handler onAdded,
                           Handler onSelected);

    PublicDistrictPicker(SessionManager &session, QString cityId, std::vector<PublicDistrict> districts,
                         Handler onAdded, Handler onSelected, QWidget *parent = nullptr);
    ~PublicDistrictPicker() override;

    bool isBusy() const { return m_busy; }
    bool isAddMode() const { return m_addMode; }
    const std::vector<PublicDistrict> &allDistricts() const { return m_all; }
    const std::vector<PublicDistrict> &shownDistricts() const { return m_shown; }
    AppSearchField *searchField() const { return m_search; }
    AppIconButton *addButton() const { return m_add; }
    AppIconButton *cancelButton() const { return m_cancel; }
    QList<ListDialogRow *> rows() const;

    void filter(const QString &text);
    void choose(int shownIndex);
    void pressAdd();
    void pressCancel();

private:
    QCoro::Task<> firstLoad();
    QCoro::Task<> add();
    void render();
    void close();

    QString m_cityId;
    std::vector<PublicDistrict> m_all;
    std::vector<PublicDistrict> m_shown;
    bool m_addMode = false;
    bool m_busy = false;
    bool m_loadStarted = false;
    Handler m_onAdded;
    Handler m_onSelected;
    std::unique_ptr<PublicDistrictService> m_service;
    QVariantAnimation m_grow;

    AppSearchField *m_search = nullptr;
    AppIconButton *m_cancel = nullptr;
    QWidget *m_gap = nullptr;
    AppIconButton *m_add = nullptr;
    AppSpinner *m_spinner = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

} // namespace dv
