/*
 * Makes a slider for each control the video source reports and sends every change of a slider
 * straight to the device. m_controls and sliders are filled in the same order, so one index
 * addresses a control and its slider. The source and the message boxes are held by reference and
 * must outlive the dialog.
 */
#include "photo/acquisition/TFVideoSignal.h"

#include "photo/acquisition/acquisitioncontext.h"
#include "shared/messages.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace photo
{

TFVideoSignal::TFVideoSignal(IVideoSource& source, int device, IMessages& messages, QWidget* parent)
    : QDialog(parent), m_source(source), m_device(device), m_messages(messages)
{
    setObjectName(QStringLiteral("FVideoSignal"));
    setWindowTitle(QStringLiteral("Сигнал"));
    auto* form = new QFormLayout(this);
    m_controls = source.controls(device);
    if (m_controls.isEmpty())
        form->addRow(new QLabel(QStringLiteral("Устройство не даёт настроек сигнала."), this));
    for (const VideoControl& c : m_controls) {
        auto* s = new QSlider(Qt::Horizontal, this);
        s->setRange(c.minimum, c.maximum);
        s->setSingleStep(c.step);
        // A tenth of the span, but no less than one step: with step 1, a range of 0 to 255 pages
        // by 25 and 0 to 1 by 1.
        s->setPageStep(std::max(c.step, (c.maximum - c.minimum) / 10));
        // Set before the signal is connected, so that showing the current value does not write it
        // to the device.
        s->setValue(c.value);
        s->setMinimumWidth(240);
        connect(s, &QSlider::valueChanged, this, [this, c](int v) { set(c, v); });
        sliders << s;
        form->addRow(c.name + QLatin1Char(':'), s);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    QPushButton* defaults = buttons->addButton(QStringLiteral("По умолчанию"), QDialogButtonBox::ResetRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(defaults, &QPushButton::clicked, this, [this] {
        // setValue signals only a real change, so the reset goes through set() and skips sliders
        // already at their default.
        for (int i = 0; i < sliders.size(); ++i)
            sliders.at(i)->setValue(m_controls.at(i).defaultValue);
    });
    form->addRow(buttons);
    widenForCaption(*this);
}

void TFVideoSignal::set(const VideoControl& c, int value)
{
    // Caught here because set() runs from a slider's signal, and an exception must not travel
    // through Qt's event handling.
    try {
        m_source.setControl(m_device, c.id, value);
    } catch (const VideoError& e) {
        m_messages.error(QStringLiteral("Не удалось изменить настройку ") + c.name + QStringLiteral(": ") +
                         e.reason);
    }
}

} // namespace photo
