#pragma once
// "Проверка по "чёрному списку"": the hits of a black-list check with the
// choice to go on ("Продолжить операцию", OK) or to abandon the operation
// ("Отменить операцию", also Esc).

#include "visitors/blacklist/blacklist.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;
class QToolButton;

class TFFInBlack : public QDialog
{
    Q_OBJECT
public:
    explicit TFFInBlack(const QList<TDMBuro::BlackListHit>& hits, QWidget* parent = nullptr);

    // The check's window: TFFInBlack shown modally over parent, with the
    // caller's caption when one is given; true when the operator goes on.
    static blacklist::HitWindow asking(QWidget* parent, const QString& caption = {});

    QLabel* Label1;
    QTableView* DBGridEh1;
    QToolButton* NavFirst;
    QToolButton* NavPrior;
    QToolButton* NavNext;
    QToolButton* NavLast;
    QPushButton* BBOk;
    QPushButton* BBCancel;

private:
    void moveTo(int row);
};
