/*
 * Shows the reader settings in a modal window and writes them back to the settings file. The
 * constructor builds the controls, lists the ports and then selects the stored values; BBSaveClick
 * writes the fields and closes the window only if no write threw. A stored port or type that is
 * not in its list leaves that box unselected, and saving then skips its key. openReaderSettings
 * ties the window to the session's file and to the help.
 */
#include "core/reader/TFParam.h"

#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/reader/readersettings.h"
#include "shared/actionbutton.h"
#include "shared/help.h"
#include "shared/inifile.h"
#include "shared/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QVBoxLayout>

#include <exception>

// The sort is by text, not by number, so COM10 comes before COM2.
QStringList systemSerialPorts()
{
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names.append(info.portName());
    names.sort();
    return names;
}

namespace
{

// The range is 1 ms to one hour. QSpinBox clamps what it is given, so a stored 0 is shown as 1 and
// would be saved as 1.
QSpinBox* msField(const QString& name, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(1, 3600000);
    box->setSingleStep(100);
    return box;
}

} // namespace

TFParam::TFParam(IniFile& ini, IMessages& messages, bool isWinAdmin, QWidget* parent,
                 const std::function<QStringList()>& ports)
    : QDialog(parent), m_ini(ini), m_messages(messages)
{
    using namespace readersettings;
    setObjectName(QStringLiteral("FParam"));
    setWindowTitle(QStringLiteral("Настройки считывателя"));

    ComboPort = new QComboBox(this);
    ComboPort->setObjectName(QStringLiteral("ComboPort"));
    ComboTip = new QComboBox(this);
    ComboTip->setObjectName(QStringLiteral("ComboTip"));
    // These texts are also the stored values: the constructor looks the type up by text and
    // BBSaveClick writes the current text. Rewording one would stop existing files from matching
    // it.
    ComboTip->addItems({QStringLiteral("Netronix"), QStringLiteral("ЗРН")});
    CETime = msField(QStringLiteral("CETime"), this);
    CEHold = msField(QStringLiteral("CEHold"), this);
    ChHID = new QCheckBox(QStringLiteral("Считыватель HID"), this);
    ChHID->setObjectName(QStringLiteral("ChHID"));
    auto* buttons = new QDialogButtonBox(this);
    BBSave = buttons->addButton(QStringLiteral("Сохранить"), QDialogButtonBox::AcceptRole);
    BBSave->setObjectName(QStringLiteral("BBSave"));
    BBSave->setDefault(true);
    BBClose = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    BBClose->setObjectName(QStringLiteral("BBClose"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Использовать порт:"), ComboPort);
    form->addRow(QStringLiteral("Тип считывателя:"), ComboTip);
    form->addRow(QStringLiteral("Тайм аут, (мс):"), CETime);
    form->addRow(QStringLiteral("Интервал задержки, (мс):"), CEHold);
    form->addRow(ChHID);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &TFParam::BBSaveClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The program's F1 filter reads the window's page; the shortcut serves where none is installed.
    help::setHelpContext(this, HelpContext);
    // showHelp is tested when the key is pressed, because the opener assigns it only after the
    // constructor has returned.
    addCommand(this, QStringLiteral("Справка"), Qt::Key_F1, [this] {
        if (showHelp)
            showHelp(HelpContext);
    })->setObjectName(QStringLiteral("actHelp"));

    // An empty ports function is accepted and counts as no ports, which can bring up the message
    // below before the window is shown.
    const QStringList names = ports ? ports() : QStringList();
    ComboPort->addItems(names);
    if (names.isEmpty() && !isWinAdmin)
        m_messages.information(QStringLiteral("Программа запущена под обычным пользователем. Возможно, вам "
                                              "нужны права администратора для получения списка COM-портов."));

    const ReaderSettings s = ReaderSettings::read(m_ini);
    // Must follow addItems, which selects the first entry of an empty box by itself. If the file
    // names COM7 and it is not listed, findText returns -1 and the selection is cleared, so a save
    // does not replace COM7 with the first port.
    ComboPort->setCurrentIndex(ComboPort->findText(s.port));
    ComboTip->setCurrentIndex(ComboTip->findText(s.type));
    CETime->setValue(s.timeout);
    CEHold->setValue(s.hold);
    ChHID->setChecked(s.hid);
}

void TFParam::BBSaveClick()
{
    using namespace readersettings;
    try {
        if (ComboPort->currentIndex() >= 0)
            m_ini.writeString(section(), keyPort(), ComboPort->currentText());
        m_ini.writeInteger(section(), keyTimeout(), CETime->value());
        m_ini.writeInteger(section(), keyHold(), CEHold->value());
        if (ComboTip->currentIndex() >= 0)
            m_ini.writeString(section(), keyType(), ComboTip->currentText());
        m_ini.writeBool(section(), keyHid(), ChHID->isChecked());
    } catch (const std::exception& e) {
        m_messages.error(QString::fromUtf8(e.what()));
        return;
    }
    accept();
}

// Returns false both when the session has no settings file and when the window is cancelled. The
// lambda may hold dm by reference because exec blocks and the window is destroyed before this
// function returns.
bool openReaderSettings(TMainDM& dm, TOperatorSession& session, IMessages& messages, QWidget* parent)
{
    if (!session.Ini)
        return false;
    TFParam window(*session.Ini, messages, session.IsWinAdmin, parent);
    window.showHelp = [&dm](int context) {
        bool callHelp = true;
        dm.HH(1, context, callHelp);
    };
    return window.exec() == QDialog::Accepted;
}
