#pragma once
// "Новый уровень": chooses the department to add to the structure, or the
// new parent of a moved one, from the departments of one enterprise; can
// list only those not yet in STRUCTURE ([FNewLevel] NoStruct). The caller
// sets CPar (the department it was opened for) and reads CDp and NDp on OK.

#include <QDialog>

class IMessages;
class IniFile;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
struct TOperatorSession;
namespace db
{
class Database;
}

class TFNewLevel : public QDialog
{
    Q_OBJECT
public:
    TFNewLevel(db::Database& database, const TOperatorSession& session, IniFile* ini, IMessages& messages,
               QWidget* parent = nullptr);

    int CPar = 0;
    int CDp = 0;
    QString NDp;

    QComboBox* ComboPlant;
    QGroupBox* GB;
    QCheckBox* ChStr;
    QComboBox* ComboDep;
    QPushButton* BBOk;
    QPushButton* BBCancel;

    // Chooses the enterprise and filters the departments by it.
    void setPlant(int plantId);
    int plant() const;
    void ChStrClick();
    void BBOkClick();

private:
    struct Dep {
        int code;
        QString text;
        int plant;
    };
    QList<Dep> readDeps(const QString& sql, const QVariantList& params);
    void fillDeps();

    db::Database& m_db;
    IniFile* m_ini;
    IMessages& m_messages;
    bool m_fullNames;
    QList<Dep> m_deps; // QDep of the organisation module
    QList<Dep> m_depS; // QDepS: not in the structure
    bool m_depSOpen = false;
};
