#pragma once
// "Добавление в чёрный список": the person chosen from every employee and
// the reason; "Записать" enters the person (addblack::enter) and leaves the
// person's USER_ID in CD.

#include <QDialog>
#include <QList>
#include <QPair>

class IClock;
class IErrorReporter;
class IniFile;
class QComboBox;
class QPushButton;
class QTextEdit;
struct TOperatorSession;

namespace db
{
class Database;
}

class TFAddBlack : public QDialog
{
    Q_OBJECT
public:
    // people: USER_ID and the shown name of every employee (QSt);
    // ini: where the position is remembered (none: not remembered).
    TFAddBlack(db::Database& database, const TOperatorSession& session, const IClock& clock,
               IErrorReporter& errors, const QList<QPair<int, QString>>& people, IniFile* ini,
               QWidget* parent = nullptr);
    ~TFAddBlack() override;

    QComboBox* ComboSt;
    QTextEdit* RERes;
    QPushButton* BBSave;
    QPushButton* BBCancel;

    // The USER_ID of the person entered; 0 when nobody was chosen.
    int CD = 0;

    void preselect(int userId);
    // "Записать": closes with Ok in every case.
    void BBSaveClick();

    // QSt's rows (USER_ID, the name's parts, TABN) as the dialog lists them:
    // the name built from its parts and the number.
    static QList<QPair<int, QString>> readPeople(db::Database& database, const QString& sql,
                                                 const QVariantList& params);

protected:
    void done(int result) override;

private:
    db::Database& m_db;
    const TOperatorSession& m_session;
    const IClock& m_clock;
    IErrorReporter& m_errors;
    IniFile* m_ini;
};
