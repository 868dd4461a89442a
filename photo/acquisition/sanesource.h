#pragma once
// Scanners and still cameras through SANE. The library is initialised on the
// first call that needs it (so start-up never waits on scanners) and left
// when the source ends; a device stays open while its IStillDevice lives.
// SANE reads its configuration from SANE_CONFIG_DIR when that is set (tests
// and the demo point it at a folder whose dll.conf names the "test" backend).

#include "photo/acquisition/stillsource.h"

namespace photo
{

class SaneStillSource : public IStillSource
{
public:
    SaneStillSource() = default;
    ~SaneStillSource() override;
    SaneStillSource(const SaneStillSource&) = delete;
    SaneStillSource& operator=(const SaneStillSource&) = delete;

    QList<StillDeviceInfo> devices() override;
    std::unique_ptr<IStillDevice> open(const QString& name) override;

private:
    void init();
    bool m_inited = false;
};

} // namespace photo
