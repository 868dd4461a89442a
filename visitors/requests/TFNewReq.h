#pragma once
// "Заявка": the modal editor of one visitor pass request. The caller fills it
// with one of requests::fill's fillings (setForm), shows the endorse buttons
// when the operator may endorse, and reads CodVis and FChange afterwards.
// Saving, endorsing and the search of earlier requests run in requests.h;
// the window gathers the input and shows what they answer.

#include "visitors/requests/requests.h"
#include "visitors/visitorframe.h"

class IniFile;
class DateField;
class QCheckBox;
class QTableView;
class RequestPeopleModel;
class TimeField;

class TFNewReq : public VisitorFormFrame
{
    Q_OBJECT
public:
    struct Services {
        db::Database& database;
        const TOperatorSession& session;
        const IClock& clock;
        IMessages& messages;
        IErrorReporter& errors;
        IniFile* ini;                           // [Заявки] "Поиск"; none: not kept
        const QTreeWidget* tree;                // the main window's tree for the department picker
        photo::AcquisitionWindows devices = {}; // the photo chooser's devices
    };
    TFNewReq(const Services& services, const requests::Defaults& defaults, const requests::Lookups& lookups,
             QWidget* parent = nullptr);
    ~TFNewReq() override;

    // The filling shown; form() reads the inputs back.
    void setForm(const requests::Form& form);
    requests::Form form() const;
    // BBVis and BBNoVis, with the caption of an endorsed or declined request.
    void showEndorse(bool show);

    int CodVis() const { return m_form.CodVis; }
    bool FEdit() const { return m_form.FEdit; }
    bool FPhoto() const { return m_form.FPhoto; }
    bool FChange = false;

    // The black-list hit window (TFFInBlack by default).
    blacklist::HitWindow blackList;

    QLabel* ImageF;
    DateField* DE1;
    DateField* DE2;
    TimeField* ET1;
    TimeField* ET2;
    QLineEdit* EComm;
    QComboBox* ComboWT;
    QCheckBox* ChMulti;
    QCheckBox* ChClose;
    QCheckBox* ChFind;
    QTableView* DBGrid1;
    QPushButton* BBFill;
    QPushButton* BBClear;
    QPushButton* BBVis;
    QPushButton* BBNoVis;
    QAction* NFill;  // F7
    QAction* NClear; // F12
    QAction* NVis;   // F5, shown with showEndorse
    QAction* NNoVis; // F6, shown with showEndorse

    void BBSaveClick() override;
    void BBVisClick();
    void BBNoVisClick();
    void BBFillClick();
    void BBClearClick();
    void ComboTpChange() override;
    void ComboDepChange() override;
    void ComboAlOrgChange() override;
    // The automatic search by the four inputs.
    void searchChange();
    int foundCount() const;

protected:
    void done(int result) override;

private:
    void decide(requests::Decision decision);
    void photoChosen(const QByteArray& jpeg) override;
    // "Разрешить" and "Отклонить" shown while endorsing.
    void updateCommands();
    void showPhoto();
    void fillEmployees(const QVariant& applier);
    void DE1Exit();
    void DE2Exit();

    Services m_s;
    requests::Defaults m_defaults;
    requests::Form m_form;  // the photo and the keys the inputs do not show
    requests::Form m_saved; // as last loaded or written: unsaved edits differ
    QList<TDMBuro::RequestPerson> m_people;
    RequestPeopleModel* m_found;
    bool m_endorse = false;
};
