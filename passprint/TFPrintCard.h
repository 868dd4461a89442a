#pragma once
// "Печать пропуска": the layout list, the preview of the chosen layout
// filled with the holder's data on the printer's page, the card's size and
// offset, the printer and the print. The work is in passprint/printcard.h;
// the window gathers its editors and shows what comes back.
//
// The caller sets CLI_N, UID, FPrint and Ind, calls QSchOpen (which builds
// the first layout) and FormShow, and runs the window modally.

#include "cards/printrequest.h"
#include "passprint/printcard.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;
class QueryModel;

class TFPrintCard : public QDialog
{
    Q_OBJECT
public:
    TFPrintCard(const passprint::PrintCardEnv& env, QWidget* parent = nullptr);
    ~TFPrintCard() override;

    // Caller's fields.
    int CLI_N = 0;
    int UID = 0;
    bool FPrint = false;
    int Ind = 0;
    void setRequest(const cards::PrintCardRequest& r);
    cards::PrintCardRequest request() const { return {CLI_N, UID, FPrint, Ind}; }

    QTableView* DBGridSch;
    QLabel* ImagePreview;
    QSpinBox* SE_X;
    QSpinBox* SE_X1;
    QSpinBox* SE_Y;
    QSpinBox* SE_Y1;
    QSpinBox* SE_W;
    QSpinBox* SE_W1;
    QSpinBox* SE_H;
    QSpinBox* SE_H1;
    QCheckBox* ChFon;
    QPushButton* BBPrint;
    QPushButton* BBSetP;
    QPushButton* BBClose;

    // Opens the layout list; the first layout is built.
    void QSchOpen();
    // The layout remembered for the holder, the editors from the settings.
    void FormShow();
    // The current layout's code, -1 when none.
    int currentCode() const;
    // Moves the list to a code; false when it is not there.
    bool locate(int code);

    void BBPrintClick();
    void BBSetPClick();
    // The kept printer that is not installed any more; empty when none.
    QString gonePrinter() const { return m_gonePrinter; }
    // The editors as settings.
    passprint::PrintSettings settings() const;
    // The surface shown now (the tests read its placements).
    const passprint::Surface& surface() const { return m_surface; }

private:
    void moveTo(int row);
    void build();
    void drawPreview();
    void report(const std::exception& e);
    // The set-up dialog; the choice kept. False when the operator cancels.
    bool choosePrinter();

    passprint::PrintCardEnv m_env;
    QueryModel* m_sch = nullptr;
    passprint::Surface m_surface;
    bool m_loading = false;
    QString m_gonePrinter;
};
