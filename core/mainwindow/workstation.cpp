/*
 * Connects the main window to the dialogs it can open by storing lambdas in its start-up hooks and
 * menu openers. Nothing opens while the wiring runs: a lambda asks the window for its database,
 * session and messages only when it is called. Most openers build a dialog on the stack and block
 * in exec, so the dialog is gone when the opener returns.
 */
#include "core/mainwindow/workstation.h"

#include "core/base/appexception.h"
#include "core/data/TDMFirm.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/journal/TFProto.h"
#include "core/mainwindow/TFMain.h"
#include "core/operators/TFOper.h"
#include "core/operators/TFPassw.h"
#include "core/org/TFOrgBook.h"
#include "core/org/TFSprDep.h"
#include "core/org/TFSprPlant.h"
#include "core/org/TFStruct.h"
#include "core/params/TFFactors.h"
#include "core/reader/TFParam.h"
#include "shared/inifile.h"
#include "shared/settings.h"

// The lambdas keep references to window and starter, so both must outlive the hooks and openers
// stored here.
void wireWorkstation(TFMain& window, printing::SpreadsheetStarter& starter)
{
    window.startupHooks().login = [&window] { return window.runLogin(); };
    window.startupHooks().buildOrgTree = [&window] { window.firm().BuildTree(window.TreeDep, 0); };

    MenuOpeners& o = window.openers();
    o.set(QStringLiteral("N2"), [&window](QWidget* owner) {
        TFPassw dialog(window.mainDM(), window.session(), window.messages(), owner);
        dialog.exec();
    });
    o.set(QStringLiteral("NOper"), [&window](QWidget* owner) {
        TFOper list(window.mainDM(), window.messages(), owner);
        list.exec();
    });
    o.set(QStringLiteral("NProto"), [&window, &starter](QWidget* owner) {
        TFProto proto(window.mainDM().database(), window.messages(), window.appException(), window.clock(),
                      starter, owner);
        // exec blocks until the journal closes, so the filter step has to run before it to affect
        // what is first shown.
        proto.SBFiltrClick();
        proto.exec();
    });
    // The tree is rebuilt only after the book has closed with a change, through the same hook the
    // start-up is given; an empty hook is skipped.
    o.set(QStringLiteral("NDep"), [&window](QWidget* owner) {
        TFSprDep book(window.mainDM(), window.messages(), owner);
        book.exec();
        // Names, enterprises and the departments themselves reach the pickers' tree.
        if (book.changed() && window.startupHooks().buildOrgTree)
            window.startupHooks().buildOrgTree();
    });
    o.set(QStringLiteral("NJob"), [&window](QWidget* owner) {
        TFSprJob book(window.mainDM(), window.messages(), owner);
        book.exec();
    });
    // The editor gets the window's own tree, the one buildOrgTree fills; unlike NDep, no rebuild
    // follows.
    o.set(QStringLiteral("NStruct"), [&window](QWidget* owner) {
        TFStruct editor(window.mainDM(), window.TreeDep, window.messages(), owner);
        editor.exec();
    });
    o.set(QStringLiteral("NFactors"), [&window](QWidget* owner) {
        // ini lives only until this opener returns, so openFactors must not keep a reference to
        // it.
        IniFile ini(settings::filePath(window.session().ExeDir));
        // Test mode is one of the parameters: the menu and the operator panel follow it.
        openFactors(window.mainDM().database(), window.session(), ini, window.messages(), window.clock(),
                    owner, [&window] { window.SetRights(); });
    });
    o.set(QStringLiteral("NPar"), [&window](QWidget* owner) {
        openReaderSettings(window.mainDM(), window.session(), window.messages(), owner);
    });
    o.set(QStringLiteral("NPlant"), [&window](QWidget* owner) {
        TFSprPlant book(window.mainDM(), window.messages(), owner);
        book.exec();
    });
    o.set(QStringLiteral("NOrg"), [&window](QWidget* owner) {
        TFOrgBook book(
            window.mainDM(), window.messages(), window.clock(),
            [&window](int cliN) { return window.ipnsend(cliN); }, owner);
        book.exec();
    });
}
