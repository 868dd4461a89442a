#pragma once
// The card operations of the employee card editor on its buttons:
// "Заменить карту" (F3), "Аннулировать" (Shift+Del), "Утеря карты",
// "Заблокировать"/"Разблокировать", "Изменить" of the pass number,
// "История" and "Пропуск" (F5). The rights enable them (Z replacement, V or
// Z annulment and loss); the status enables the blocking button. Each click
// gathers what the window shows, runs the operation (employees/cardops.h,
// employees/cardreplace.h) and then shows the stored state of the card.

#include "employees/cardeditor/cardissue.h"
#include "employees/cardeditor/cardops.h"
#include "employees/cardeditor/cardreplace.h"

#include <QObject>

#include <functional>
#include <optional>

class TFNewNumP;
class TFUserCard;
class TFViewHist;

class UserCardOps : public QObject, private cardissue::IssueQuestions
{
    Q_OBJECT
public:
    // Becomes a child of the window and connects its buttons.
    explicit UserCardOps(TFUserCard& card);
    static UserCardOps* of(TFUserCard& card);

    // The modal runs; tests replace them.
    std::function<void(TFViewHist&)> execViewHist;
    std::function<int(TFNewNumP&)> execNewNum;
    std::function<std::optional<cardissue::GetCardAnswer>(const cardissue::GetCardRequest&)> execGetCard;
    std::function<QDate(const QString&, const QDate&)> execEnterDat;

    void BBChangeClick();
    void BBAnnulClick();
    void BBBreakClick();
    void BBBlockClick();
    void BNewNumClick();
    void BBHistClick();
    void BBPrintClick();

    // What the window shows, for the operations.
    cardops::ShownCard shown() const;
    cardreplace::ReplacePerson replacePerson() const;
    cards::ReaderInput reader() const;
    // The request the pass printing gets (the button stays disabled until
    // the printing is there).
    cards::PrintCardRequest printRequest() const;

    // The card part as stored: card, status, dates, level, count, number,
    // validity and doors read again.
    void reloadCard();

private:
    std::optional<cardissue::GetCardAnswer> getCard(const cardissue::GetCardRequest& request) override;
    QDate enterDate(const QString& label, const QDate& offered) override;

    CardDesk env();
    // After an operation that committed: what it says the editor shows.
    void showAfter(const cardops::Result& r);
    void followStatus();
    void followPerson();
    bool eventFilter(QObject* watched, QEvent* event) override;

    TFUserCard& m_card;
};

// Connects the card operations to a new editor window.
void wireCardOps(TFUserCard& card);
