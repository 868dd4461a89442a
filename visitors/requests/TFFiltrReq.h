#pragma once
// "Фильтр" of the request list: one of five choices, each with its list.
// "Установить - F9" gives the choice as a kind and a value (result()); a
// choice without its value is refused with a warning and the dialog stays.

#include "visitors/requests/requests.h"

#include <QDialog>

#include <functional>

class IMessages;
class QButtonGroup;
class QComboBox;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class TFFindDep;

class TFFiltrReq : public QDialog
{
    Q_OBJECT
public:
    TFFiltrReq(const requests::FilterLists& lists, IMessages& messages, const QTreeWidget* tree,
               QWidget* parent = nullptr);

    QRadioButton* RBOrg;
    QRadioButton* RBOper;
    QRadioButton* RBWhom;
    QRadioButton* RBDepZ;
    QRadioButton* RBOrgZ;
    QComboBox* ComboOrg;
    QComboBox* ComboOper;
    QComboBox* ComboWhom;
    QComboBox* ComboDepZ;
    QToolButton* SBFindDep;
    QComboBox* ComboOrgZ;
    QPushButton* BBSet;
    QPushButton* BBClear;
    QPushButton* BBCancel;

    std::function<int(TFFindDep&)> execFindDep;

    // The choice made; kind None until "Установить".
    requests::Filter result() const { return m_result; }

    void BBSetClick();
    void BBClearClick();
    void SBFindDepClick();

private:
    void radioChecked(QRadioButton* radio);
    void listChosen(QComboBox* combo);

    IMessages& m_messages;
    const QTreeWidget* m_tree;
    QButtonGroup* m_group;
    requests::Filter m_result;
    bool m_quiet = false;
};
