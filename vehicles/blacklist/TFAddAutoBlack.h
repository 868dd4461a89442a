#pragma once
// "Добавление в черный список": enters the chosen vehicle with the reason
// (InsMod), or changes the reason of entry CB ("Редактирование записи в
// черном списке"). "Записать" closes with OK, also after a failure it told;
// NM is the plate entered. Its place on the screen is kept in the settings
// file ([FAddAutoBlack]).

#include "shared/lineinput.h"
#include "vehicles/blacklist/autoblack.h"

#include <QDialog>

#include <functional>

class IClock;
class IErrorReporter;
class IMessages;
class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class TFSpr_Auto;
struct TOperatorSession;

class TFAddAutoBlack : public QDialog
{
    Q_OBJECT
public:
    TFAddAutoBlack(db::Database& database, const TOperatorSession& session, IMessages& messages,
                   IErrorReporter& errors, const IClock& clock, QWidget* parent = nullptr);

    QGroupBox* GBAuto;
    QComboBox* ComboAuto;
    QPushButton* BBBook; // "Справочник автомобилей"
    QPlainTextEdit* RERes;
    QPushButton* BBSave; // "Записать"
    QPushButton* BBCancel;

    bool InsMod = true;
    QString NM;
    int CB = 0;

    // The edit of an entry's reason.
    void setEdit(const autoblack::Entry& entry);
    void BBBookClick();
    void BBSaveClick();
    // The vehicle book's modal run; tests replace it.
    std::function<int(TFSpr_Auto&)> execBook;

protected:
    void done(int result) override;

private:
    void fillVehicles(int keepCode);

    db::Database& m_db;
    const TOperatorSession& m_session;
    IMessages& m_messages;
    IErrorReporter& m_errors;
    const IClock& m_clock;
    QList<autoblack::Vehicle> m_vehicles;
    lineinput::LoadedTexts m_loaded;
};
