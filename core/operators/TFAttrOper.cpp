/*
 * Builds the operator editor from a table of rights and moves one operator between its fields and
 * the database. The constructor makes a checkbox for each table entry and hangs the right's letter
 * on it as a property. fill() ticks the boxes whose letters occur in the decoded rights text, and
 * BBSaveClick() collects the letters of the ticked ones again. InsMod and CdOper carry the mode
 * and the operator's id between the opener, fill() and the save.
 */
#include "core/operators/TFAttrOper.h"

#include "core/data/TDMFirm.h"
#include "core/data/TMainDM.h"
#include "core/operators/operators.h"
#include "shared/actionbutton.h"
#include "shared/bookbox.h"
#include "shared/codec.h"
#include "shared/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

const QList<TFAttrOper::RightBox>& TFAttrOper::rightBoxes()
{
    // The order is the order on screen, and entries of one group must stand together, or the group
    // is drawn twice. A letter is what ties a box to the stored rights, so changing one changes
    // the meaning of rows already saved. It must be exactly one character: saving takes only the
    // first, and an empty one would match every operator. B and E each stand twice, once for
    // employees and once for visitors, and name the same right in both places.
    static const QList<RightBox> list = {
        {"ChState", 0, nullptr, "Настройки для подразделений и штатного расписания", "Д"},
        {"ChN", 0, nullptr, "Изменение настроек программы", "N"},
        {"ChR", 0, nullptr, "Подготовка отчетов", "R"},
        {"ChK", 0, nullptr, "Регистрация карт", "K"},
        {"ChF", 0, nullptr, "Работа со свободными картами", "F"},
        {"ChTest", 0, nullptr, "Тест карты доступа", "Ж"},
        {"ChProto", 0, nullptr, "Просмотр протокола", "Л"},
        {"ChB", 1, "Чёрный список", "Просмотр", "B"},
        {"ChE", 1, "Чёрный список", "Редактирование", "E"},
        {"ChV", 1, "Пропуска", "Выдача карт доступа", "V"},
        {"ChZ", 1, "Пропуска", "Замена карт доступа", "Z"},
        {"ChNumPr", 1, "Пропуска", "Изменение номера пропуска", "З"},
        {"ChP", 1, "Список пользователей", "Просмотр данных", "P"},
        {"ChU", 1, "Список пользователей", "Редактирование данных", "U"},
        {"ChA", 1, "Список пользователей", "Добавление пользователей", "A"},
        {"ChBlock", 1, "Список пользователей", "Просмотр + блокирование карты", "Ч"},
        {"ChEdAlien", 1, "Список пользователей", "Заливка списка подрядчиков/арендаторов", "У"},
        {"ChS", 1, "Список пользователей", "Работа со штатными сотрудниками", "S"},
        {"ChI", 1, "Список пользователей", "Работа с сотрудниками сторонних организаций", "I"},
        {"ChQ", 2, nullptr, "Составление заявок", "Q"},
        {"ChL", 2, nullptr, "Редактирование списка постоянных посетителей", "L"},
        {"ChW", 2, nullptr, "Выдача гостевых карт по заявке", "W"},
        {"ChJ", 2, nullptr, "Подготовка отчетов", "J"},
        {"ChD", 2, nullptr, "Выдача гостевых карт по инициативе оператора", "D"},
        {"ChC", 2, nullptr, "Визирование заявок", "C"},
        {"ChB1", 2, "Чёрный список", "Просмотр", "B"},
        {"ChE1", 2, "Чёрный список", "Редактирование", "E"},
        {"ChG", 3, nullptr, "Выдача бумажных транспортных пропусков", "G"},
        {"ChO", 3, nullptr, "Учет ввоза-вывоза", "O"},
        {"ChT", 3, nullptr, "Подготовка отчета по выданным пропускам", "T"},
        {"ChY", 3, nullptr, "Просмотр архива", "Y"},
        {"ChH", 3, nullptr, "Выдача транспортных карт-пропусков", "H"},
        {"ChX", 3, nullptr, "Подготовка отчета по ввозу-вывозу ТМЦ", "X"},
        {"ChM", 3, nullptr, "Чёрный список автомобилей", "M"},
    };
    return list;
}

