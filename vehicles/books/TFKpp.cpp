/*
 * Runs the checkpoint book on BookDialog, adding a button that picks a computer name from the
 * network. SBNetClick() opens the picker, and on acceptance writes its NC into COMP of the row
 * under edit, inserting a row first when none is.
 */
#include "vehicles/books/TFKpp.h"

#include "core/base/bookwindow.h"
#include "shared/actionbutton.h"
#include "shared/help.h"
#include "vehicles/books/TFNetComp.h"
#include "vehicles/books/refbooks.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

TFKpp::TFKpp(db::Database& database, IMessages& messages, IErrorReporter& errors,
             netbrowse::INetBrowser& browser, QWidget* parent)
    : BookDialog(database, messages, errors, refbooks::kppBook(), parent),
      execNetComp([](TFNetComp& w) { return w.exec(); }), m_browser(browser)
{
    setObjectName(QStringLiteral("FKpp"));
    setWindowTitle(QStringLiteral("Справочник КПП"));
    help::setHelpContext(this, 146);
    resize(560, 460);
    SBNet = bookwindow::tool(QStringLiteral("SBNet"), QStringLiteral("Поиск компьютера в сети"),
                             QStringLiteral("Поиск компьютера в сети"), this);
    m_tools->insertWidget(0, SBNet);
    addButtonCommand(this, SBNet, [this] { SBNetClick(); });
    // Called from here because a virtual call made in the base constructor would not reach this
    // class's override.
    updateCommands();
    reload();
}

TFKpp::~TFKpp() = default;

void TFKpp::updateCommands()
{
    BookDialog::updateCommands();
    // Nothing is chosen from this book.
    buttonAction(BBSelect)->setVisible(false);
}

void TFKpp::SBNetClick()
{
    if (!m_net)
        m_net = new TFNetComp(m_browser, m_messages, this);
    if (execNetComp(*m_net) != QDialog::Accepted)
        return;
    if (!editing())
        insertRow();
    // Asked again, since editRow() is only meaningful if insertRow() really opened a row.
    if (editing())
        setValue(editRow(), "COMP", m_net->NC);
}
