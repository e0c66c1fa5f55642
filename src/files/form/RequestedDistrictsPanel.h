#pragma once

#include "widgets/form/FormCardFrame.h"
#include "widgets/form/DistrictPicker.h"

#include <QtCore/QList>

#include <vector>

class QGridLayout;
class QScrollArea;

namespace dv {

class AppButton;
class AppIconButton;
class FileFormBloc;

// The form's way: through its server session, for its account, while the form lives.
DistrictCreator districtCreator(FileFormBloc &bloc);

// The card "محلات درخواستی" of a request form: the chosen districts as removable chips in
// three rows that scroll sideways, and the button that opens the picker with them ticked.
class RequestedDistrictsPanel : public FormCardFrame {
    Q_OBJECT
public:
    static constexpr int kRows = 3;

    explicit RequestedDistrictsPanel(FileFormBloc &bloc, QWidget *parent = nullptr);

    const std::vector<District> &districts() const { return m_districts; }
    AppButton *pickButton() const { return m_pick; }
    QList<AppIconButton *> removeButtons() const { return m_removes; }
    void openPicker();
    // The picker's answers.
    void submitted(const std::vector<District> &chosen);
    void added(const District &district);
    void remove(int position);

private:
    void redraw();

    FileFormBloc &m_bloc;
    std::vector<District> m_districts;
    QScrollArea *m_scroll;
    QWidget *m_chips;
    QGridLayout *m_grid;
    QList<AppIconButton *> m_removes;
    AppButton *m_pick;
};

} // namespace dv
