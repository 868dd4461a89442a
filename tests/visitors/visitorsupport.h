#pragma once
// The offices the regular visitor and request suites start from: a fresh
// database with the look-ups both visitor forms offer (enterprise 3,
// department 10 of it, outside organisation 20) and the REFUSE table the
// suites' refusing triggers read, then each suite's own rows and triggers.
// DataOffice serves the windowless suites, WindowOffice the window suites
// with a superadmin operator 7 "petrov", scripted messages and a fixed clock.

#include "core/coresupport.h"

#include "core/base/appexception.h"
#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "tests/printing/teststarter.h"
#include "tests/support/screenfit.h"

#include <QScopeGuard>

#include <initializer_list>
#include <memory>

namespace visitortest
{

// The shared look-ups, then the suite's statements, in order.
inline void seed(db::Database& d, std::initializer_list<const char*> own)
{
    for (const char* sql :
         {"insert into PLANTS (PLANT_ID, NAME) values (3, 'Завод 3')",
          "insert into DEPARTMENT (CODE, NAME, PLANT_ID) values (10, 'Цех 10', 3)",
          "insert into AlienOrg (ORG_ID, NAME) values (20, 'Подрядчик')", "create table REFUSE (ID integer)"})
        d.execute(QString::fromUtf8(sql));
    for (const char* sql : own)
        d.execute(QString::fromUtf8(sql));
}

// The rows a statement reads.
inline QList<QVariantList> read(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    db::Transaction tr(d, db::Transaction::ReadOnly);
    return db::selectAll(tr, sql, params);
}

// With enterprise 3 named as long as its column allows, the window `open`
// makes (as a std::unique_ptr) fits the small screen, every button in view.
template <class Open> void checkFitsWithLongPlant(db::Database& d, Open open)
{
    const QString name = testsupport::longName();
    d.execute(QStringLiteral("update PLANTS set NAME=? where PLANT_ID=3"), {name});
    const auto back =
        qScopeGuard([&d] { d.execute(QStringLiteral("update PLANTS set NAME='Завод 3' where PLANT_ID=3")); });
    testsupport::checkFitsWith(open().get(), name);
}

class DataOffice
{
protected:
    void open(std::initializer_list<const char*> own)
    {
        m_t = coretest::schemaDb();
        m_db = m_t->connect();
        seed(*m_db, own);
    }
    int rows(const QString& sql, const QVariantList& params = {})
    {
        return static_cast<int>(read(*m_db, sql, params).size());
    }

    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    TOperatorSession m_session;
};

class WindowOffice
{
protected:
    void open(std::initializer_list<const char*> own)
    {
        m_t = coretest::schemaDb();
        m_session.OperId = 7;
        m_session.OperNick = QStringLiteral("petrov");
        m_session.IsSuperAdmin = true;
        m_dm = std::make_unique<TMainDM>(m_session, m_messages, m_launcher, m_clock);
        m_dm->connect(m_t->params());
        seed(m_dm->database(), own);
        m_firm = std::make_unique<TDMFirm>(*m_dm);
        m_oper = std::make_unique<TDMOper>(*m_dm);
        m_errors = std::make_unique<TAppException>(m_messages);
    }
    int rows(const QString& sql) { return static_cast<int>(read(m_dm->database(), sql).size()); }

    std::unique_ptr<testsupport::TestDb> m_t;
    TOperatorSession m_session;
    ScriptedMessages m_messages;
    RecordingLauncher m_launcher;
    FixedClock m_clock{QDateTime(QDate(2024, 6, 7), QTime(11, 12, 13))};
    std::unique_ptr<TMainDM> m_dm;
    std::unique_ptr<TDMFirm> m_firm;
    std::unique_ptr<TDMOper> m_oper;
    std::unique_ptr<TAppException> m_errors;
    testsupport::TestStarter m_starter;
};

} // namespace visitortest
