/*
 * Builds the dialog that opens one door to a group of cardholders and runs the granting. The
 * constructor lays out the controls and fills the boxes in one read-only transaction, keeping the
 * codes as item data. The radio button tells which group counts; choose keeps it in step with the
 * boxes, and selection turns both into an adddoor::Selection. BBRunClick has that selection
 * checked, fetches the cards and hands them to adddoor::grant, while m_running holds the run and
 * exit commands disabled.
 */
#include "employees/group/TFAddDoor.h"

#include "core/data/TDMFirm.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/org/TFFindDep.h"
#include "employees/group/adddoor.h"
#include "shared/actionbutton.h"
#include "shared/bookbox.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "shared/progressbar.h"
#include "shared/refusal.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The data modules, session, messages and clock are kept as references, so they must outlive the
// dialog. tree is kept as a pointer, and without it the department search finds nothing.
TFAddDoor::TFAddDoor(TMainDM& dm, TDMFirm& firm, const QTreeWidget* tree, const TOperatorSession& session,
                     IMessages& messages, const IClock& clock, NoticeSender send, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_firm(firm), m_tree(tree), m_session(session), m_messages(messages),
      m_clock(clock), m_send(std::move(send))
{
    setObjectName(QStringLiteral("FAddDoor"));
    setWindowTitle(QStringLiteral("Добавление новой двери в маску турникетов"));

    auto* layout = new QVBoxLayout(this);
    auto* doorBox = new QGroupBox(QStringLiteral("Разрешить доступ"), this);
    auto* doorRow = new QHBoxLayout(doorBox);
    doorRow->addWidget(new QLabel(QStringLiteral("в дверь"), doorBox));
    ComboD = bookBox(doorBox);
    ComboD->setObjectName(QStringLiteral("ComboD"));
    doorRow->addWidget(ComboD, 1);
    layout->addWidget(doorBox);

    auto* who = new QGridLayout;
    // The group makes the four buttons exclusive. None is checked at the start, so until the user
    // picks one, selection leaves the choice as Selection starts out.
    m_choice = new QButtonGroup(this);
    RBType = new QRadioButton(QStringLiteral("пользователям с типом"), this);
    RBDep = new QRadioButton(QStringLiteral("сотрудникам подразделения"), this);
    RBOrg = new QRadioButton(QStringLiteral("сотрудникам организации"), this);
    RBList = new QRadioButton(QStringLiteral("выбранным сотрудникам"), this);
    for (QRadioButton* b : {RBType, RBDep, RBOrg, RBList})
        m_choice->addButton(b);
    ComboT = bookBox(this);
    ComboT->setObjectName(QStringLiteral("ComboT"));
    ComboDep = bookBox(this);
    ComboDep->setObjectName(QStringLiteral("ComboDep"));
    SBFindDep = new QPushButton(QStringLiteral("Поиск подразделения в структуре предприятия"), this);
    SBFindDep->setObjectName(QStringLiteral("SBFindDep"));
    ComboOrg = bookBox(this);
    ComboOrg->setObjectName(QStringLiteral("ComboOrg"));
    LBName = new QListWidget(this);
    LBName->setObjectName(QStringLiteral("LBName"));
    LBName->setSelectionMode(QAbstractItemView::ExtendedSelection);
    BBEditList = new QPushButton(QStringLiteral("Редактировать список"), this);
    BBEditList->setObjectName(QStringLiteral("BBEditList"));
    BBClearList = new QPushButton(QStringLiteral("Очистить список"), this);
    BBClearList->setObjectName(QStringLiteral("BBClearList"));
    who->addWidget(RBType, 0, 0);
    who->addWidget(ComboT, 0, 1);
    who->addWidget(RBDep, 1, 0);
    who->addWidget(ComboDep, 1, 1);
    who->addWidget(SBFindDep, 2, 1);
    who->addWidget(RBOrg, 3, 0);
    who->addWidget(ComboOrg, 3, 1);
    who->addWidget(RBList, 4, 0);
    who->addWidget(LBName, 4, 1);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(BBEditList);
    listButtons->addWidget(BBClearList);
    who->addLayout(listButtons, 5, 1);
    layout->addLayout(who);
    PBar = new QProgressBar(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    PBar->setValue(0);
    layout->addWidget(PBar);
    auto* buttons = new QDialogButtonBox(this);
    // The role only places the button: the box's accepted signal is not connected, so a run leaves
    // the dialog open for the next door.
    BBRun = buttons->addButton(QStringLiteral("Выполнить"), QDialogButtonBox::AcceptRole);
    BBRun->setObjectName(QStringLiteral("BBRun"));
    BBRun->setDefault(true);
    BBExit = buttons->addButton(QStringLiteral("Выход"), QDialogButtonBox::RejectRole);
    BBExit->setObjectName(QStringLiteral("BBExit"));
    layout->addWidget(buttons);

    // Both modal runs are looked up when a button is clicked, so a replacement assigned after
    // construction takes effect. 0 covers a missing tree as well as a cancelled search.
    findDepartment = [this]() {
        if (!m_tree)
            return 0;
        TFFindDep picker(m_tree, m_messages, this);
        return picker.exec() == QDialog::Accepted ? picker.CdDep : 0;
    };
    execListSotr = [](TFListSotr& editor) { return editor.exec() == QDialog::Accepted; };

    // activated comes only from a choice by the user, so the resets to -1 in choose do not call it
    // again.
    connect(ComboT, &QComboBox::activated, this, [this] { choose(RBType, ComboT); });
    connect(ComboDep, &QComboBox::activated, this, [this] { choose(RBDep, ComboDep); });
    connect(ComboOrg, &QComboBox::activated, this, [this] { choose(RBOrg, ComboOrg); });
    addButtonCommand(this, SBFindDep, [this] {
        const int code = findDepartment();
        // findData gives -1 for a department that is not in ComboDep, and such a result is dropped
        // like a cancelled search, leaving the present choice alone.
        const int i = code > 0 ? ComboDep->findData(code) : -1;
        if (i < 0)
            return;
        ComboDep->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, so the button and the other boxes have to be
        // set here.
        choose(RBDep, ComboDep);
    });
    addButtonCommand(this, BBEditList, [this] {
        TFListSotr editor(m_dm, m_firm, m_tree, m_session, m_messages, this);
        // The editor starts from the present list, and the list is replaced only when the editor
        // is accepted; a cancel keeps it.
        QList<ChosenPerson> now;
        for (int i = 0; i < LBName->count(); ++i)
            now.append({LBName->item(i)->data(Qt::UserRole).toInt(), LBName->item(i)->text()});
        editor.setChosen(now);
        if (execListSotr(editor))
            setChosen(editor.chosen());
    });
    addButtonCommand(this, BBClearList, [this] { LBName->clear(); });
    m_run = addButtonCommand(this, BBRun, [this] { BBRunClick(); });
    m_exit = addButtonCommand(this, BBExit, [this] { reject(); });

    db::Transaction tr(dm.database(), db::Transaction::ReadOnly);
    tr.start();
    // m_doors is kept as read here and handed to grant later; it is not read again while the
    // dialog is open.
    m_doors = doormask::readDoors(tr);
    for (const Door& d : m_doors)
        ComboD->addItem(d.name, d.n);
    // Adding the first item to an empty box makes it current. Without the reset the first door
    // would count as chosen, and the check at the top of BBRunClick would not stop a run.
    ComboD->setCurrentIndex(-1);
    {
        db::Query q(tr, QString::fromUtf8(mdmsql::QCliTp));
        q.exec();
        while (q.next())
            ComboT->addItem(q.value(QStringLiteral("KIND_OPIS")).toString(),
                            q.value(QStringLiteral("CLI_KIND")).toInt());
    }
    {
        // The braces end each query before the next one starts and before the transaction commits.
        db::Query q(tr, firm.QDep.sql());
        q.exec(firm.QDep.params());
        // Only the text depends on FullDepNames. The data is always CODE, which the department
        // search above looks up.
        while (q.next())
            ComboDep->addItem((session.FullDepNames ? q.value(QStringLiteral("FULL_NAME"))
                                                    : q.value(QStringLiteral("NAME")))
                                  .toString(),
                              q.value(QStringLiteral("CODE")).toInt());
    }
    {
        db::Query q(tr, QString::fromUtf8(mdmsql::QAlienOrg));
        q.exec();
        while (q.next())
            ComboOrg->addItem(q.value(QStringLiteral("NAME")).toString(),
                              q.value(QStringLiteral("ORG_ID")).toInt());
    }
    tr.commit();
    // Same reset as for the doors, since each of these boxes made its first entry current while
    // being filled.
    for (QComboBox* c : {ComboT, ComboDep, ComboOrg})
        c->setCurrentIndex(-1);
}

// Checks the button and empties the boxes of the other choices, so that only one answer is
// visible. keep may be null, which empties all three. LBName is not touched: a hand-picked list
// survives a change to another choice.
void TFAddDoor::choose(QRadioButton* button, QComboBox* keep)
{
    button->setChecked(true);
    for (QComboBox* c : {ComboT, ComboDep, ComboOrg})
        if (c != keep)
            c->setCurrentIndex(-1);
}

void TFAddDoor::setChosen(const QList<ChosenPerson>& people)
{
    LBName->clear();
    for (const ChosenPerson& p : people) {
        auto* item = new QListWidgetItem(p.second, LBName);
        item->setData(Qt::UserRole, p.first);
    }
    // No box belongs to the list, hence the null.
    choose(RBList, nullptr);
}

// Reads only the control that belongs to the checked button. A button clicked directly does not
// empty the other boxes, so what is left in them must not count.
adddoor::Selection TFAddDoor::selection() const
{
    using adddoor::Choice;
    adddoor::Selection s;
    // An empty box has to give nullopt: currentData().toInt() would yield 0 there and look like a
    // real code.
    auto id = [](const QComboBox* c) -> std::optional<int> {
        if (c->currentIndex() < 0)
            return std::nullopt;
        return c->currentData().toInt();
    };
    if (RBType->isChecked()) {
        s.choice = Choice::Type;
        s.id = id(ComboT);
    } else if (RBDep->isChecked()) {
        s.choice = Choice::Department;
        s.id = id(ComboDep);
    } else if (RBOrg->isChecked()) {
        s.choice = Choice::Organisation;
        s.id = id(ComboOrg);
    } else if (RBList->isChecked()) {
        s.choice = Choice::Chosen;
        for (int i = 0; i < LBName->count(); ++i)
            s.userIds.append(LBName->item(i)->data(Qt::UserRole).toInt());
    }
    return s;
}

// The actions do not follow m_running by themselves, so this must be called after each change of
// it.
void TFAddDoor::updateCommands()
{
    // Neither a second run nor an exit while the doors are granted.
    m_run->setEnabled(!m_running);
    m_exit->setEnabled(!m_running);
}

void TFAddDoor::BBRunClick()
{
    if (ComboD->currentIndex() < 0)
        return;
    // The selection is checked and the cards are fetched before m_running is set, so each early
    // return leaves both commands enabled.
    const adddoor::Selection s = selection();
    const QString refused = adddoor::refusal(s);
    if (!refused.isEmpty()) {
        m_messages.information(refused);
        return;
    }
    QList<adddoor::Cardholder> cards;
    try {
        cards = adddoor::cardholders(m_dm.database(), s);
    } catch (const db::Error& e) {
        m_messages.error(e.text());
        return;
    }
    const Progress progress = progressbar::bind(PBar, nullptr, progressbar::Paint::Window);
    // The bar is scaled to the number of cards, and grant receives the matching step function.
    progress.begin(cards.size());
    m_running = true;
    updateCommands();
    adddoor::grant(m_dm.database(), m_session, m_clock, m_doors, ComboD->currentData().toInt(), cards, m_send,
                   m_messages, progress.step);
    m_running = false;
    updateCommands();
    // Returns the bar to its start, so a second run in the same dialog does not begin with a full
    // one.
    progressbar::reset(PBar);
}
