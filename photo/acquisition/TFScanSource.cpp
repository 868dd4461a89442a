/*
 * Builds a form from the options a still device reports and writes the edited values back to it.
 * The constructor leaves a field's pointer null when the device lacks the option, and
 * applyToDevice relies on those nulls to decide what to write. OK and Cancel only end the dialog,
 * so whoever runs it calls applyToDevice after acceptance. The device is held by reference and
 * must outlive the dialog.
 */
#include "photo/acquisition/TFScanSource.h"

#include "photo/acquisition/acquisitioncontext.h"
#include "photo/acquisition/scansettings.h"
#include "photo/acquisition/stillsource.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>

namespace photo
{

namespace
{

const QString optMode = QStringLiteral("mode");

// SANE's usual modes by their Russian names; other modes as the device names them.
QString modeText(const QString& mode)
{
    if (mode.compare(QLatin1String("Color"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Цветное");
    if (mode.compare(QLatin1String("Gray"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Оттенки серого");
    if (mode.compare(QLatin1String("Lineart"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Черно-белое");
    return mode;
}

QString unitText(OptionUnit u)
{
    switch (u) {
    case OptionUnit::Mm:
        return QStringLiteral(" мм");
    case OptionUnit::Pixel:
        return QStringLiteral(" пикс.");
    case OptionUnit::Dpi:
        return QStringLiteral(" dpi");
    default:
        return {};
    }
}

QDoubleSpinBox* numberField(QWidget* parent, const StillOption& o, double value)
{
    auto* s = new QDoubleSpinBox(parent);
    // Millimetres keep one decimal, so 215.9 stays 215.9; in other units the field rounds it to
    // 216.
    s->setDecimals(o.unit == OptionUnit::Mm ? 1 : 0);
    // A continuous range takes precedence. A list of values gives only its smallest and largest as
    // limits: 75, 150 and 300 make a field from 75 to 300.
    if (o.range)
        s->setRange(o.min, o.max);
    else if (!o.values.isEmpty())
        s->setRange(*std::min_element(o.values.cbegin(), o.values.cend()),
                    *std::max_element(o.values.cbegin(), o.values.cend()));
    else
        s->setRange(0, 1e6);
    s->setSuffix(unitText(o.unit));
    // Set after decimals and range, because the spin box rounds and clamps to those in force: 300
    // set first would be cut to its default maximum of 99.99.
    s->setValue(value);
    return s;
}

// The area's span along one axis; none without the option.
QDoubleSpinBox* spanField(QWidget* parent, IStillDevice& d, bool x)
{
    const std::optional<double> span = areaSpan(d, x);
    if (!span)
        return nullptr;
    // The limits come from the option of the far corner, the value from areaSpan. Dereferencing
    // the option relies on areaSpan giving a span only when that option exists.
    return numberField(parent, *d.option(x ? QStringLiteral("br-x") : QStringLiteral("br-y")), *span);
}

} // namespace

TFScanSource::TFScanSource(IStillDevice& device, QWidget* parent) : QDialog(parent), m_device(device)
{
    setObjectName(QStringLiteral("FScanSource"));
    setWindowTitle(QStringLiteral("Параметры сканирования"));
    auto* form = new QFormLayout;
    if (const std::optional<StillOption> mode = device.option(optMode); mode && !mode->choices.isEmpty()) {
        ComboMode = new QComboBox(this);
        // The caption is for the user; the device's own name travels as item data, so that
        // applyToDevice can hand it back untranslated.
        for (const QString& m : mode->choices)
            ComboMode->addItem(modeText(m), m);
        ComboMode->setCurrentIndex(ComboMode->findData(device.text(optMode)));
        form->addRow(QStringLiteral("Режим:"), ComboMode);
    }
    // The first numeric option of the two wins; the check of SEResolution keeps a device that has
    // both from getting a second field. m_resolution remembers which one to write.
    for (const QString& name : {QStringLiteral("resolution"), QStringLiteral("x-resolution")})
        if (const std::optional<StillOption> res = device.option(name);
            res && res->numeric && !SEResolution) {
            m_resolution = name;
            SEResolution = numberField(this, *res, device.number(name));
            form->addRow(QStringLiteral("Разрешение:"), SEResolution);
        }
    SEWidth = spanField(this, device, true);
    if (SEWidth)
        form->addRow(QStringLiteral("Ширина:"), SEWidth);
    SEHeight = spanField(this, device, false);
    if (SEHeight)
        form->addRow(QStringLiteral("Высота:"), SEHeight);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Сканировать"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    setLayout(form);
    widenForCaption(*this);
}

void TFScanSource::applyToDevice()
{
    if (ComboMode)
        m_device.setText(optMode, ComboMode->currentData().toString());
    if (SEResolution) {
        m_device.setNumber(m_resolution, SEResolution->value());
        // With separate axes the one field serves both: 300 entered sets x-resolution and
        // y-resolution to 300.
        if (m_resolution == QLatin1String("x-resolution") &&
            m_device.hasOption(QStringLiteral("y-resolution")))
            m_device.setNumber(QStringLiteral("y-resolution"), SEResolution->value());
    }
    if (SEWidth)
        setAreaSpan(m_device, true, SEWidth->value());
    if (SEHeight)
        setAreaSpan(m_device, false, SEHeight->value());
}

} // namespace photo
