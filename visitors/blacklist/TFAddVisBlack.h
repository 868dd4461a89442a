#pragma once
// "Добавление посетителя в чёрный список": a visitor's names, organisation,
// position, document and reason. "Записать" refuses an empty surname, gives
// each name a capital first letter and the rest lowered (an employee's row
// keeps its names, which cannot be edited), then updates row CD, or, when CD
// is 0, enters a new row with its journal event. A write error is shown and
// the dialog keeps what was typed.

#include "visitors/blacklist/blacklist.h"

#include <QDialog>

#include <optional>

class IClock;
class IErrorReporter;
class IMessages;
class IniFile;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTextEdit;
struct TOperatorSession;

namespace db
{
class Database;
}

class TFAddVisBlack : public QDialog
{
    Q_OBJECT
public:
    // orgs, jobs: the items of the two lists (TDMBuro::visitorOrgs,
    // visitorJobs); ini: where the position is kept (none: not kept).
    TFAddVisBlack(db::Database& database, const TOperatorSession& session, const IClock& clock,
                  IMessages& messages, IErrorReporter& errors, const QStringList& orgs,
                  const QStringList& jobs, IniFile* ini, QWidget* parent = nullptr);
    ~TFAddVisBlack() override;

    // The lists read from the database.
    static QStringList readOrgs(db::Database& database);
    static QStringList readJobs(db::Database& database);

    QLineEdit* EF_Name;
    QLineEdit* ES_Name;
    QLineEdit* EM_Name;
    QComboBox* ComboOrg;
    QComboBox* ComboJob;
    QLineEdit* REPass;
    QTextEdit* RERes;
    QPushButton* BBAdd;
    QPushButton* BBCancel;

    // N of the row edited; 0 for a new one.
    int CD = 0;
    // The surname as stored, after an OK.
    QString FN;

    // Fills the inputs (the callers' prefill, or the row edited).
    void setEntry(const blacklist::Entry& entry);
    blacklist::Entry entry() const;
    // An employee's row: the names cannot be changed.
    void lockNames();
    // "Записать".
    void BBAddClick();

protected:
    void done(int result) override;

private:
    db::Database& m_db;
    const TOperatorSession& m_session;
    const IClock& m_clock;
    IMessages& m_messages;
    IErrorReporter& m_errors;
    IniFile* m_ini;
    bool m_namesLocked = false;
    // What the boxes showed when setEntry filled them: an edit keeps the
    // stored text of every box left so.
    std::optional<blacklist::Entry> m_shown;
};
