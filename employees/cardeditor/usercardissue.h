#pragma once
// "Выдать карту" of the employee card editor and its reader group: the
// reader set up for an operator who may annul, the button and its menu item
// for one with the letter V, the issue run on the editor's fields, and the
// card shown afterwards (the stored state when the issue failed).

#include "employees/cardeditor/cardissue.h"

#include <QObject>

#include <functional>
#include <memory>

class CardReader;
class CardReaderPanel;
class IniFile;
class TFUserCard;

// The person as the editor's fields show them, split by staff and outside
// employee; no door list.
cardissue::IssuePerson editorPerson(const TFUserCard& card);

class UserCardIssue : public QObject
{
    Q_OBJECT
public:
    // reader: the workstation's reader; none: a reader that never opens.
    UserCardIssue(TFUserCard& card, CardReader* reader);
    ~UserCardIssue() override;

    // BBGetClick: the issue on the editor's fields.
    void BBGetClick();
    // The window closes: "Manual" written, the reader closed.
    void close();

    CardReaderPanel* panel() const { return m_panel; }

    // The person and the reader group as the issue reads them.
    cardissue::IssuePerson person() const;

    // The modal runs of "Выдача карты" and "Ввод даты"; tests replace them.
    std::function<std::optional<cardissue::GetCardAnswer>(const cardissue::GetCardRequest&)> execGetCard;
    std::function<QDate(const QString& label, const QDate& offered)> execEnterDat;

private:
    void showIssued(const cardissue::IssueResult& res);

    TFUserCard& m_card;
    std::unique_ptr<CardReader> m_noReader;
    std::unique_ptr<IniFile> m_ownIni;
    CardReaderPanel* m_panel = nullptr;
};
