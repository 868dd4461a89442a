#pragma once
// "Карточка постоянного посетителя": the modal card of one regular visitor.
// The caller fills it (setForm: a new card or regulars::fill's row), shows
// it and reads the modal result (OK after a save) and CodVis. The save runs
// in regulars.h; the card gathers the input, fits the photo and shows what
// the save answers.

#include "visitors/regulars/regulars.h"
#include "visitors/visitorframe.h"

class QFrame;

class TFGuestCard : public VisitorFormFrame
{
    Q_OBJECT
public:
    struct Services {
        db::Database& database;
        const TOperatorSession& session;
        IMessages& messages;
        IErrorReporter& errors;
        const QTreeWidget* tree;                // the main window's tree for the department picker
        photo::AcquisitionWindows devices = {}; // the photo chooser's devices
    };
    TFGuestCard(const Services& services, const regulars::Lookups& lookups, QWidget* parent = nullptr);
    ~TFGuestCard() override;

    // The card shown; form() reads the inputs back.
    void setForm(const regulars::Form& form);
    regulars::Form form() const;

    int CodVis() const { return m_form.CodVis; }
    bool FEdit() const { return m_form.FEdit; }
    bool FPhoto() const { return m_form.FPhoto; }

    QFrame* Panel1;
    QLabel* ImageF;
    QComboBox* ComboWT;
    QLineEdit* REComm;

    void BBSaveClick() override;
    void ComboTpChange() override;
    void ComboDepChange() override;
    void ComboAlOrgChange() override;

private:
    void photoChosen(const QByteArray& jpeg) override;
    void showPhoto();
    void fillEmployees(const QVariant& applier);

    Services m_s;
    regulars::Form m_form; // the photo and the keys the inputs do not show
    QList<regulars::Employee> m_staff;
};
