#pragma once
// The dialogs the employee card editor's card operations ask through, held
// once by the window: "Выдача карты" and "Ввод даты" (the issue's and the
// replacement's questions), the pass number, the card history and the pass
// printing. Each
// modal run is a hook the tests replace.

#include "cards/printrequest.h"
#include "core/cardchange/carddesk.h"
#include "employees/cardeditor/cardissue.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class QWidget;
class TFNewNumP;
class TFPrintCard;
class TFViewHist;

class UserCardDialogs : public cardissue::IssueQuestions
{
public:
    // owner: the window the dialogs open over.
    UserCardDialogs(QWidget* owner, CardDesk desk);

    std::function<std::optional<cardissue::GetCardAnswer>(const cardissue::GetCardRequest&)> execGetCard;
    std::function<QDate(const QString& label, const QDate& offered)> execEnterDat;
    std::function<int(TFNewNumP&)> execNewNum;
    std::function<void(TFViewHist&)> execViewHist;
    std::function<void(TFPrintCard&)> execPrintCard;
    // Opens the pass printing with a request and execPrintCard; the window
    // sets it.
    std::function<void(const cards::PrintCardRequest&)> openPrintCard;

    std::optional<cardissue::GetCardAnswer> getCard(const cardissue::GetCardRequest& request) override;
    QDate enterDate(const QString& label, const QDate& offered) override;
    // TFNewNumP for person uid of card type tp: the accepted number or none.
    std::optional<QString> newNumber(int uid, int tp, const QString& current);
    // TFViewHist of person uid.
    void history(int uid);
    // "Печать пропуска" for the request.
    void printCard(const cards::PrintCardRequest& request);

private:
    QWidget* m_owner;
    CardDesk m_desk;
};