TFAttrOper::TFAttrOper(TMainDM& dm, IMessages& messages, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_messages(messages)
{
    setObjectName(QStringLiteral("FAttrOper"));
    setWindowTitle(QStringLiteral("Свойства оператора"));
    setProperty("helpContext", 109);

    auto edit = [this](const char* name, int length) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(length);
        return e;
    };
    EF_Name = edit("EF_Name", 64);
    ES_Name = edit("ES_Name", 64);
    EM_Name = edit("EM_Name", 64);
    ENick = edit("ENick", 25);
    // Lets eventFilter() see the focus arriving, so that an empty nickname can be proposed from
    // the surname.
    ENick->installEventFilter(this);
    EPass = edit("EPass", 20);
    EPass2 = edit("EPass2", 20);
    EPass->setEchoMode(QLineEdit::Password);
    EPass2->setEchoMode(QLineEdit::Password);
    ChSAdm = new QCheckBox(QStringLiteral("СуперАдмин"), this);
    ChSAdm->setObjectName(QStringLiteral("ChSAdm"));
    ComboPlant = bookBox(this);
    ComboPlant->setObjectName(QStringLiteral("ComboPlant"));
    {
        // The enterprises are read once, in a short transaction of their own that ends with this
        // block. Column 0 becomes the item's data and column 1 its text.
        db::Transaction tr(m_dm.database(), db::Transaction::ReadOnly);
        for (const QVariantList& r : db::selectAll(tr, QString::fromUtf8(firmsql::QPlant)))
            ComboPlant->addItem(r.value(1).toString(), r.value(0).toInt());
        tr.commit();
    }
    // Without this the first enterprise would be chosen by itself and saved for an operator who
    // was given none.
    ComboPlant->setCurrentIndex(-1);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Фамилия:"), EF_Name);
    form->addRow(QStringLiteral("Имя:"), ES_Name);
    form->addRow(QStringLiteral("Отчество:"), EM_Name);
    form->addRow(QStringLiteral("Имя в системе:"), ENick);
    form->addRow(QStringLiteral("Введите пароль:"), EPass);
    form->addRow(QStringLiteral("Подтвердите пароль:"), EPass2);
    form->addRow(QString(), ChSAdm);
    form->addRow(QStringLiteral("Работа с предприятием:"), ComboPlant);

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    const QStringList pageCaptions{
        QStringLiteral(" Общие атрибуты "), QStringLiteral(" Работа с сотрудниками "),
        QStringLiteral(" Работа с посетителями "), QStringLiteral(" Работа с автотранспортом")};
    // Indexed by RightBox::page, so the captions above must keep the order of the page numbers 0
    // to 3.
    QList<QVBoxLayout*> pageLayouts;
    for (const QString& caption : pageCaptions) {
        auto* page = new QWidget(Pages);
        pageLayouts << new QVBoxLayout(page);
        Pages->addTab(page, caption);
    }
    QGroupBox* group = nullptr;
    for (const RightBox& b : rightBoxes()) {
        QVBoxLayout* target = pageLayouts[b.page];
        if (b.group) {
            const QString title = QString::fromUtf8(b.group);
            // A new group box starts when the title or the page changes. ChV, ChZ and ChNumPr
            // share one box titled "Пропуска"; ChP, with another title, opens the next.
            if (!group || group->title() != title || group->parentWidget() != Pages->widget(b.page)) {
                group = new QGroupBox(title, Pages->widget(b.page));
                new QVBoxLayout(group);
                target->addWidget(group);
            }
        } else {
            // An ungrouped right ends the current group, so a later entry with the same title gets
            // a box of its own.
            group = nullptr;
        }
        auto* box = new QCheckBox(QString::fromUtf8(b.caption),
                                  group ? static_cast<QWidget*>(group) : Pages->widget(b.page));
        box->setObjectName(QString::fromLatin1(b.name));
        box->setProperty("letter", QString::fromUtf8(b.letter));
        (group ? static_cast<QVBoxLayout*>(group->layout()) : target)->addWidget(box);
        // Kept flat across pages and groups, so that filling, saving and box() need not know the
        // layout.
        m_boxes << box;
    }
    // The stretch takes up the spare height and keeps the boxes at the top of each page.
    for (QVBoxLayout* l : pageLayouts)
        l->addStretch();
    Pages->setCurrentIndex(0);

    auto* buttons = new QDialogButtonBox(this);
    BBSave = buttons->addButton(QStringLiteral("Сохранить"), QDialogButtonBox::AcceptRole);
    BBSave->setObjectName(QStringLiteral("BBSave"));
    BBClose = buttons->addButton(QStringLiteral("Выход"), QDialogButtonBox::RejectRole);
    BBClose->setObjectName(QStringLiteral("BBClose"));
    // Only the box's rejected signal is connected to the dialog. Saving closes it from
    // BBSaveClick() after success; connecting accepted as well would close the editor on a refused
    // save.
    addButtonCommand(this, BBSave, [this] { BBSaveClick(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Pages, 1);
    layout->addWidget(buttons);
}

QCheckBox* TFAttrOper::box(const QString& name) const
{
    for (QCheckBox* b : m_boxes)
        if (b->objectName() == name)
            return b;
    // Null for an unknown name, so callers must check or use a name from rightBoxes().
    return nullptr;
}

void TFAttrOper::setPlant(int plantId)
{
    // findData() gives -1 for an id not in the list, and index -1 leaves the chooser empty.
    ComboPlant->setCurrentIndex(ComboPlant->findData(plantId));
}

void TFAttrOper::fill(const login::OperatorRow& row)
{
    // Switches the editor to changing an existing row. Nothing in this class sets InsMod to true,
    // so the opener does that for a new operator.
    InsMod = false;
    CdOper = row.OPER_ID;
    m_loaded.clear();
    // Each text as stored (a row made by hand has its text only).
    const std::tuple<QLineEdit*, const char*, const QString&> texts[] = {{EF_Name, "F_NAME", row.F_NAME},
                                                                         {ES_Name, "S_NAME", row.S_NAME},
                                                                         {EM_Name, "M_NAME", row.M_NAME},
                                                                         {ENick, "NICKNAME", row.NICKNAME}};
    // The stored value is preferred and the row's plain text is the fallback. The tuples hold
    // references into row, which outlives the loop.
    for (const auto& [field, column, text] : texts)
        m_loaded.load(field, QLatin1String(column), row.stored.value(QLatin1String(column), text));
    // Both fields get the decoded password, so they agree when the operator is saved without
    // touching them.
    const QString password = XorDecodeText(row.PASSW);
    EPass->setText(password);
    EPass2->setText(password);
    ChSAdm->setChecked(row.SA == QLatin1String("1"));
    const QString letters = XorDecodeText(row.PRIV);
    // With the decoded text "RK" the boxes ChR and ChK are ticked and the others cleared,
    // including ticks left from an earlier fill. The comparison is case-sensitive, and the
    // Cyrillic З of ChNumPr differs from the Latin Z of ChZ.
    for (QCheckBox* b : m_boxes)
        b->setChecked(letters.contains(b->property("letter").toString()));
    // A null enterprise is looked up as 0, which leaves the chooser empty unless some enterprise
    // has that id.
    setPlant(row.PLANT_ID.isNull() ? 0 : row.PLANT_ID.toInt());
}

void TFAttrOper::ENickEnter()
{
    // A nickname already typed is never overwritten. The field holds 25 characters and the surname
    // up to 64, so a surname of 30 is cut to its first 25.
    if (ENick->text().isEmpty() && !EF_Name->text().isEmpty())
        ENick->setText(EF_Name->text());
}

bool TFAttrOper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ENick && event->type() == QEvent::FocusIn)
        ENickEnter();
    // The event is passed on and not swallowed, so the field still takes the focus as usual.
    return QDialog::eventFilter(watched, event);
}

