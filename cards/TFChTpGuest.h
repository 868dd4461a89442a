#pragma once
// The guest type and the owner enterprise of a card made a guest card.

#include "cards/freecards.h"

#include <QDialog>

class IMessages;
class QComboBox;
struct ScopedStatement;
struct TOperatorSession;
namespace db
{
class Database;
}

class TFChTpGuest : public QDialog
{
    Q_OBJECT
public:
    // plants: the enterprises the operator may choose (TDMOper.QMyPlant).
    TFChTpGuest(db::Database& database, const TOperatorSession& session, const ScopedStatement& plants,
                IMessages& messages, QWidget* parent = nullptr);

    QComboBox* CBType;
    QComboBox* CBPlant;
    // Valid after "Далее".
    int TP = 0;
    QString NTip;
    int Frm = 0;
    freecards::GuestChoice choice() const { return {TP, NTip, Frm}; }

    void BBNextClick();

private:
    IMessages& m_messages;
};
