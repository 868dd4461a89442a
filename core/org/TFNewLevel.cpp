/*
 * Offers the departments of one enterprise and returns the chosen code and name. Departments are
 * read into lists in memory, and fillDeps() rebuilds the combo box from one of them whenever the
 * enterprise or the check box changes. The full list is read once at creation; the list of those
 * outside the structure is read when first needed and dropped when the box is unchecked.
 */
#include "core/org/TFNewLevel.h"

#include "core/data/session.h"
#include "shared/bookbox.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
const QString Section = QStringLiteral("FNewLevel");
const QString Key = QStringLiteral("NoStruct");
} // namespace

TFNewLevel::TFNewLevel(db::Database& database, const TOperatorSession& session, IniFile* ini,
                       IMessages& messages, QWidget* parent)
    : QDialog(parent), m_db(database), m_ini(ini), m_messages(messages), m_fullNames(session.FullDepNames)
{
    setObjectName(QStringLiteral("FNewLevel"));
    setWindowTitle(QStringLiteral("Новый уровень"));
    ComboPlant = bookBox(this);
    ComboPlant->setObjectName(QStringLiteral("ComboPlant"));
    GB = new QGroupBox(QStringLiteral("Выберите подразделение"), this);
    GB->setObjectName(QStringLiteral("GB"));
    ChStr = new QCheckBox(QStringLiteral("Показывать только те, которых нет в структуре"), GB);
    ChStr->setObjectName(QStringLiteral("ChStr"));
    ComboDep = bookBox(GB);
    ComboDep->setObjectName(QStringLiteral("ComboDep"));
    ComboDep->setMaxVisibleItems(14);
    ComboDep->setMinimumWidth(360);
    auto* buttons = new QDialogButtonBox(this);
    BBOk = buttons->addButton(QStringLiteral("Записать"), QDialogButtonBox::AcceptRole);
    BBOk->setObjectName(QStringLiteral("BBOk"));
    BBCancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    BBCancel->setObjectName(QStringLiteral("BBCancel"));

    auto* gb = new QVBoxLayout(GB);
    gb->addWidget(ChStr);
    gb->addWidget(ComboDep);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Предприятие:"), ComboPlant);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(GB);
    layout->addWidget(buttons);

    {
        db::Transaction tr(m_db, db::Transaction::ReadOnly);
        for (const QVariantList& r :
             db::selectAll(tr, QStringLiteral("select PLANT_ID, NAME from PLANTS order by PLANT_ID")))
            ComboPlant->addItem(r[1].toString(), r[0].toInt());
        tr.commit();
    }
    // An operator who is no superadmin has only his own enterprise's departments read, which goes
    // with ComboPlant being disabled for him below.
    if (session.IsSuperAdmin)
        m_deps = readDeps(
            QStringLiteral("select CODE, NAME, FULL_NAME, PLANT_ID from DEPARTMENT order by NAME"), {});
    else
        m_deps = readDeps(
            QStringLiteral(
                "select CODE, NAME, FULL_NAME, PLANT_ID from DEPARTMENT where PLANT_ID=? order by NAME"),
            {session.OperPlantId});
    ComboPlant->setEnabled(session.IsSuperAdmin);
    // Without an ini file the box starts unchecked. It is set before setPlant(), whose fillDeps()
    // picks the list by it.
    ChStr->setChecked(m_ini && m_ini->readBool(Section, Key, false));
    setPlant(session.OperPlantId);

    // Connected after the first filling, so adding the enterprises above does not call fillDeps()
    // before the lists are read.
    connect(ComboPlant, &QComboBox::currentIndexChanged, this, [this] { fillDeps(); });
    connect(ChStr, &QCheckBox::clicked, this, &TFNewLevel::ChStrClick);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFNewLevel::BBOkClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QList<TFNewLevel::Dep> TFNewLevel::readDeps(const QString& sql, const QVariantList& params)
{
    QList<Dep> out;
    db::Transaction tr(m_db, db::Transaction::ReadOnly);
    // The text is FULL_NAME or NAME by the session's setting. A null PLANT_ID becomes -1, since
    // toInt() would turn it into 0 and mix it with a real 0.
    for (const QVariantList& r : db::selectAll(tr, sql, params))
        out.append({r[0].toInt(), (m_fullNames ? r[2] : r[1]).toString(), r[3].isNull() ? -1 : r[3].toInt()});
    tr.commit();
    return out;
}

// An enterprise not in the box leaves the choice as it was. fillDeps() is called directly because
// the index signal does not come when the index stays the same.
void TFNewLevel::setPlant(int plantId)
{
    const int i = ComboPlant->findData(plantId);
    if (i >= 0 && i != ComboPlant->currentIndex())
        ComboPlant->setCurrentIndex(i);
    fillDeps();
}

int TFNewLevel::plant() const
{
    return ComboPlant->currentIndex() >= 0 ? ComboPlant->currentData().toInt() : -1;
}

void TFNewLevel::fillDeps()
{
    // The flag, not an empty m_depS, tells that the list was read; otherwise an empty result would
    // be queried again at each change of enterprise.
    if (ChStr->isChecked() && !m_depSOpen) {
        m_depS = readDeps(
            QStringLiteral("select CODE, NAME, FULL_NAME, PLANT_ID from DEPARTMENT where CODE not in "
                           "(select CHILD_ID from STRUCTURE) order by NAME"),
            {});
        m_depSOpen = true;
    }
    const QList<Dep>& list = ChStr->isChecked() ? m_depS : m_deps;
    const int p = plant();
    ComboDep->clear();
    // Neither list is sure to hold a single enterprise, so both are filtered: with enterprise 3
    // chosen, a row with plant 5 is left out.
    for (const Dep& d : list)
        if (d.plant == p)
            ComboDep->addItem(d.text, d.code);
    // Nothing is preselected, so BBOkClick() can tell that no choice was made.
    ComboDep->setCurrentIndex(-1);
}

void TFNewLevel::ChStrClick()
{
    // Saved at the click, so the setting is kept even if the dialog is then cancelled.
    if (m_ini)
        m_ini->writeBool(Section, Key, ChStr->isChecked());
    if (!ChStr->isChecked()) {
        // Dropped so that the next tick reads the structure anew.
        m_depS.clear();
        m_depSOpen = false;
    }
    fillDeps();
}

void TFNewLevel::BBOkClick()
{
    if (ComboDep->currentIndex() < 0) {
        m_messages.error(QStringLiteral("Подразделение не выбрано!"));
        return;
    }
    const int code = ComboDep->currentData().toInt();
    // The department the dialog was opened for cannot be chosen for itself: with CPar 12, choosing
    // code 12 gives the message and the dialog stays open.
    if (code == CPar) {
        m_messages.error(QStringLiteral("Подразделение уже есть в дереве!"));
        return;
    }
    CDp = code;
    NDp = ComboDep->currentText();
    accept();
}
