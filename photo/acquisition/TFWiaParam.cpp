/*
 * Edits the scanner settings in up to three groups and saves them to the settings file. The
 * constructor fills the fields from a WiaParamForm and hides the groups it turns off; form() reads
 * the fields back. Saving closes the window only when the write succeeds, and the defaults button
 * changes fields without saving. The settings file and message boxes are held by reference and
 * must outlive the dialog, while the form and defaults are copied.
 */
#include "photo/acquisition/TFWiaParam.h"

#include "photo/acquisition/acquisitioncontext.h"
#include "shared/inifile.h"
#include "shared/messages.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace photo
{

namespace
{

QSpinBox* spin(QWidget* parent, const QString& name, int min, int max, int value)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    // The range comes before the value because the spin box clamps to the range in force: its
    // default ends at 99, so 300 set first would become 99. A value outside min and max shows as
    // the nearer limit.
    s->setRange(min, max);
    s->setValue(value);
    return s;
}

} // namespace

TFWiaParam::TFWiaParam(IniFile& ini, IMessages& messages, const WiaParamForm& form,
                       const ScanDefaults& defaults, QWidget* parent)
    : QDialog(parent), m_ini(ini), m_messages(messages), m_form(form), m_defaults(defaults)
{
    setObjectName(QStringLiteral("FWiaParam"));
    setWindowTitle(QStringLiteral("Настройки WIA - устройства"));

    GroupType = new QGroupBox(QStringLiteral("Тип изображения"), this);
    ComboColor = new QComboBox(GroupType);
    ComboColor->setObjectName(QStringLiteral("ComboColor"));
    ComboColor->addItems(
        {QStringLiteral("Цветное изображение"), QStringLiteral("Черно-белое (оттенки серого)")});
    // The index is the position in the list above, 0 for colour and 1 for grey, so the order of
    // the items is part of the form's meaning.
    ComboColor->setCurrentIndex(form.colorIndex);
    (new QVBoxLayout(GroupType))->addWidget(ComboColor);

    GroupRes = new QGroupBox(QStringLiteral("Разрешение (dpi)"), this);
    SEResX = spin(GroupRes, QStringLiteral("SEResX"), MinResolution, MaxResolution, form.resX);
    SEResY = spin(GroupRes, QStringLiteral("SEResY"), MinResolution, MaxResolution, form.resY);
    auto* res = new QFormLayout(GroupRes);
    res->addRow(QStringLiteral("по X:"), SEResX);
    res->addRow(QStringLiteral("по Y:"), SEResY);

    GroupSize = new QGroupBox(QStringLiteral("Размер сканируемого окна (пикселы)"), this);
    SEExtX = spin(GroupSize, QStringLiteral("SEExtX"), MinExtent, MaxExtent, form.extX);
    SEExtY = spin(GroupSize, QStringLiteral("SEExtY"), MinExtent, MaxExtent, form.extY);
    auto* size = new QFormLayout(GroupSize);
    size->addRow(QStringLiteral("по X:"), SEExtX);
    size->addRow(QStringLiteral("по Y:"), SEExtY);

    // A hidden group still has its fields with their values, so form() can read them all without
    // checking what is shown.
    GroupType->setVisible(form.typeGroup);
    GroupRes->setVisible(form.resGroup);
    GroupSize->setVisible(form.sizeGroup);

    auto* buttons = new QDialogButtonBox(this);
    BBSave = buttons->addButton(QStringLiteral("Сохранить"), QDialogButtonBox::AcceptRole);
    BBSave->setObjectName(QStringLiteral("BBSave"));
    BBClose = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    BBClose->setObjectName(QStringLiteral("BBClose"));
    // A button with the reset role triggers neither accepted nor rejected, so it needs its own
    // connection below and leaves the window open.
    Button1 =
        buttons->addButton(QStringLiteral("Вернуть настройки по умолчанию"), QDialogButtonBox::ResetRole);
    Button1->setObjectName(QStringLiteral("Button1"));
    BBSave->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupType);
    layout->addWidget(GroupRes);
    layout->addWidget(GroupSize);
    layout->addStretch(1);
    layout->addWidget(buttons);

    widenForCaption(*this);

    // Goes to BBSaveClick instead of accept, so that a failed write can keep the window open.
    connect(buttons, &QDialogButtonBox::accepted, this, &TFWiaParam::BBSaveClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Button1, &QPushButton::clicked, this, &TFWiaParam::Button1Click);
}

WiaParamForm TFWiaParam::form() const
{
    // Starts from the form given, so that members without a field, such as the three group flags,
    // reach saveWiaParam unchanged.
    WiaParamForm f = m_form;
    f.colorIndex = ComboColor->currentIndex();
    f.resX = SEResX->value();
    f.resY = SEResY->value();
    f.extX = SEExtX->value();
    f.extY = SEExtY->value();
    return f;
}

void TFWiaParam::BBSaveClick()
{
    try {
        saveWiaParam(m_ini, form());
    } catch (const IniWriteError& e) {
        m_messages.error(QString::fromStdString(e.what()));
        // Without accept() the window stays open with the entries intact, and the user can try
        // again or cancel.
        return;
    }
    accept();
}

void TFWiaParam::Button1Click()
{
    // The defaults are applied to a copy, from which only resolution and extent return to the
    // fields; the colour choice stays. Cancel still discards the result.
    WiaParamForm f = form();
    restoreDefaults(f, m_defaults);
    SEResX->setValue(f.resX);
    SEResY->setValue(f.resY);
    SEExtX->setValue(f.extX);
    SEExtY->setValue(f.extY);
}

} // namespace photo
