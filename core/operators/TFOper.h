#pragma once
// The operators list "Операторы": every TabOper row with its enterprise's
// name and superadmin flag; add, edit and delete through the operator
// editor; a click on a column title sorts by that column.

#include "core/operators/login.h"

#include <QDialog>
#include <QHash>
#include <QStringList>

#include <functional>

class IMessages;
class QStandardItemModel;
class QTableView;
class QToolButton;
class TFAttrOper;
class TMainDM;

class TFOper : public QDialog
{
    Q_OBJECT
public:
    TFOper(TMainDM& dm, IMessages& messages, QWidget* parent = nullptr);

    QTableView* DBGridEh1;
    QToolButton* SBInsert;
    QToolButton* SBEdit;
    QToolButton* SBDelete;
    QToolButton* SBExit;
    QToolButton* NavFirst;
    QToolButton* NavPrior;
    QToolButton* NavNext;
    QToolButton* NavLast;

    // The editor's modal run (exec() while empty); tests replace it.
    std::function<int(TFAttrOper&)> execEditor;

    void SBInsertClick();
    void SBEditClick();
    void SBDeleteClick();
    // A click on the title of the column of that field.
    void DBGridEh1TitleBtnClick(const QString& field);

    // QOperator's statement and the rows it read.
    QStringList statementLines() const { return m_lines; }
    const QList<login::OperatorRow>& rows() const { return m_rows; }
    // The current row, or -1.
    int currentRow() const;
    // The enterprise names of the "Предприятие" column by PLANT_ID.
    const QHash<int, QString>& plantNames() const { return m_plants; }

private:
    void reopen(int operId);

    TMainDM& m_dm;
    IMessages& m_messages;
    QStandardItemModel* m_model;
    QStringList m_lines;
    QList<login::OperatorRow> m_rows;
    QHash<int, QString> m_plants;
};
