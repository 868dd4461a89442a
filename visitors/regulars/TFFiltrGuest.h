#pragma once
// "Фильтр" of the register of regular visitors: by the enterprise of the
// employee visited and by the visitor's organisation. "Установить - F9"
// gives the choice (result()); a ticked box without its value is refused
// with a warning and the dialog stays. Choosing in a list ticks its box.

#include "visitors/regulars/regulars.h"

#include <QDialog>

class IMessages;
class QCheckBox;
class QComboBox;
class QPushButton;

class TFFiltrGuest : public QDialog
{
    Q_OBJECT
public:
    // plants: TDMOper.QMyPlant; orgs: TDMBuro.QOrg.
    TFFiltrGuest(const QList<regulars::Choice>& plants, const QStringList& orgs, IMessages& messages,
                 QWidget* parent = nullptr);

    QCheckBox* ChPlant;
    QComboBox* ComboPlant;
    QCheckBox* ChOrg;
    QComboBox* ComboOrg;
    QPushButton* BBSet;
    QPushButton* BBCancel;

    // The choice as the inputs show it.
    regulars::Filter choice() const;
    // The choice made; none set until "Установить".
    regulars::Filter result() const { return m_result; }

    void BBSetClick();

private:
    IMessages& m_messages;
    regulars::Filter m_result;
};
