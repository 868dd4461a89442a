#include "firstrun/TFFactors.h"

#include "firstrun/firstrun.h"
#include "shared/db.h"
#include "shared/help.h"
#include "shared/messages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace firstrun
{

namespace
{

constexpr int RoleCliKind = Qt::UserRole;
constexpr int RoleDirty = Qt::UserRole + 1;

} // namespace

TFFactors::TFFactors(db::Database& database, IMessages& messages, QWidget* parent)
    : QDialog(parent), m_db(database), m_messages(messages)
{
    setObjectName(QStringLiteral("FFactors"));
    // The user-types page of the workstation's "Параметры" window: its page.
    help::setHelpContext(this, 106);
    setWindowTitle(QStringLiteral("Параметры"));

    GridTp = new QTableWidget(0, 2, this);
    GridTp->setObjectName(QStringLiteral("GridTp"));
    GridTp->setHorizontalHeaderLabels({QStringLiteral("Тип"), QStringLiteral("Использовать")});
    GridTp->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    GridTp->horizontalHeader()->setSectionResizeMode(ColKind, QHeaderView::ResizeToContents);
    GridTp->verticalHeader()->setVisible(false);
    GridTp->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridTp->setSelectionMode(QAbstractItemView::SingleSelection);

    BBInsert = new QPushButton(QStringLiteral("Добавить"), this);
    BBInsert->setObjectName(QStringLiteral("BBInsert"));
    BBDelete = new QPushButton(QStringLiteral("Удалить"), this);
    BBDelete->setObjectName(QStringLiteral("BBDelete"));
    BBSave = new QPushButton(QStringLiteral("Сохранить"), this);
    BBSave->setObjectName(QStringLiteral("BBSave"));
    BBClose = new QPushButton(QStringLiteral("Выход"), this);
    BBClose->setObjectName(QStringLiteral("BBClose"));

    auto* navigator = new QHBoxLayout;
    navigator->addWidget(BBInsert);
    navigator->addWidget(BBDelete);
    navigator->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BBSave);
    buttons->addWidget(BBClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(navigator);
    layout->addWidget(GridTp);
    layout->addLayout(buttons);
    resize(520, 360);

    connect(BBInsert, &QPushButton::clicked, this, &TFFactors::insertRow);
    connect(BBDelete, &QPushButton::clicked, this, &TFFactors::deleteCurrent);
    connect(BBSave, &QPushButton::clicked, this, [this] { post(); });
    connect(BBClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(GridTp, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_filling && item->column() == ColName)
            setDirty(item->row(), true);
    });
    // Leaving an edited row posts it, as a data grid does.
    connect(GridTp, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) {
        if (!m_filling && previousRow >= 0 && previousRow != row && previousRow < GridTp->rowCount() &&
            isDirty(previousRow))
            postRow(previousRow);
    });

    openList();
}

void TFFactors::openList()
{
    QList<UserType> types;
    try {
        types = userTypesByKind(m_db);
    } catch (const db::Error& e) {
        m_messages.error(e.text());
    }
    m_filling = true;
    GridTp->setRowCount(0);
    m_filling = false;
    for (const UserType& t : types)
        addRow(t.cliKind, t.name, t.indication);
}

void TFFactors::addRow(int cliKind, const QString& name, const QString& indication)
{
    m_filling = true;
    const int row = GridTp->rowCount();
    GridTp->insertRow(row);
    auto* item = new QTableWidgetItem(name);
    item->setData(RoleCliKind, cliKind);
    item->setData(RoleDirty, false);
    GridTp->setItem(row, ColName, item);
    auto* box = new QComboBox;
    box->addItem(QString());
    for (const QString& v : userKindValues())
        box->addItem(userKindText(v), v);
    box->setCurrentIndex(qMax(0, box->findData(indication)));
    GridTp->setCellWidget(row, ColKind, box);
    connect(box, &QComboBox::currentIndexChanged, this, [this, box] {
        if (!m_filling)
            setDirty(rowOf(box), true);
    });
    m_filling = false;
}

int TFFactors::rowOf(const QWidget* cellWidget) const
{
    for (int r = 0; r < GridTp->rowCount(); ++r)
        if (GridTp->cellWidget(r, ColKind) == cellWidget)
            return r;
    return -1;
}

QComboBox* TFFactors::kindBox(int row) const
{
    return qobject_cast<QComboBox*>(GridTp->cellWidget(row, ColKind));
}

int TFFactors::cliKind(int row) const
{
    return GridTp->item(row, ColName)->data(RoleCliKind).toInt();
}

bool TFFactors::isDirty(int row) const
{
    return GridTp->item(row, ColName)->data(RoleDirty).toBool();
}

void TFFactors::setDirty(int row, bool dirty)
{
    if (row < 0)
        return;
    m_filling = true;
    GridTp->item(row, ColName)->setData(RoleDirty, dirty);
    m_filling = false;
}

void TFFactors::insertRow()
{
    addRow(0, QString(), QString());
    const int row = GridTp->rowCount() - 1;
    setDirty(row, true);
    GridTp->setCurrentCell(row, ColName);
    GridTp->editItem(GridTp->item(row, ColName));
}

bool TFFactors::postRow(int row)
{
    UserType t;
    t.cliKind = cliKind(row);
    t.name = GridTp->item(row, ColName)->text();
    t.indication = kindBox(row)->currentData().toString();
    try {
        if (t.cliKind == 0) {
            const int n = insertUserType(m_db, t.name, t.indication);
            m_filling = true;
            GridTp->item(row, ColName)->setData(RoleCliKind, n);
            m_filling = false;
        } else {
            updateUserType(m_db, t);
        }
    } catch (const db::Error& e) {
        m_messages.error(e.text());
        return false;
    }
    setDirty(row, false);
    return true;
}

bool TFFactors::post()
{
    bool ok = true;
    for (int r = 0; r < GridTp->rowCount(); ++r)
        if (isDirty(r))
            ok = postRow(r) && ok;
    return ok;
}

void TFFactors::deleteCurrent()
{
    const int row = GridTp->currentRow();
    if (row < 0)
        return;
    if (!m_messages.question(QStringLiteral("Удалить запись?")))
        return;
    const int n = cliKind(row);
    if (n != 0) {
        try {
            deleteUserType(m_db, n);
        } catch (const db::Error& e) {
            m_messages.error(e.text());
            return;
        }
    }
    m_filling = true;
    GridTp->removeRow(row);
    m_filling = false;
}

} // namespace firstrun
