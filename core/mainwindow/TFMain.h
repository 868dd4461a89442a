#pragma once
// The workstation's main window: tool bar panels, status bar with the
// operator, a clock and the version; its creation runs the start-up sequence
// and closing it ends the program after confirmation.

#include "core/base/mainmenu.h"
#include "core/cardchange/carddesk.h"
#include "core/mainwindow/startup.h"
#include "core/operators/rights.h"
#include "photo/acquisition.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>

class CardReader;
class IClock;
class ILauncher;
class IMessages;
class QFrame;
class QHBoxLayout;
class QLabel;
class QMenuBar;
class QAction;
class QToolButton;
class QTreeWidget;
class ServerLink;
namespace db
{
class Transaction;
}
namespace histuser
{
struct Row;
}
class TAppException;
class TDMFirm;
class TDMOper;
class TFInitCli;
class TMainDM;
struct TOperatorSession;

class TFMain : public QDialog
{
    Q_OBJECT
public:
    TFMain(TMainDM& dm, TDMFirm& firm, TDMOper& oper, TOperatorSession& session, IMessages& messages,
           ILauncher& launcher, IClock& clock, TAppException* appException = nullptr,
           QWidget* parent = nullptr);
    ~TFMain() override;

    // The start-up sequence for the program folder exeDir (with its trailing
    // separator); false when the program is to end.
    bool FormCreate(const QString& exeDir);
    // The steps that later parts of the program bring plug in here before
    // FormCreate runs.
    TStartup::Hooks& startupHooks() { return m_startup.hooks(); }
    TStartup& startup() { return m_startup; }

    QMenuBar* MainMenu1;
    QAction* NExit;
    // A menu item or top item (a top menu's own action) by component name.
    QAction* item(const QString& name) const { return m_items.value(name); }
    // A tool button or tool panel by component name.
    QToolButton* button(const QString& name) const { return m_buttons.value(name); }
    QFrame* panel(const QString& name) const { return m_panels.value(name); }
    // The windows the menu items open.
    MenuOpeners& openers() { return m_openers; }
    // What a menu item or tool button does (by the item's component name).
    void menuClick(const QString& name);
    QFrame* PReg;
    QFrame* PCard;
    QFrame* PUser;
    QFrame* PBuro;
    QFrame* PAuto;
    QToolButton* SBExit;
    QLabel* Panel3;
    QLabel* RxClock1;
    QLabel* PanelVer;
    QTreeWidget* TreeDep; // the whole organisation tree, kept hidden

    // Closes the ACS server link (operation 3) at shut-down.
    std::function<void()> closeServerLink;
    // The ACS server link: ConnectServer at start-up, the notices, the
    // close at shut-down. Set before FormCreate.
    void setServerLink(ServerLink& link);
    // Sends the CardChangedNotice of card CliN; the service's result (below
    // 1: not sent, told unless in test mode).
    int ipnsend(int CliN);
    // The desktop card reader the card windows poll.
    void setCardReader(CardReader& reader) { m_cardReader = &reader; }
    CardReader* cardReader() const { return m_cardReader; }
    // The photo chooser's acquisition windows, one set for the program.
    void setAcquisitionWindows(photo::AcquisitionWindows windows) { m_acquisition = std::move(windows); }
    const photo::AcquisitionWindows& acquisitionWindows() const { return m_acquisition; }
    // The card operations' context: the main data module's database and
    // lost-connection handling, this window's notices.
    CardDesk cardDesk();
    // One row of the operator-action journal, written in the caller's
    // transaction by the logged-in operator.
    void InsHistUser(db::Transaction& tr, const histuser::Row& row);

    // The login dialog's modal run; tests replace it.
    std::function<int(TFInitCli&)> execInitCli;
    // Shows the login dialog; true when an operator logged in (the rights
    // are applied then).
    bool runLogin();
    // The menu, tool bar, status bar and look-ups for the logged-in operator.
    void SetRights();
    // Re-login: on OK the rights and the department tree are rebuilt; Cancel
    // keeps the operator.
    void NRegOpClick();

    TMainDM& mainDM() { return m_dm; }
    TDMFirm& firm() { return m_firm; }
    TDMOper& oper() { return m_oper; }
    TOperatorSession& session() { return m_session; }
    IMessages& messages() { return m_messages; }
    IClock& clock() { return m_clock; }
    // The program's one error reporter.
    TAppException& appException() { return *m_appException; }

    void SBExitClick();
    // Asks before the window closes; true when it may close.
    bool FormClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void updateClock();
    void buildMenu(QHBoxLayout* toolBar);
    void applyMenu(const rights::MenuState& state);

    TMainDM& m_dm;
    TDMFirm& m_firm;
    TDMOper& m_oper;
    TOperatorSession& m_session;
    IMessages& m_messages;
    IClock& m_clock;
    // The program's reporter, or one of the window's own when none is given.
    std::unique_ptr<TAppException> m_ownAppException;
    TAppException* m_appException;
    TStartup m_startup;
    ServerLink* m_serverLink = nullptr;
    CardReader* m_cardReader = nullptr;
    photo::AcquisitionWindows m_acquisition;
    QHash<QString, QAction*> m_items;
    QHash<QString, QToolButton*> m_buttons;
    QHash<QString, QFrame*> m_panels;
    MenuOpeners m_openers;
};
