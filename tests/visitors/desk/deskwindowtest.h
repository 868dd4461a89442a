#pragma once
// What the tests of the two guest desk windows stand on: a station on a
// fresh database after the start-up upgrade, the settings file with the
// reader's port, a stand-in reader on a clock of its own, a headless office
// and an error reporter that must stay silent.

#include "guestdesksupport.h"

#include "core/data/TDMOper.h"
#include "core/mainwindow/updatedb.h"
#include "core/reader/cardreader.h"
#include "core/reader/readersettings.h"
#include "printing/spreadsheet.h"
#include "shared/errorreport.h"
#include "shared/inifile.h"
#include "shared/settings.h"
#include "tests/support/commandtable.h"
#include "tests/support/screenfit.h"
#include "visitors/desk/showncard.h"

#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace guesttest
{

class DeskWindowTest : public QObject
{
protected:
    // initTestCase: the station, its operator module, the upgrade and the
    // guest rows of guestdesksupport.h.
    void openStation()
    {
        m_t = coretest::schemaDb();
        m_st = std::make_unique<Station>(*m_t, QStringLiteral("bp-1"));
        m_oper = std::make_unique<TDMOper>(m_st->dm);
        // OperFactors.ShowNotice and GUEST_PARAM come with the start-up upgrade.
        {
            ScriptedMessages upgradeMessages;
            const std::unique_ptr<db::Database> upgrade = m_t->connect();
            TUpdateDB(*upgrade, upgradeMessages).UpdateDB();
        }
        prepare(m_st->d());
    }
    // init: a new settings file with the reader on ttyS0, the reader and its
    // clock as new, nothing told, sent or reported.
    void resetDesk()
    {
        m_ini.reset();
        QFile::remove(m_dir.filePath(settings::fileName()));
        m_ini = std::make_unique<IniFile>(m_dir.filePath(settings::fileName()));
        m_ini->writeString(readersettings::section(), readersettings::keyPort(), QStringLiteral("ttyS0"));
        m_readerClock.at = Opening;
        m_reader = ScriptedCardReader();
        m_st->messages.clear();
        m_st->sent.clear();
        m_errors.reported.clear();
    }
    // cleanup: no error reached the reporter.
    void checkNothingReported()
    {
        QVERIFY2(m_errors.reported.isEmpty(), qPrintable(m_errors.reported.join(QLatin1Char('\n'))));
    }
    guestdesk::DeskEnv env(printing::SpreadsheetStarter* starter = nullptr)
    {
        return {.oper = *m_oper,
                .errors = m_errors,
                .clock = m_readerClock,
                .desk = m_st->env(),
                .reader = &m_reader,
                .starter = starter ? *starter : m_starter,
                .ini = *m_ini};
    }

    // The desks' commands, each with the paper pass allowed and refused (its
    // command hidden then): the command columns and "paper".
    static void commandRows()
    {
        testsupport::addCommandColumns();
        QTest::addColumn<bool>("paper");
        for (const bool paper : {true, false}) {
            const char* mode = paper ? "paper allowed" : "paper refused";
            const auto row = [&](const char* name, Qt::Key key, const char* caption) {
                testsupport::addCommandRow(name, key, caption, name, mode) << paper;
            };
            row("BBGet", Qt::Key_F2, "Выдать карту - F2");
            row("BBImit", Qt::Key_F3, "Бумажный пропуск");
            row("BBFill", Qt::Key_F7, "Заполнить поля - F7");
            row("BBClear", Qt::Key_F12, "Очистить поля - F12");
            row("BBPhoto", Qt::Key_F4, "Назначить фото - F4");
        }
    }
    // The current row of commandRows against `w`, opened with the paper
    // pass allowed or refused, the focus on the first name.
    template <class Window> void checkDeskCommand(const std::function<std::unique_ptr<Window>()>& open)
    {
        QFETCH(bool, paper);
        allowPaper(paper);
        const std::unique_ptr<Window> w = open();
        allowPaper(true);
        testsupport::checkCommandRow(w.get(), w->EF_Name, &m_st->messages);
        QCOMPARE(w->BBImit->isVisible(), paper);
        w->reject();
    }
    // The desk opened with its enterprise, department and organisation
    // named as long as their columns allow: it fits the small screen, every
    // button in view; the names put back after.
    template <class Window> void checkLongNamesFit(const std::function<std::unique_ptr<Window>()>& open)
    {
        db::Database& d = m_st->d();
        const auto rename = [&d](const QString& plant, const QString& dep, const QString& org) {
            exec(d, QStringLiteral("update PLANTS set NAME=? where PLANT_ID=?"), {plant, Plant});
            exec(d, QStringLiteral("update DEPARTMENT set NAME=? where CODE=?"), {dep, Department});
            exec(d, QStringLiteral("update AlienOrg set NAME=? where ORG_ID=?"), {org, Org});
        };
        rename(testsupport::longName(255), testsupport::longName(64), testsupport::longName(64));
        const auto back = qScopeGuard([&rename] {
            rename(QStringLiteral("Завод"), QStringLiteral("Цех"), QStringLiteral("Подрядчик"));
        });
        const std::unique_ptr<Window> w = open();
        QVERIFY(w->ComboPlant->findText(testsupport::longName(255)) >= 0);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QString unfit = testsupport::unfit(w.get());
        QVERIFY2(unfit.isEmpty(), qPrintable(unfit));
        w->reject();
    }
    // The paper pass allowed or refused for the desks opened next.
    void allowPaper(bool paper)
    {
        exec(m_st->d(), QStringLiteral("update OperFactors set GetImit=?"),
             {QString::fromLatin1(paper ? "1" : "0")});
    }

    static inline const QDateTime Opening{QDate(2025, 3, 15), QTime(10, 20)};

    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<Station> m_st;
    std::unique_ptr<TDMOper> m_oper;
    QTemporaryDir m_dir;
    std::unique_ptr<IniFile> m_ini;
    ScriptedCardReader m_reader;
    FixedClock m_readerClock{Opening};
    RecordingReporter m_errors;
    printing::NoOfficeStarter m_starter;
};

} // namespace guesttest
