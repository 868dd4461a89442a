#pragma once
// "Схемы проезда": the schemes the operator sees (vehicles/books/schemes.h)
// side by side with the checkpoints of the current scheme and its door
// mask. A new scheme belongs to the operator's enterprise; its name is at
// most 10 characters. Ticks are saved with the scheme's post, or on "Да" to
// "Сохранить изменения?" when the operator leaves the scheme or the window.
// Doors of other firms stay as stored for an operator who is not a
// superadmin. The panels' widths are kept in the settings file. Leaving the
// schemes or the checkpoints panel posts the row inserted there. A lost
// connection while closing is told as "Потеря связи с БД! Перезапустите
// программу." and the window closes.

#include <QDialog>
#include <QList>

#include "vehicles/books/schemes.h"

class ChoiceDelegate;
class DoorCheckList;
class IErrorReporter;
class IMessages;
class QLabel;
class QPushButton;
class QSplitter;
class QTableWidget;
class QToolButton;
class TDMOper;
struct TOperatorSession;

class TFSchem : public QDialog
{
    Q_OBJECT
public:
    TFSchem(db::Database& database, TDMOper& oper, const TOperatorSession& session, IMessages& messages,
            IErrorReporter& errors, QWidget* parent = nullptr);
    ~TFSchem() override;

    enum SchColumn { ColName, ColLevel, ColPlant };

    QSplitter* Splitter;
    QTableWidget* GridSch;
    QTableWidget* GridKpp;
    DoorCheckList* Doors;
    QLabel* LKpp;  // " КПП (name)"
    QLabel* LMask; // " Маска проходов (name)"
    QToolButton* SchInsert;
    QToolButton* SchDelete;
    QToolButton* SchPost;
    QToolButton* SchCancel;
    QToolButton* KppInsert;
    QToolButton* KppDelete;
    QToolButton* KppPost;
    QToolButton* KppCancel;
    QPushButton* BBExit;

    bool FSave = false;
    bool InsMod = false;

    const QList<schemes::Scheme>& schemeRows() const { return m_schemes; }
    const QList<int>& linkRows() const { return m_links; }
    int current() const;
    void setCurrent(int row);

    void insertScheme();
    bool postScheme();
    void cancelScheme();
    void deleteScheme();
    void insertLink();
    bool postLink();
    void cancelLink();
    void deleteLink();
    // Sets a checkpoint of a link row as the operator would.
    void setLinkKpp(int row, int kpp);

protected:
    void reject() override;

private:
    void reloadSchemes(int keepCode);
    void showScheme();
    // The steps before leaving a scheme; false when a pending change was refused.
    bool leaveScheme(int row);
    void saveMask(int row);
    void captions();
    void report(const std::exception& e);

    db::Database& m_db;
    TDMOper& m_oper;
    const TOperatorSession& m_session;
    IMessages& m_messages;
    IErrorReporter& m_errors;
    ChoiceDelegate* m_plants;
    ChoiceDelegate* m_kpps;
    QList<schemes::Scheme> m_schemes;
    QList<int> m_links;
    int m_schEdit = -1;
    int m_shown = -1; // the scheme row the other panels show
    int m_kppEdit = -1;
    bool m_kppInserting = false;
    bool m_filling = false;
    QWidget* m_schPanel = nullptr;
    QWidget* m_kppPanel = nullptr;
    bool m_leaving = false;
    bool m_closing = false;
    bool m_lostOnClosing = false;
};
