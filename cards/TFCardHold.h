#pragma once
// "Устройства возврата гостевых карт посетителями": the card collectors
// (employees/cardhold.h) in a grid with a navigator; the row being edited
// takes its sub-object and event from the two look-up boxes.

#include "cards/cardhold.h"

#include <QDialog>

#include <functional>
#include <optional>

class IErrorReporter;
class IMessages;
class QComboBox;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace db
{
class Database;
}

class TFCardHold : public QDialog
{
    Q_OBJECT
public:
    TFCardHold(db::Database& database, IMessages& messages, IErrorReporter& reporter,
               QWidget* parent = nullptr);

    QTableWidget* Grid;
    QComboBox* ComboDoor;  // the sub-object of the row being edited
    QComboBox* ComboEvent; // its event
    QToolButton* SBFirst;
    QToolButton* SBPrior;
    QToolButton* SBNext;
    QToolButton* SBLast;
    QToolButton* SBInsert;
    QToolButton* SBDelete;
    QToolButton* SBEdit;
    QToolButton* SBPost;
    QToolButton* SBCancel;
    QPushButton* BBExit;

    void insertRow();
    void editRow();
    // Saves the row being edited; false when refused (the row stays in
    // editing).
    bool postRow();
    void cancelRow();
    void deleteRow();
    bool editing() const { return m_state != State::Browse; }
    // The collectors as shown (the row being edited as edited).
    QList<cardhold::Collector> shown() const { return m_rows; }

    // "Выход", Esc and closing post the row under edit first.
    void reject() override;

private:
    enum class State { Browse, Insert, Edit };
    void reload(std::optional<int> current = std::nullopt);
    void showRow(int row);
    void setState(State state);
    // The record commands: the moves, insert, delete and edit while
    // browsing; post and cancel while a row is edited.
    void updateCommands();
    void editedChanged();
    QString doorText(int snsn) const;
    QString eventText(int evN) const;
    // Runs one database action; a failure is reported.
    bool guarded(const std::function<bool()>& action);

    db::Database& m_database;
    IMessages& m_messages;
    IErrorReporter& m_reporter;
    QList<cardhold::Entry> m_doors;
    QList<cardhold::Entry> m_events;
    QList<cardhold::Collector> m_rows;
    State m_state = State::Browse;
    std::optional<int> m_oldSnsn;
};
