/*
 * Runs two dialogs that share a folder row and a button row and follow the same course. The
 * constructor shows the remembered settings; the accept handler checks the input in order, and the
 * first check that fails leaves the dialog open. Only when all checks pass are the settings
 * written and the dialog accepted. Neither dialog touches the files in the folder, so the choices
 * are left for the caller in DirL, type() and date().
 */
#include "employees/group/TFStOrg.h"

#include "employees/group/groupload.h"
#include "shared/bookbox.h"
#include "shared/captionroom.h"
#include "shared/datefield.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

constexpr int HelpContext = 112;

QString pickFolder(QWidget* parent, const QString& start)
{
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("Выбор директории"), start);
}

// The folder row: the path and the chooser button, which runs choose (the
// folder dialog unless a test replaced it) from the path shown.
QHBoxLayout* folderRow(QWidget* parent, QLineEdit*& edit, QToolButton*& button,
                       std::function<QString(const QString& start)>& choose)
{
    // edit and button are references to the dialog's own pointers, so these assignments are what
    // set DirL and SBDir.
    edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("DirL"));
    button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("SBDir"));
    button->setText(QStringLiteral("..."));
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(button);
    choose = [parent](const QString& start) { return pickFolder(parent, start); };
    // The edit pointer is copied, but choose is held by reference to the dialog's chooseFolder. A
    // function assigned there later is thus the one a click runs, and chooseFolder must live as
    // long as the button can be clicked.
    QObject::connect(button, &QToolButton::clicked, parent, [edit, &choose] {
        const QString chosen = choose(edit->text());
        // A cancelled folder dialog returns an empty string, and the path already shown is then
        // kept.
        if (!chosen.isEmpty())
            edit->setText(QDir::toNativeSeparators(chosen));
    });
    return row;
}

// The bottom row: the button that accepts (okText) and "Отмена".
QDialogButtonBox* buttonRow(QWidget* parent, const QString& okText, QPushButton*& ok, QPushButton*& cancel)
{
    auto* row = new QDialogButtonBox(parent);
    ok = row->addButton(okText, QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BBOk"));
    ok->setDefault(true);
    cancel = row->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BBCancel"));
    return row;
}

// A folder remembered in the settings is shown only when it is there.
QString shownFolder(const QString& folder)
{
    // The test for an empty string is needed because QDir takes an empty path as the current
    // directory, which would pass the exists() test.
    return !folder.isEmpty() && QDir(folder).exists() ? folder : QString();
}

} // namespace

QString noFolderText()
{
    return QStringLiteral("Укажите путь к файлам-формам!");
}

TFStOrg::TFStOrg(db::Database& database, IniFile& ini, const QString& exeDir, IMessages& messages,
                 QWidget* parent)
    : QDialog(parent), m_ini(ini), m_messages(messages)
{
    setObjectName(QStringLiteral("FStOrg"));
    setWindowTitle(QStringLiteral("Загрузка данных о сотрудниках сторонней организации из файла-формы"));
    roomForCaption(this);
    setProperty("helpContext", HelpContext);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Укажите директорию, в которой лежат файлы"), this));
    layout->addLayout(folderRow(this, DirL, SBDir, chooseFolder));
    layout->addWidget(
        new QLabel(QStringLiteral("Выберите тип пользователя для загружаемых сотрудников"), this));
    ComboTip = bookBox(this);
    ComboTip->setObjectName(QStringLiteral("ComboTip"));
    layout->addWidget(ComboTip);
    QDialogButtonBox* buttons = buttonRow(this, QStringLiteral("Обработать"), BBOk, BBCancel);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &TFStOrg::BBOkClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Code 0 marks the blank entry, which BBOkClick() refuses, so a type must be chosen on purpose
    // unless a remembered one is found below.
    ComboTip->addItem(QString(), 0);
    db::Transaction tr(database, db::Transaction::ReadOnly);
    tr.start();
    for (const QVariantList& r :
         db::selectAll(tr, QStringLiteral("select CLI_KIND, KIND_OPIS from CLITYPES where INDICATION='0' "
                                          "order by CLI_KIND")))
        ComboTip->addItem(r[1].toString(), r[0].toInt());
    tr.commit();

    const groupload::Settings s = groupload::readSettings(ini, exeDir);
    if (s.type > 0) {
        // A remembered type that is no longer among the rows read gives -1, and the blank entry
        // stays selected.
        const int i = ComboTip->findData(s.type);
        if (i >= 0)
            ComboTip->setCurrentIndex(i);
    }
    DirL->setText(shownFolder(s.files));
}

// Gives 0 for the blank entry and also when nothing is selected, since an invalid QVariant
// converts to 0.
int TFStOrg::type() const
{
    return ComboTip->currentData().toInt();
}

void TFStOrg::BBOkClick()
{
    // A path of spaces alone counts as empty, and the same trimming is applied to the value that
    // is stored.
    if (DirL->text().trimmed().isEmpty()) {
        m_messages.error(noFolderText());
        return;
    }
    if (type() <= 0) {
        m_messages.error(QStringLiteral("Укажите тип пользователя!"));
        return;
    }
    // The settings are written before accept(), so they are already in place when exec() returns
    // to the caller.
    groupload::writeLoadSettings(m_ini, DirL->text().trimmed(), type());
    accept();
}

TFPropOrg::TFPropOrg(IniFile& ini, const QString& exeDir, IMessages& messages, QWidget* parent)
    : QDialog(parent), m_ini(ini), m_messages(messages)
{
    setObjectName(QStringLiteral("FPropOrg"));
    setWindowTitle(
        QStringLiteral("Продление пропуска сотрудникам сторонней организации, перечисленным в файле"));
    roomForCaption(this);
    setProperty("helpContext", HelpContext);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Укажите директорию, в которой лежат файлы"), this));
    layout->addLayout(folderRow(this, DirL, SBDir, chooseFolder));
    layout->addWidget(new QLabel(QStringLiteral("Укажите дату до которой продлить:"), this));
    DE = new DateField(this);
    DE->setObjectName(QStringLiteral("DE"));
    layout->addWidget(DE, 0, Qt::AlignLeft);
    QDialogButtonBox* buttons = buttonRow(this, QStringLiteral("Выполнить"), BBOk, BBCancel);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &TFPropOrg::BBOkClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The extension keeps a folder of its own: it is read from the extension setting, while
    // TFStOrg reads files.
    DirL->setText(shownFolder(groupload::readSettings(ini, exeDir).extension));
}

QDate TFPropOrg::date() const
{
    return DE->date();
}

void TFPropOrg::setDate(const QDate& date)
{
    DE->setDate(date);
}

void TFPropOrg::BBOkClick()
{
    // This has to come before the test of date() below. There an invalid date means a field left
    // empty, so unreadable text that got that far would be offered as an extension to the end of
    // the lease.
    if (!checkDates(m_messages, {DE}))
        return;
    if (DirL->text().trimmed().isEmpty()) {
        m_messages.error(noFolderText());
        return;
    }
    // The question is asked only when there is no date. Answering no returns to the open dialog;
    // answering yes accepts it with a null date, which the caller must be ready to get from
    // date().
    if (!date().isValid() && !m_messages.question(QStringLiteral(
                                 "Дата продления не указана. Продлить пропуска сотрудникам организации до "
                                 "даты окончания аренды?")))
        return;
    // Only the folder is remembered; the date has to be entered anew each time.
    groupload::writeExtensionSettings(m_ini, DirL->text().trimmed());
    accept();
}