void TFAttrOper::BBSaveClick()
{
    operators::OperatorEdit e;
    e.insMod = InsMod;
    e.cdOper = CdOper;
    e.fName = EF_Name->text();
    e.sName = ES_Name->text();
    e.mName = EM_Name->text();
    e.nick = ENick->text();
    e.kept = m_loaded.kept();
    e.pass = EPass->text();
    e.pass2 = EPass2->text();
    e.superAdmin = ChSAdm->isChecked();
    // With no enterprise chosen, plantId stays as OperatorEdit initialises it.
    if (ComboPlant->currentIndex() >= 0)
        e.plantId = ComboPlant->currentData().toInt();
    // A letter shared by two boxes is included when either is ticked, so withdrawing the right B
    // means clearing both ChB and ChB1.
    for (QCheckBox* b : m_boxes)
        if (b->isChecked())
            e.ticked.insert(b->property("letter").toString().at(0));

    // Checked before the database is touched; a refusal leaves the editor open with its fields as
    // typed.
    const QString refusal = operators::check(e);
    if (!refusal.isEmpty()) {
        m_messages.error(refusal);
        return;
    }
    try {
        // The id returned by the save is left in CdOper for the opener to read. If the save
        // throws, the assignment does not happen and CdOper keeps its former value.
        CdOper = operators::save(m_dm.database(), e);
    } catch (const std::exception&) {
        operators::reportActionError(m_messages, m_dm);
        return;
    }
    accept();
}
