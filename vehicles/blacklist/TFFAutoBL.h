#pragma once
// "Проверка по "чёрному списку" автомобилей": the black-list entries of the
// plate about to pass. "Продолжить операцию" asks once more and closes with
// OK on Yes; "Отменить операцию", Esc and the close box cancel.

#include "vehicles/blacklist/autoblack.h"

#include <QDialog>

#include <functional>

class IMessages;
class QPushButton;
class QTableWidget;

namespace db
{
class Database;
}

class TFFAutoBL : public QDialog
{
    Q_OBJECT
public:
    TFFAutoBL(const QList<autoblack::Entry>& hits, IMessages& messages, QWidget* parent = nullptr);

    QTableWidget* Grid;
    QPushButton* BBGo;     // "Продолжить операцию"
    QPushButton* BBCancel; // "Отменить операцию"

    void BBGoClick();

private:
    IMessages& m_messages;
};

// The hit check of a plate before a vehicle passes: no entry with exactly
// this plate, or the operator went on in TFFAutoBL: true; otherwise false,
// and the caller writes nothing. execHits runs the dialog (tests replace it).
bool checkAutoBlack(db::Database& database, IMessages& messages, const QString& plate,
                    const std::function<int(TFFAutoBL&)>& execHits, QWidget* parent = nullptr);
