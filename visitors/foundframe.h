#pragma once
// The frame of the windows that show what a check found and ask how to go
// on (TFFInBlack, TFFindVis): a bold note over the rows, record navigation
// and two answer buttons. Enter presses neither button. The window connects
// the buttons; the frame starts on the first row.

#include <QDialog>

class QAbstractItemModel;
class QLabel;
class QPushButton;
class QTableView;
class QToolButton;

class FoundFrame : public QDialog
{
    Q_OBJECT
public:
    struct Look {
        QString title, note;   // the caption and the bold note
        QString ok, cancel;    // the answers: BBOk accepts, BBCancel rejects
        int stretchColumn = 0; // the column that takes what is left
        int minWidth = 0;      // the window's width at least
        int height = 0;
    };
    // The model becomes the grid's child.
    FoundFrame(const Look& look, QAbstractItemModel* model, QWidget* parent = nullptr);

    QLabel* Label1;
    QTableView* DBGridEh1;
    QToolButton* NavFirst;
    QToolButton* NavPrior;
    QToolButton* NavNext;
    QToolButton* NavLast;
    QPushButton* BBOk;
    QPushButton* BBCancel;

protected:
    void moveTo(int row);
};
