#pragma once
// "Проверка по "чёрному списку"": the hits of a black-list check with the
// choice to go on ("Продолжить операцию", OK) or to abandon the operation
// ("Отменить операцию", also Esc).

#include "visitors/blacklist/blacklist.h"
#include "visitors/foundframe.h"

class TFFInBlack : public FoundFrame
{
    Q_OBJECT
public:
    explicit TFFInBlack(const QList<TDMBuro::BlackListHit>& hits, QWidget* parent = nullptr);

    // The check's window: TFFInBlack shown modally over parent, with the
    // caller's caption when one is given; true when the operator goes on.
    static blacklist::HitWindow asking(QWidget* parent, const QString& caption = {});
};
